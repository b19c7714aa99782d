/*
 * Checks the credentials cipher against reference results that the test builds itself. The pass
 * phrase's UTF-16LE bytes are hashed with SHA-256 into a Twofish key, and stored text is the
 * Base64 of ciphertext in 8-bit feedback mode over UTF-16LE characters. The tests first confirm
 * the Botan primitives against published vectors, then the Base64 group decoding and the strict
 * shape check. After that they compare DecipherText with a hand-written feedback loop and fixed
 * answers, and they check round trips. The last tests cover the rules by which stored values are
 * read back, re-stored and judged sendable.
 */
#include "credentials/Cipher.h"
#include "credentials/StoredPassword.h"

#include <botan/block_cipher.h>
#include <botan/hash.h>
#include <botan/hex.h>

#include <QtTest>

using namespace drevan::credentials;

namespace {

// Every test uses this phrase, and the fixed strings in knownAnswers_data only hold for it.
const QString kPhrase = QStringLiteral("Rivo583TanPelQuimbert");

// Turns the hex literals of the test vectors into raw bytes, accepting the upper-case digits the
// Twofish vectors use.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Writes each UTF-16 code unit low byte first, so 'Á' (U+00C1) gives C1 00. A surrogate pair is
// two code units and so gives four bytes.
std::vector<uint8_t> utf16le(const QString& s) {
    std::vector<uint8_t> out;
    for (QChar c : s) {
        out.push_back(uint8_t(c.unicode() & 0xFF));
        out.push_back(uint8_t(c.unicode() >> 8));
    }
    return out;
}

// The documented feedback loop written out step by step on the bare block cipher, so
// that it checks the library's CFB mode rather than repeating it.
QByteArray cfb8ByHand(const QString& phrase, const QByteArray& cipherBytes) {
    // The key is SHA-256 of the phrase's UTF-16LE bytes, so Twofish runs with a 32-byte (256-bit)
    // key.
    auto sha = Botan::HashFunction::create_or_throw("SHA-256");
    const std::vector<uint8_t> phraseBytes = utf16le(phrase);
    sha->update(phraseBytes.data(), phraseBytes.size());
    const auto key = sha->final();
    auto tf = Botan::BlockCipher::create_or_throw("Twofish");
    tf->set_key(key);
    // The register starts as zeros and is encrypted once in place, so the first keystream block
    // comes from E(E(0)), not from E(0).
    uint8_t r[16] = {};
    tf->encrypt(r);
    QByteArray plain;
    for (char cc : cipherBytes) {
        const uint8_t c = uint8_t(cc);
        uint8_t o[16];
        // This form of encrypt writes into o and leaves r unchanged; only the first output byte is
        // used as keystream.
        tf->encrypt(r, o);
        plain.append(char(c ^ o[0]));
        // The register shifts left one byte and takes in the ciphertext byte, not the plain byte,
        // so each output byte depends on all earlier ciphertext.
        std::memmove(r, r + 1, 15);
        r[15] = c;
    }
    return plain;
}

// Pairs bytes low-first into code units and drops a trailing odd byte, because the loop needs i +
// 1 < size. Three bytes 61 00 62 give "a". Surrogates are appended as bare code units, so a lone
// one survives.
QString fromUtf16le(const QByteArray& b) {
    QString s;
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        s.append(QChar(char16_t(uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8))));
    return s;
}

} // namespace

// Qt Test runs each private slot; a slot ending in _data fills a table, and its partner runs once
// per row.
class TestCipher : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void primitivesMatchPublishedVectors_data();
    void primitivesMatchPublishedVectors();
    void base64Groups_data();
    void base64Groups();
    void strictBase64_data();
    void strictBase64();
    void decipherMatchesHandBuiltFeedback_data();
    void decipherMatchesHandBuiltFeedback();
    void knownAnswers_data();
    void knownAnswers();
    void roundTrip_data();
    void roundTrip();
    void oddByteAndShortGroupAreIgnored();
    void passPhraseMatters();
    void storedPassword_data();
    void storedPassword();
    void lastPasswordOfAStoredValue_data();
    void lastPasswordOfAStoredValue();
    void onlySendablePasswordsAreStored_data();
    void onlySendablePasswordsAreStored();
};

// Pins down the primitives, so that a failure in a later test points at the feedback loop or the
// encoding.
void TestCipher::primitivesMatchPublishedVectors_data() {
    QTest::addColumn<QByteArray>("algorithm");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("sha256 abc") << QByteArray("SHA-256") << QByteArray() << QByteArray("abc")
                                << hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("sha256 empty") << QByteArray("SHA-256") << QByteArray() << QByteArray()
                                  << hex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Twofish paper, 256-bit key known answers.
    QTest::newRow("twofish zero key") << QByteArray("Twofish") << QByteArray(32, '\0') << QByteArray(16, '\0')
                                      << hex("57FF739D4DC92C1BD7FC01700CC8216F");
    QTest::newRow("twofish counting key")
        << QByteArray("Twofish") << hex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF")
        << QByteArray(16, '\0') << hex("37527BE0052334B89F0CFCCAE87CFA20");
}

void TestCipher::primitivesMatchPublishedVectors() {
    QFETCH(QByteArray, algorithm);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QByteArray out;
    // Any other name is created as a block cipher. encrypt with one argument works on a single
    // 16-byte block in place, so the input must be exactly 16 bytes.
    if (algorithm == "SHA-256") {
        auto h = Botan::HashFunction::create_or_throw("SHA-256");
        h->update(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        const auto d = h->final();
        out = QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
    } else {
        auto c = Botan::BlockCipher::create_or_throw(algorithm.toStdString());
        c->set_key(reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
        out = input;
        c->encrypt(reinterpret_cast<uint8_t*>(out.data()));
    }
    // The values are compared as hex so that a mismatch prints readably.
    QCOMPARE(out.toHex(), expected.toHex());
}

// Decoding goes by four-character groups, and characters short of a full group are ignored:
// "QUJDRA" gives "ABC". An '=' in the third place makes a one-byte group whatever the fourth
// character is. Padding does not end decoding, so later groups still count.
void TestCipher::base64Groups_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("too short") << QStringLiteral("QUJ") << QByteArray();
    QTest::newRow("three bytes") << QStringLiteral("QUJD") << QByteArray("ABC");
    QTest::newRow("two bytes") << QStringLiteral("QUI=") << QByteArray("AB");
    QTest::newRow("one byte") << QStringLiteral("QQ==") << QByteArray("A");
    QTest::newRow("third '=' rules") << QStringLiteral("QQ=x") << QByteArray("A");
    QTest::newRow("short last group") << QStringLiteral("QUJDRA") << QByteArray("ABC");
    QTest::newRow("padding mid text") << QStringLiteral("QQ==QUJD") << QByteArray("AABC");
    QTest::newRow("eight chars one pad") << QStringLiteral("QUJDREU=") << QByteArray("ABCDE");
}

void TestCipher::base64Groups() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(decodeBase64Groups(text), bytes);
}

// A valid string has a length divisible by four, uses the standard alphabet and has at most two
// '=', and those only at the end. The empty string counts as valid.
void TestCipher::strictBase64_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("plain") << QStringLiteral("QUJD") << true;
    QTest::newRow("padded") << QStringLiteral("QQ==") << true;
    QTest::newRow("short") << QStringLiteral("QUJ") << false;
    QTest::newRow("blank") << QStringLiteral("QU D") << false;
    QTest::newRow("three pads") << QStringLiteral("Q===") << false;
    QTest::newRow("pad mid text") << QStringLiteral("QQ==QUJD") << false;
    QTest::newRow("url alphabet") << QStringLiteral("QU-_") << false;
    QTest::newRow("plain password") << QStringLiteral("titok123") << true; // shape alone can't tell
}

void TestCipher::strictBase64() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isStrictBase64(text), valid);
}

// Two bytes make one code unit. Forty bytes run well past a 16-byte register, so the register is
// filled wholly with ciphertext.
void TestCipher::decipherMatchesHandBuiltFeedback_data() {
    QTest::addColumn<QByteArray>("cipherBytes");
    QTest::newRow("one unit") << hex("0102");
    QTest::newRow("several blocks") << QByteArray(40, '\x5a');
    QTest::newRow("counting") << hex("000102030405060708090a0b0c0d0e0f1011121314151617");
}

void TestCipher::decipherMatchesHandBuiltFeedback() {
    QFETCH(QByteArray, cipherBytes);
    // Qt's Base64 builds the stored text, so only the deciphering path is under test.
    const QString stored = QString::fromLatin1(cipherBytes.toBase64());
    QCOMPARE(DecipherText(kPhrase, stored), fromUtf16le(cfb8ByHand(kPhrase, cipherBytes)));
}

// Computed apart from this code base: another Twofish implementation (checked against
// the zero-key known answer above), another SHA-256, and the feedback loop written anew.
void TestCipher::knownAnswers_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("enciphersTo"); // whether EncipherText(plain) gives `stored` back
    // The text that the last three rows must all decipher to; those rows differ only in trailing
    // input that is to be ignored.
    const QString fixed = QString::fromUtf16(u"\xced1\x0ea0\x7766\x98e8\x8bac\x219f\x559a\xb417\x3e80\x2cf6");
    QTest::newRow("jelszó") << "u0nrJVxcwMGERbOM" << QStringLiteral("jelszó") << true;
    QTest::newRow("accented") << "EPA7PwIaBNMXPfUFi8i7YHLcMl/8HDoePbMuH1PL3KzDemFaTL22wTHLhG4="
                              << QStringLiteral("Árvíztűrő tükörfúrógép") << true;
    QTest::newRow("one character") << "sAo=" << QStringLiteral("a") << true;
    QTest::newRow("bytes 0..19") << "AAECAwQFBgcICQoLDA0ODxAREhM=" << fixed << false;
    QTest::newRow("odd byte dropped") << "AAECAwQFBgcICQoLDA0ODxAREhMU" << fixed << false;
    QTest::newRow("short group ignored") << "AAECAwQFBgcICQoLDA0ODxAREhMUFQ" << fixed << false;
}

void TestCipher::knownAnswers() {
    QFETCH(QString, stored);
    QFETCH(QString, plain);
    QFETCH(bool, enciphersTo);
    // Each row is checked twice, against DecipherText and against the hand-built loop.
    // chopped(size % 2) removes a trailing odd byte first, so 21 bytes become 20.
    QCOMPARE(DecipherText(kPhrase, stored), plain);
    QCOMPARE(fromUtf16le(cfb8ByHand(
                 kPhrase, decodeBase64Groups(stored).chopped(decodeBase64Groups(stored).size() % 2))),
             plain);
    // Only rows marked true are checked in the enciphering direction.
    if (enciphersTo) QCOMPARE(EncipherText(kPhrase, plain), stored);
}

void TestCipher::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one char") << QStringLiteral("x");
    QTest::newRow("ascii") << QStringLiteral("titok123");
    QTest::newRow("accented") << QStringLiteral("Árvíztűrő tükörfúrógép");
    QTest::newRow("comma and blanks") << QStringLiteral(" a,b = c ");
    QTest::newRow("outside code page") << QStringLiteral("密码✓");
    QTest::newRow("surrogate pair") << QStringLiteral("pw\U0001F600");
    QTest::newRow("long") << QString(500, QChar(u'ő'));
}

// Runs each text through EncipherText and DecipherText, including empty text, a surrogate pair and
// 500 repeated characters.
void TestCipher::roundTrip() {
    QFETCH(QString, text);
    const QString stored = EncipherText(kPhrase, text);
    QVERIFY(isStrictBase64(stored));
    // Each QChar is two bytes, and Base64 of n bytes takes ceil(n/3)*4 characters. So "x" gives
    // (2+2)/3*4 = 4, and 500 characters give 1002/3*4 = 1336.
    QCOMPARE(stored.size(), (text.size() * 2 + 2) / 3 * 4);
    QCOMPARE(DecipherText(kPhrase, stored), text);
    // No salt and no state carried between calls: the same text enciphers the same way twice.
    QCOMPARE(EncipherText(kPhrase, text), stored);
    // decipherStoredPassword accepts every text here, including the empty text and the ones
    // outside the code page.
    QCOMPARE(decipherStoredPassword(kPhrase, stored), std::optional<QString>(text));
}

void TestCipher::oddByteAndShortGroupAreIgnored() {
    // Two characters make 4 bytes, which is one full group plus a two-byte group padded with "==".
    const QString stored = EncipherText(kPhrase, QStringLiteral("ab")); // 4 bytes: "xxxxxw=="
    QCOMPARE(stored.size(), 8);
    QVERIFY(stored.endsWith(QLatin1String("==")));
    // Five bytes (one '=') decipher to the same two characters: the odd byte is dropped.
    QByteArray five = QByteArray::fromBase64(stored.toLatin1()) + '\x7f';
    const QString fiveStored = QString::fromLatin1(five.toBase64());
    QCOMPARE(fiveStored.size(), 8);
    QCOMPARE(fiveStored.count(QLatin1Char('=')), 1);
    QCOMPARE(DecipherText(kPhrase, fiveStored), QStringLiteral("ab"));
    // Trailing characters short of a group change nothing.
    QCOMPARE(DecipherText(kPhrase, stored.left(4) + QStringLiteral("QUJ")),
             DecipherText(kPhrase, stored.left(4)));
    // "QUJ" is short of a group, so no bytes are decoded and the result is empty.
    QCOMPARE(DecipherText(kPhrase, QStringLiteral("QUJ")), QString());
    QCOMPARE(DecipherText(kPhrase, QString()), QString());
    // A single byte group deciphers to nothing.
    QCOMPARE(DecipherText(kPhrase, QStringLiteral("QQ==")), QString());
}

void TestCipher::passPhraseMatters() {
    const QString stored = EncipherText(kPhrase, QStringLiteral("titok"));
    QVERIFY(stored != EncipherText(QStringLiteral("other"), QStringLiteral("titok")));
    // Only inequality is checked, because a wrong phrase yields arbitrary text.
    QVERIFY(DecipherText(QStringLiteral("other"), stored) != QStringLiteral("titok"));
}

// decipherStoredPassword yields nothing for a wrong shape, for a five-character string that fails
// the strict check, for a control character and for a lone surrogate. Empty input counts as
// usable.
void TestCipher::storedPassword_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("usable");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("not base64") << QStringLiteral("jelszó!") << false;
    QTest::newRow("short group") << QStringLiteral("QUJDR") << false;
    // Enciphered with the key, these bytes decipher to a CR: a control character.
    QTest::newRow("control char") << EncipherText(kPhrase, QStringLiteral("a\rb")) << false;
    // A single unpaired high surrogate, kept intact by the UTF-16 round trip.
    QTest::newRow("lone surrogate") << EncipherText(kPhrase, QString(QChar(0xD800))) << false;
    QTest::newRow("good") << EncipherText(kPhrase, QStringLiteral("jó")) << true;
}

void TestCipher::storedPassword() {
    QFETCH(QString, stored);
    QFETCH(bool, usable);
    QCOMPARE(decipherStoredPassword(kPhrase, stored).has_value(), usable);
}

// The older client kept the last password in the clear: whatever does not decipher to a
// password that could be sent is read as that plain text, when it can be sent itself.
void TestCipher::lastPasswordOfAStoredValue_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("enciphered") << EncipherText(kPhrase, QStringLiteral("titok")) << QStringLiteral("titok");
    QTest::newRow("enciphered, accented")
        << EncipherText(kPhrase, QStringLiteral("Árvíztűrő")) << QStringLiteral("Árvíztűrő");
    QTest::newRow("enciphered, comma")
        << EncipherText(kPhrase, QStringLiteral("a,b")) << QStringLiteral("a,b");
    // Base64 in shape: it deciphers to text outside the code page, so it is plain text.
    QTest::newRow("plain that looks like Base64") << QStringLiteral("jelszo12") << QStringLiteral("jelszo12");
    QTest::newRow("plain, not Base64") << QStringLiteral("jelszó!") << QStringLiteral("jelszó!");
    // This value passes the strict shape check but decodes to one byte and deciphers to nothing,
    // so it is read as plain text.
    QTest::newRow("plain, deciphers to nothing") << QStringLiteral("QQ==") << QStringLiteral("QQ==");
    // Plain text that cannot be sent, and that does not decipher either, reads as empty.
    QTest::newRow("plain, outside the code page") << QStringLiteral("密码") << QString();
    // Deciphering gives a CR or text the code page cannot carry: this program never
    // stores such a value, so it is the older client's plain text, sent as it stands.
    const QString withCr = EncipherText(kPhrase, QStringLiteral("a\rb"));
    QTest::newRow("deciphers to a control character") << withCr << withCr;
    const QString foreign = EncipherText(kPhrase, QStringLiteral("密码"));
    QTest::newRow("deciphers outside the code page") << foreign << foreign;
}

void TestCipher::lastPasswordOfAStoredValue() {
    QFETCH(QString, stored);
    QFETCH(QString, password);
    // A value read as plain text is enciphered by storedValueOf. Reading that back must give the
    // same password, and an empty password stores as empty.
    QCOMPARE(readStoredPassword(kPhrase, stored), password);
    // Whatever was read is stored enciphered from now on, and reads back the same.
    const QString next = storedValueOf(kPhrase, password);
    QCOMPARE(next.isEmpty(), password.isEmpty());
    if (!password.isEmpty()) QCOMPARE(next, EncipherText(kPhrase, password));
    QCOMPARE(readStoredPassword(kPhrase, next), password);
}

// passwordSendable rejects empty text, characters outside the code page, CR, LF and NUL.
// storedValueOf is empty exactly for the rejected ones.
void TestCipher::onlySendablePasswordsAreStored_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("stored");
    QTest::newRow("plain") << QStringLiteral("titok") << true;
    QTest::newRow("accented") << QStringLiteral("Őrző") << true;
    QTest::newRow("outside the code page") << QStringLiteral("pw✓") << false;
    QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << false;
    // Inserts U+0000 between 'a' and 'b'.
    QTest::newRow("NUL") << QString(QStringLiteral("ab")).insert(1, QChar(0)) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCipher::onlySendablePasswordsAreStored() {
    QFETCH(QString, password);
    QFETCH(bool, stored);
    QCOMPARE(passwordSendable(password), stored);
    QCOMPARE(storedValueOf(kPhrase, password).isEmpty(), !stored);
}

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
