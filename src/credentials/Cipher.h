#pragma once
// The stored form of the last password: Twofish under a SHA-256 key of the pass phrase,
// 8-bit cipher feedback from a starting vector that is the encryption of a zero block,
// over the UTF-16LE code units of the text, kept as Base64. No salt, so the same text
// always gives the same stored form, which older settings files rely on.
#include <QByteArray>
#include <QString>
#include <optional>

namespace drevan::credentials {

// Base64 decoded four characters at a time: a last group of fewer than four characters
// is ignored; a group gives three bytes, two when its fourth character is '=', one when
// its third character is '='. Characters outside the alphabet count as zero bits.
QByteArray decodeBase64Groups(QStringView text);

// True when `text` is padded RFC 4648 Base64: whole groups, alphabet characters only,
// '=' only as the last one or two characters of the text.
bool isStrictBase64(QStringView text);

// The stored text deciphered. An odd last byte is dropped; empty or too short input
// gives the empty text.
QString DecipherText(const QString& passPhrase, const QString& text);

// The exact inverse of DecipherText: padded Base64 of the enciphered UTF-16LE bytes.
QString EncipherText(const QString& passPhrase, const QString& text);

// The enciphered reading of a stored value, or nothing when the value is not
// well-formed Base64 or deciphers to a control character or a broken UTF-16 sequence.
// Empty stored text gives an empty password. Whether such a value is a plain password
// of the older client instead is StoredPassword.h's rule.
std::optional<QString> decipherStoredPassword(const QString& passPhrase, const QString& stored);

} // namespace drevan::credentials
