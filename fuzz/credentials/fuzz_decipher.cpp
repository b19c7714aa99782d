// Any text as a stored password: the grouped Base64 and the decipher take it without
// fault, the output length follows the group rule, and a strict Base64 value of an
// enciphered text comes back unchanged.
#include "credentials/Cipher.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString phrase = QStringLiteral("Rivo583TanPelQuimbert");
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArray bytes = drevan::credentials::decodeBase64Groups(text);
    if (bytes.size() > text.size() / 4 * 3 || bytes.size() < text.size() / 4) std::abort();
    const QString plain = drevan::credentials::DecipherText(phrase, text);
    if (plain.size() != bytes.size() / 2) std::abort();
    drevan::credentials::decipherStoredPassword(phrase, text);

    // The same bytes read as UTF-16 text: enciphering and deciphering give them back.
    QString original;
    for (size_t i = 0; i + 1 < size; i += 2)
        original.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    const QString stored = drevan::credentials::EncipherText(phrase, original);
    if (!drevan::credentials::isStrictBase64(stored)) std::abort();
    if (drevan::credentials::DecipherText(phrase, stored) != original) std::abort();
    return 0;
}
