/*
 * Turns the last password into its stored text and back. EncipherText converts the text to
 * UTF-16LE bytes, runs cfb8 over them and encodes the result as padded Base64; DecipherText
 * decodes the Base64, trims it to whole code units, runs cfb8 in reverse and rebuilds the text.
 * decipherStoredPassword adds the checks that tell an enciphered value from other text: strict
 * Base64 first, then a scan of the result for control characters and unpaired surrogates.
 */
#include "credentials/Cipher.h"

#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>
#include <botan/secmem.h>

#include <array>

namespace drevan::credentials {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return u - 'A';
    if (u >= 'a' && u <= 'z') return u - 'a' + 26;
    if (u >= '0' && u <= '9') return u - '0' + 52;
    if (u == '+') return 62;
    if (u == '/') return 63;
    return -1;
}

// Low byte first for each code unit, so "A" becomes 0x41 then 0x00; a surrogate pair passes as its
// two units.
Botan::secure_vector<uint8_t> utf16le(QStringView text) {
    Botan::secure_vector<uint8_t> out;
    out.reserve(size_t(text.size()) * 2);
    for (QChar c : text) {
        out.push_back(uint8_t(c.unicode() & 0xFF));
        out.push_back(uint8_t(c.unicode() >> 8));
    }
    return out;
}

QString fromUtf16le(const Botan::secure_vector<uint8_t>& bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size() / 2));
    // Stops before a lone last byte, which is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(char16_t(bytes[i] | (bytes[i + 1] << 8))));
    return out;
}

// Runs the 8-bit feedback over `data` in place. The key and the starting vector live in
// Botan's wiped buffers and are dropped when this returns.
void cfb8(const QString& passPhrase, Botan::secure_vector<uint8_t>& data, Botan::Cipher_Dir dir) {
    // Empty input returns untouched, without building a key.
    if (data.empty()) return;
    auto sha = Botan::HashFunction::create_or_throw("SHA-256");
    sha->update(utf16le(passPhrase));
    // The key hashes the phrase's UTF-16LE bytes, so the same phrase always gives the same 32-byte
    // key.
    const Botan::secure_vector<uint8_t> key = sha->final();

    auto block = Botan::BlockCipher::create_or_throw("Twofish");
    block->set_key(key);
    Botan::secure_vector<uint8_t> iv(block->block_size(), 0);
    // The starting vector is a zero block encrypted under the key itself: it depends on the phrase
    // but never on the text.
    block->encrypt(iv.data());

    auto mode = Botan::Cipher_Mode::create_or_throw("Twofish/CFB(8)", dir);
    mode->set_key(key);
    mode->start(iv);
    // Cipher feedback keeps the length, so the output has as many bytes as the input.
    mode->finish(data);
}

} // namespace

QByteArray decodeBase64Groups(QStringView text) {
    QByteArray out;
    // Three bytes per whole group; eight characters reserve six.
    out.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i + 4 <= text.size(); i += 4) {
        std::array<int, 4> v{};
        for (int k = 0; k < 4; ++k)
            v[k] = qMax(0, base64Value(text[i + k]));
        out.append(char((v[0] << 2) | (v[1] >> 4)));
        // Padding ends the group early: a group ending in "==" gives one byte, one ending in a
        // single '=' gives two.
        if (text[i + 2] == QLatin1Char('=')) continue;
        out.append(char(((v[1] & 0x0F) << 4) | (v[2] >> 2)));
        if (text[i + 3] == QLatin1Char('=')) continue;
        out.append(char(((v[2] & 0x03) << 6) | v[3]));
    }
    return out;
}

bool isStrictBase64(QStringView text) {
    // The length must be a multiple of four, so a three-character text fails.
    if (text.size() % 4 != 0) return false;
    qsizetype padding = 0;
    // Counts at most two trailing '='; a third one from the end is then checked as an ordinary
    // character and fails.
    for (qsizetype i = text.size(); i > 0 && text[i - 1] == QLatin1Char('=') && padding < 2; --i)
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i)
        if (base64Value(text[i]) < 0) return false;
    return true;
}

QString DecipherText(const QString& passPhrase, const QString& text) {
    const QByteArray decoded = decodeBase64Groups(text);
    // Rounded down to an even count so each UTF-16 code unit is whole; five decoded bytes keep
    // four.
    Botan::secure_vector<uint8_t> data(decoded.begin(), decoded.begin() + (decoded.size() / 2) * 2);
    cfb8(passPhrase, data, Botan::DECRYPTION);
    return fromUtf16le(data);
}

QString EncipherText(const QString& passPhrase, const QString& text) {
    Botan::secure_vector<uint8_t> data = utf16le(text);
    cfb8(passPhrase, data, Botan::ENCRYPTION);
    QByteArray out;
    // Four characters per started group of three bytes: four bytes reserve eight.
    out.reserve(qsizetype((data.size() + 2) / 3 * 4));
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t left = data.size() - i;
        // Missing bytes count as zero and their characters become '=': two bytes, one code unit,
        // give three alphabet characters and one '='.
        const uint32_t n = (uint32_t(data[i]) << 16) | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0) |
                           (left > 2 ? uint32_t(data[i + 2]) : 0);
        out.append(kAlphabet[(n >> 18) & 63]);
        out.append(kAlphabet[(n >> 12) & 63]);
        out.append(left > 1 ? kAlphabet[(n >> 6) & 63] : '=');
        out.append(left > 2 ? kAlphabet[n & 63] : '=');
    }
    return QString::fromLatin1(out);
}

std::optional<QString> decipherStoredPassword(const QString& passPhrase, const QString& stored) {
    // Empty stored text is a valid reading, no password, rather than a failure.
    if (stored.isEmpty()) return QString();
    if (!isStrictBase64(stored)) return std::nullopt;
    const QString plain = DecipherText(passPhrase, stored);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        // Any control character, CR and NUL included, rejects the reading.
        if (c.category() == QChar::Other_Control) return std::nullopt;
        // A high surrogate must be followed by a low one, which the scan then skips over.
        if (c.isHighSurrogate()) {
            if (i + 1 >= plain.size() || !plain[i + 1].isLowSurrogate()) return std::nullopt;
            ++i;
        } else if (c.isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return plain;
}

} // namespace drevan::credentials
