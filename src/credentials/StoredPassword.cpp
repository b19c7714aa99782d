/*
 * Decides what a LastUser value holds and what to write there; on reading and on saving alike, a
 * password is kept only when passwordSendable accepts it.
 */
#include "credentials/StoredPassword.h"

#include "credentials/Cipher.h"
#include "platform/Codec.h"

namespace drevan::credentials {

bool passwordSendable(QStringView password) {
    if (password.isEmpty()) return false;
    for (const QChar c : password)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) return false;
    return codec::canEncodeAnsi(password);
}

QString readStoredPassword(const QString& passPhrase, const QString& stored) {
    if (stored.isEmpty()) return {};
    const std::optional<QString> deciphered = decipherStoredPassword(passPhrase, stored);
    // An enciphered reading wins; otherwise the raw value is taken as the older client's plain
    // text.
    if (deciphered && passwordSendable(*deciphered)) return *deciphered;
    return passwordSendable(stored) ? stored : QString();
}

QString storedValueOf(const QString& passPhrase, const QString& password) {
    return passwordSendable(password) ? EncipherText(passPhrase, password) : QString();
}

} // namespace drevan::credentials
