#pragma once
// What the settings file's "LastUser" value means, and which passwords may be kept in
// it at all. A password is only worth storing when it can be sent: the login line goes
// out in the 8-bit code page and ends at its CR LF.
#include <QString>

namespace drevan::credentials {

// True when the password reaches the server as typed: not empty, no CR, LF or NUL, and
// every character in the 8-bit code page.
bool passwordSendable(QStringView password);

// The last password held in a stored value, empty for none. This program stores the
// password enciphered; the older client kept it in the clear. A value that does not
// decipher to a sendable password (not Base64, control characters, text the code page
// cannot carry, nothing at all) is therefore that older client's plain text: it is the
// password as it stands when it can be sent, and no password otherwise.
QString readStoredPassword(const QString& passPhrase, const QString& stored);

// The value to store for `password`: enciphered, or empty for a password that could
// not be sent (it was never used, and keeping it would only keep it readable).
QString storedValueOf(const QString& passPhrase, const QString& password);

} // namespace drevan::credentials
