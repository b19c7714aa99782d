/*
 * Tests the settings file reader and writer from the parsed text down to the bytes on disk. The
 * in-memory tests feed bytes to parse, change values with the write calls and compare serialize's
 * output, or a read-back through a second IniFile, with exact bytes. The file tests run load and
 * save against missing files, folders, FIFOs, devices, links, size limits and a narrowed umask,
 * and check both the returned status or error text and what is left in the folder. Every file test
 * works in its own QTemporaryDir, so nothing is shared between slots.
 */
#include "config/IniFile.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace drevan;

namespace {

using test::readAll;
using test::writeAll;

// Prepended to the UTF-8 rows, once or twice, to show the mark decides the encoding and a repeated
// one is skipped.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Builds a UTF-16 file image: a two-byte order mark, then every QChar as two bytes, low byte first
// when littleEndian is set and high byte first otherwise.
QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        // QChar::unicode() is a 16-bit code unit, so splitting it into the low 8 bits and the
        // shifted high 8 bits loses nothing.
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

} // namespace

// Each private slot is run by QtTest on its own; each _data slot fills the rows its namesake is
// called once for.
class TestIniFile : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void parse_data();
    void parse();
    void damagedInputNeverLosesTheRest_data();
    void damagedInputNeverLosesTheRest();
    void writtenLayout_data();
    void writtenLayout();
    void rewriteKeepsUnknownKeysDropsComments();
    void writePlacesNewSectionsAndKeys();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void integerRoundTrip_data();
    void integerRoundTrip();
    void loadStatus();
    void saveIsAtomic();
    void saveReportsUncreatableFile();
    void loadsOnlyRegularFiles_data();
    void loadsOnlyRegularFiles();
    void savesReplaceOnlyRegularFiles_data();
    void savesReplaceOnlyRegularFiles();
    void saveErrorsNameTheCause_data();
    void saveErrorsNameTheCause();
    void newFileIsOwnerOnly();
};

// Each expectation reads "Section/Key=value"; a missing key is written "Section/Key!".
void TestIniFile::parse_data() {
    // bytes is the raw file image; sections is the list sections() must return, in order and
    // spelled as first seen.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("expect");

    QTest::newRow("plain") << QByteArray("[Data]\r\nHostName=srv\r\nPort=23\r\n\r\n") << QStringList{"Data"}
                           << QStringList{"Data/HostName=srv", "Data/Port=23"};
    // Section and key lookups ignore case: "[data]" is found as "DATA" and "HOSTNAME" as
    // "hostname", while sections() keeps "data" as written.
    QTest::newRow("case of names") << QByteArray("[data]\r\nHOSTNAME=srv\r\n") << QStringList{"data"}
                                   << QStringList{"DATA/hostname=srv"};
    QTest::newRow("blanks trimmed") << QByteArray("  [ Data ]  \r\n\t HostName \t=  my host \r\n")
                                    << QStringList{"Data"} << QStringList{"Data/HostName=my host"};
    // "Name=" gives an existing key with an empty value, unlike "Auto", which is absent and so
    // falls back to the default.
    QTest::newRow("empty value is a value") << QByteArray("[User]\r\nName=\r\n") << QStringList{"User"}
                                            << QStringList{"User/Name=", "User/Auto!"};
    QTest::newRow("value keeps '='") << QByteArray("[User]\r\nLastUser=QQ==\r\n") << QStringList{"User"}
                                     << QStringList{"User/LastUser=QQ=="};
    // A line whose first non-blank is ';' is a comment even when it looks like a key, so HostName
    // stays unset.
    QTest::newRow("comments and empty lines")
        << QByteArray("; top\r\n\r\n[Data]\r\n;HostName=x\r\n  ; Port=1\r\n\r\nPort=2\r\n")
        << QStringList{"Data"} << QStringList{"Data/HostName!", "Data/Port=2"};
    QTest::newRow("lf only") << QByteArray("[Data]\nHostName=a\nPort=b\n") << QStringList{"Data"}
                             << QStringList{"Data/HostName=a", "Data/Port=b"};
    QTest::newRow("cr only") << QByteArray("[Data]\rHostName=a\rPort=b") << QStringList{"Data"}
                             << QStringList{"Data/HostName=a", "Data/Port=b"};
    // Without a byte-order mark the bytes are read in a single-byte encoding in which these two
    // bytes give the accented letters of the expected name.
    QTest::newRow("ansi accents") << QByteArray("[User]\r\nName=Kov\xE1"
                                                "cs \xD5z\r\n")
                                  << QStringList{"User"}
                                  << QStringList{QStringLiteral("User/Name=Kovács Őz")};
    QTest::newRow("utf8 bom") << kUtf8Bom + QByteArray("[User]\r\nName=\xC5\x90z \xE6\x97\xA5\r\n")
                              << QStringList{"User"} << QStringList{QStringLiteral("User/Name=Őz 日")};
    QTest::newRow("utf16le bom") << utf16(QStringLiteral("[User]\r\nName=Őz\r\n"), true)
                                 << QStringList{"User"} << QStringList{QStringLiteral("User/Name=Őz")};
    QTest::newRow("utf16be bom") << utf16(QStringLiteral("[User]\r\nName=Őz\r\n"), false)
                                 << QStringList{"User"} << QStringList{QStringLiteral("User/Name=Őz")};
    QTest::newRow("bom twice") << kUtf8Bom + kUtf8Bom + QByteArray("[Data]\r\nPort=7\r\n")
                               << QStringList{"Data"} << QStringList{"Data/Port=7"};
    // Keys in one section are matched without regard to case, so "port=2" repeats "Port" and is
    // dropped.
    QTest::newRow("duplicate key: first wins")
        << QByteArray("[Data]\r\nPort=1\r\nport=2\r\n") << QStringList{"Data"} << QStringList{"Data/Port=1"};
    // The second "[DATA]" header adds to the first Data section instead of making a new one, which
    // is why sections() lists only two names.
    QTest::newRow("section seen twice")
        << QByteArray("[Data]\r\nPort=1\r\n[User]\r\nName=n\r\n[DATA]\r\nHostName=h\r\n")
        << QStringList{"Data", "User"} << QStringList{"Data/Port=1", "Data/HostName=h", "User/Name=n"};
}

void TestIniFile::parse() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, expect);
    IniFile ini;
    ini.parse(bytes);
    QCOMPARE(ini.sections(), sections);
    for (const QString& e : expect) {
        // Expectations are split at the first '/', so the section name can contain no slash but
        // the key and value may.
        const qsizetype slash = e.indexOf(QLatin1Char('/'));
        const QString section = e.left(slash);
        if (e.endsWith(QLatin1Char('!'))) {
            // Drops the trailing '!' to get the key; a missing key must both fail hasKey and make
            // readString return the given default.
            const QString key = e.mid(slash + 1).chopped(1);
            QVERIFY2(!ini.hasKey(section, key), qPrintable(e));
            QCOMPARE(ini.readString(section, key, QStringLiteral("dflt")), QStringLiteral("dflt"));
            continue;
        }
        // The search starts at the slash and finds the first '=', so in "User/LastUser=QQ==" the
        // key is "LastUser" and the value "QQ==".
        const qsizetype eq = e.indexOf(QLatin1Char('='), slash);
        QCOMPARE(ini.readString(section, e.mid(slash + 1, eq - slash - 1), QStringLiteral("dflt")),
                 e.mid(eq + 1));
    }
}

void TestIniFile::damagedInputNeverLosesTheRest_data() {
    QTest::addColumn<QByteArray>("junk");
    // All 256 byte values in order, including NUL, CR, LF, '[' and '=', so every byte the parser
    // could treat specially appears at least once.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    QTest::newRow("binary bytes") << binary;
    // The explicit length keeps the embedded NUL bytes, which a length-less constructor would stop
    // at.
    QTest::newRow("nul bytes") << QByteArray("Na\0me=x\0y\r\n\0\0\0", 15);
    QTest::newRow("lines without '='") << QByteArray("just text\r\n[unterminated\r\n]\r\n[\r\n");
    QTest::newRow("empty key") << QByteArray("=value\r\n  = v\r\n");
    // A 4 MiB value and, next row, a 1 MiB key check that length alone neither drops the line nor
    // the ones around it.
    QTest::newRow("very long line") << QByteArray("Long=") + QByteArray(4 * 1024 * 1024, 'x') + "\r\n";
    QTest::newRow("very long name") << QByteArray(1024 * 1024, 'k') + "=1\r\n";
    // Odd byte count after a little-endian mark: the last code unit is incomplete.
    QTest::newRow("odd utf16 tail") << QByteArray("\xFF\xFE[\0x\0]\0\r", 9);
    QTest::newRow("utf32-looking bom") << QByteArray("\xFF\xFE\0\0", 4);
    QTest::newRow("broken utf8 after bom") << kUtf8Bom + QByteArray("\xC3\x28\xFF\xFE=\xE2\x82\r\n");
}

// Junk placed before and between good lines: the good lines are still read.
void TestIniFile::damagedInputNeverLosesTheRest() {
    QFETCH(QByteArray, junk);
    // A byte-order mark only counts at the very start, so junk that starts with one
    // decides the encoding; keep the good lines plain ASCII, readable either way.
    const QByteArray good1("\r\n[Data]\r\nHostName=srv\r\n");
    const QByteArray good2("\r\n[User]\r\nAccess=-1\r\n");
    IniFile ini;
    // Junk starting with a UTF-16 mark would make the whole joined buffer decode as UTF-16, so the
    // good ASCII lines could not be checked.
    const bool wide = junk.startsWith("\xFF\xFE") || junk.startsWith("\xFE\xFF");
    if (wide) {
        ini.parse(junk); // the rest would be decoded as UTF-16; only check it survives
        ini.serialize();
        return;
    }
    // Junk goes before, between and after the good lines, so damage at the start, in the middle
    // and at the end is each tested against the same reads.
    ini.parse(QByteArray(junk + good1 + junk + good2 + junk));
    QCOMPARE(ini.readString(QStringLiteral("Data"), QStringLiteral("HostName")), QStringLiteral("srv"));
    // "-1" must come back as the integer -1, so the junk before it has not merged into the Access
    // line.
    QCOMPARE(ini.readInteger(QStringLiteral("User"), QStringLiteral("Access"), 0), -1);
    // What was read can always be written and read back the same way.
    IniFile again;
    // Serializing a reparse of the serialized output must give the same bytes: what the reader
    // kept is a fixed point of write and read.
    again.parse(ini.serialize());
    QCOMPARE(again.serialize(), ini.serialize());
}

void TestIniFile::writtenLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // When every value fits the single-byte encoding, the file has no mark; each line ends in CR
    // LF and each section is followed by an empty line.
    QTest::newRow("ansi") << QStringLiteral("Kovács Őz")
                          << QByteArray("[Data]\r\nHostName=localhost\r\nPort=telnet\r\n\r\n"
                                        "[User]\r\nName=Kov\xE1"
                                        "cs \xD5z\r\n\r\n");
    // One value outside the single-byte encoding switches the whole file to UTF-8 with its
    // byte-order mark, not just that value.
    QTest::newRow("utf8 when a name does not fit")
        << QStringLiteral("Łódź Ñandú")
        << kUtf8Bom +
               QByteArray("[Data]\r\nHostName=localhost\r\nPort=telnet\r\n\r\n"
                          "[User]\r\nName=") +
               QStringLiteral("Łódź Ñandú").toUtf8() + "\r\n\r\n";
    // A null QString is written as "Name=" and reads back as an empty string, not as the default
    // "dflt".
    QTest::newRow("empty value")
        << QString()
        << QByteArray("[Data]\r\nHostName=localhost\r\nPort=telnet\r\n\r\n[User]\r\nName=\r\n\r\n");
}

void TestIniFile::writtenLayout() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    IniFile ini;
    ini.writeString(QStringLiteral("Data"), QStringLiteral("HostName"), QStringLiteral("localhost"));
    ini.writeString(QStringLiteral("Data"), QStringLiteral("Port"), QStringLiteral("telnet"));
    ini.writeString(QStringLiteral("User"), QStringLiteral("Name"), name);
    QCOMPARE(ini.serialize(), bytes);
    IniFile back;
    back.parse(bytes);
    // Reading the expected bytes back must give the name written, so each layout row is also
    // checked as parser input.
    QCOMPARE(back.readString(QStringLiteral("User"), QStringLiteral("Name"), QStringLiteral("dflt")), name);
}

void TestIniFile::rewriteKeepsUnknownKeysDropsComments() {
    IniFile ini;
    // The stored key is spelled "hostname"; writing "HostName" must replace it in place instead of
    // adding a second key.
    ini.parse("; written by hand\r\n[Data]\r\nhostname=old\r\nExtra=keep me\r\n; note\r\n[Mine]\r\nA=1\r\n");
    ini.writeString(QStringLiteral("Data"), QStringLiteral("HostName"), QStringLiteral("new"));
    // The result keeps the unknown key "Extra" and the section "Mine" in their order, drops both
    // comments, and takes the new key's spelling.
    QCOMPARE(ini.serialize(),
             QByteArray("[Data]\r\nHostName=new\r\nExtra=keep me\r\n\r\n[Mine]\r\nA=1\r\n\r\n"));
}

void TestIniFile::writePlacesNewSectionsAndKeys() {
    IniFile ini;
    ini.parse("[User]\r\nName=a\r\n[Data]\r\nPort=1\r\n");
    // "data" matches the existing Data section regardless of case; the new key is appended after
    // Port at the end of that section.
    ini.writeString(QStringLiteral("data"), QStringLiteral("HostName"), QStringLiteral("h"));
    // A section not yet in the file is appended after the existing ones, so User and Data keep
    // their parsed order.
    ini.writeString(QStringLiteral("Path"), QStringLiteral("PgmP"), QStringLiteral("C:\\Prog"));
    ini.writeString(QStringLiteral("User"), QStringLiteral("Name"), QStringLiteral("b"));
    ini.writeString(QStringLiteral("User"), QStringLiteral("Note"), QStringLiteral("line1\r\nline2"));
    // The CR and LF inside the Note value are each written as a space, so "line1\r\nline2" becomes
    // "line1  line2" and a value can never start a new line.
    QCOMPARE(ini.serialize(), QByteArray("[User]\r\nName=b\r\nNote=line1  line2\r\n\r\n"
                                         "[Data]\r\nPort=1\r\nHostName=h\r\n\r\n"
                                         "[Path]\r\nPgmP=C:\\Prog\r\n\r\n"));
}

void TestIniFile::readInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    // Rows giving 99 are rejected text: readInteger returns the caller's default, here 99, for
    // them.
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("positive") << "4351" << 4351;
    QTest::newRow("blanks") << "  12  " << 12;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("negative") << "-1" << -1;
    // qint32(0x80000000) is the lowest 32-bit value, written out as -2147483648 in the text.
    QTest::newRow("int min") << "-2147483648" << qint32(0x80000000);
    // Text in the unsigned 32-bit range is accepted and taken as the same 32 bits: 4294967295 is
    // 0xFFFFFFFF, read as -1.
    QTest::newRow("unsigned form") << "4294967295" << -1;
    QTest::newRow("hex") << "0x1F" << 31;
    // One past either end of the range, unsigned form included, is rejected rather than wrapped.
    QTest::newRow("below int min") << "-2147483649" << 99;
    QTest::newRow("above 32 bits") << "4294967296" << 99;
    QTest::newRow("huge") << "123456789012345678901234567890" << 99;
    QTest::newRow("text") << "abc" << 99;
    // Trailing text, a decimal point or a misplaced sign rejects the whole value; only surrounding
    // blanks are allowed.
    QTest::newRow("trailing text") << "12abc" << 99;
    QTest::newRow("decimal point") << "1.5" << 99;
    QTest::newRow("empty") << "" << 99;
    QTest::newRow("sign only") << "-" << 99;
    QTest::newRow("sign blank digit") << "- 5" << 99;
    QTest::newRow("double sign") << "--5" << 99;
}

void TestIniFile::readInteger() {
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    IniFile ini;
    ini.writeString(QStringLiteral("User"), QStringLiteral("Access"), text);
    QCOMPARE(ini.readInteger(QStringLiteral("User"), QStringLiteral("Access"), 99), expected);
    // A key that is absent returns the default too, so the test cannot tell a missing key from a
    // rejected value by the result alone.
    QCOMPARE(ini.readInteger(QStringLiteral("User"), QStringLiteral("Missing"), 99), 99);
}

void TestIniFile::readBool_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    // Any number other than zero reads as true; text that is not a number gives back the default,
    // whichever it is.
    QTest::newRow("other number") << "-3" << false << true;
    QTest::newRow("not a number, default off") << "yes" << false << false;
    QTest::newRow("not a number, default on") << "yes" << true << true;
}

void TestIniFile::readBool() {
    QFETCH(QString, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    IniFile ini;
    ini.writeString(QStringLiteral("User"), QStringLiteral("Auto"), text);
    QCOMPARE(ini.readBool(QStringLiteral("User"), QStringLiteral("Auto"), def), expected);
}

void TestIniFile::integerRoundTrip_data() {
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("zero") << 0u << QByteArray("0");
    // 0x1FFF is 8191, below the sign bit, so it is written in plain decimal.
    QTest::newRow("low bits") << 0x1FFFu << QByteArray("8191");
    // Passing the mask through qint32 writes values with the top bit set as negatives: 0x80000000
    // becomes -2147483648 and 0xFFFFFFFF becomes -1.
    QTest::newRow("top bit") << 0x80000000u << QByteArray("-2147483648");
    QTest::newRow("all bits") << 0xFFFFFFFFu << QByteArray("-1");
}

void TestIniFile::integerRoundTrip() {
    QFETCH(quint32, mask);
    QFETCH(QByteArray, written);
    IniFile ini;
    ini.writeInteger(QStringLiteral("User"), QStringLiteral("Access"), qint32(mask));
    QCOMPARE(ini.serialize(), QByteArray("[User]\r\nAccess=") + written + "\r\n\r\n");
    IniFile back;
    back.parse(ini.serialize());
    // Casting the signed read back to quint32 restores all 32 bits, so an access mask survives a
    // save and load unchanged.
    QCOMPARE(quint32(back.readInteger(QStringLiteral("User"), QStringLiteral("Access"), 0)), mask);
}

void TestIniFile::loadStatus() {
    QTemporaryDir dir;
    IniFile ini;
    // A missing file is not an error: load succeeds and says Missing, so the caller can go on with
    // defaults.
    const auto missing = ini.load(dir.filePath(QStringLiteral("none.ini")));
    QVERIFY(missing);
    QCOMPARE(missing.value(), IniFile::LoadStatus::Missing);
    // A folder under the name exists but cannot be read as a file, which must fail with the
    // FileOpen kind and a non-empty message.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    const auto folder = ini.load(dir.filePath(QStringLiteral("folder.ini")));
    QVERIFY(!folder);
    QVERIFY(!folder.error().isEmpty());
    QCOMPARE(folder.failure().kind, AppError::Kind::FileOpen);
    writeAll(dir.filePath(QStringLiteral("a.ini")), "[Data]\r\nPort=1\r\n");
    const auto loaded = ini.load(dir.filePath(QStringLiteral("a.ini")));
    QVERIFY(loaded);
    QCOMPARE(loaded.value(), IniFile::LoadStatus::Loaded);
    QCOMPARE(ini.readString(QStringLiteral("Data"), QStringLiteral("Port")), QStringLiteral("1"));
    // A failed load leaves nothing of an earlier one behind.
    QVERIFY(!ini.load(dir.filePath(QStringLiteral("folder.ini"))));
    QVERIFY(ini.sections().isEmpty());
}

// A write cut short (here by a file-size limit, which holds even for root) leaves the
// old file whole and no temporary file behind.
void TestIniFile::saveIsAtomic() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));
    const QByteArray old("[Data]\r\nHostName=old\r\n\r\n");
    writeAll(path, old);

    IniFile big;
    // A 256 KiB value makes the serialized file far larger than the 4096-byte limit set below, so
    // the write must fail part way.
    big.writeString(QStringLiteral("Data"), QStringLiteral("HostName"),
                    QString(256 * 1024, QLatin1Char('x')));

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal ending
    // the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status cut = big.save(path);
    // Limit and handler are restored straight after the save, before any check that could leave
    // the slot early with them still set.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!cut);
    // The cause as the system names it, not a bare "Unknown error".
    QVERIFY2(cut.error().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(cut.error()));
    QCOMPARE(readAll(path), old);
    // Only the original file remains: the temporary file of the cut-short save has been removed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("drevan-lister.ini")});

    // The same save without the limit succeeds, so the earlier failure came from the limit and not
    // from the data.
    QVERIFY(big.save(path));
    QCOMPARE(readAll(path), big.serialize());
}

void TestIniFile::saveReportsUncreatableFile() {
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("plainfile")), "x");
    IniFile ini;
    ini.writeString(QStringLiteral("Data"), QStringLiteral("Port"), QStringLiteral("23"));
    // The parent of sub.ini is a regular file, so no file can be created under it; the error must
    // be of the FileCreate kind.
    const Status refused = ini.save(dir.filePath(QStringLiteral("plainfile/sub.ini")));
    QVERIFY(!refused);
    QVERIFY(!refused.error().isEmpty());
    QCOMPARE(refused.failure().kind, AppError::Kind::FileCreate);
}

void TestIniFile::loadsOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link";
    QTest::newRow("endless device") << "zero";
}

// A settings file that is a FIFO would wait for a writer for ever; a device would be
// read without end. Neither is read.
void TestIniFile::loadsOnlyRegularFiles() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    // The FIFO is made in every row, the device row too, so the unblocking thread always has a
    // path to open.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString path = fifo;
    if (kind == QLatin1String("link")) {
        path = dir.filePath(QStringLiteral("link.ini"));
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == QLatin1String("zero")) {
        // /dev/zero never ends, so reading it to the end would not return.
        path = QStringLiteral("/dev/zero");
    }
    // Should the load wait on the FIFO after all, a writer comes by and ends it, so that
    // the fault shows as a wrong status instead of a hung test.
    std::thread unblock([fifo, tries = kind == QLatin1String("zero") ? 0 : 30] {
        for (int i = 0; i < tries; ++i) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(fd, "[Data]\r\n", 8);
                ::close(fd);
                return;
            }
            ::usleep(100 * 1000);
        }
    });
    IniFile ini;
    const auto status = ini.load(path);
    // Joined before the checks, so the thread never outlives the temporary folder that holds the
    // FIFO.
    unblock.join();
    QVERIFY(!status);
    const QString error = status.error();
    // The message must name what the path turned out to be, not only that the load failed.
    QVERIFY2(error.contains(kind == QLatin1String("zero") ? QLatin1String("device") : QLatin1String("FIFO")),
             qPrintable(error));
}

void TestIniFile::savesReplaceOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("saved");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("link to a regular file: the file is replaced, the link stays") << "link" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to a FIFO") << "linkfifo" << false;
    QTest::newRow("link to nothing") << "dangling" << false;
    QTest::newRow("folder") << "folder" << false;
}

void TestIniFile::savesReplaceOnlyRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));
    if (kind == QLatin1String("file")) writeAll(path, "old");
    // The link rows all point at target; what target then is (a file, a FIFO or nothing) decides
    // the row.
    if (kind == QLatin1String("link") || kind == QLatin1String("linkfifo") ||
        kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(target, path));
    if (kind == QLatin1String("link")) writeAll(target, "old");
    if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == QLatin1String("linkfifo")) QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    if (kind == QLatin1String("folder")) QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("drevan-lister.ini")));
    struct stat before {};
    // stat follows links, so a dangling link counts as nothing there and a link to a FIFO counts
    // as the FIFO.
    const bool targetExisted = ::stat(QFile::encodeName(path).constData(), &before) == 0;

    IniFile ini;
    ini.writeString(QStringLiteral("Data"), QStringLiteral("Port"), QStringLiteral("23"));
    const Status result = ini.save(path);
    const QString error = result.ok() ? QString() : result.error();
    QCOMPARE(result.ok(), saved);
    if (saved) {
        QCOMPARE(readAll(path), ini.serialize());
        // A save through a link writes the file it points at and leaves the link as a link; a
        // plain file stays a plain file.
        QCOMPARE(QFileInfo(path).isSymLink(), kind == QLatin1String("link"));
    } else {
        QVERIFY(!error.isEmpty());
        // Whatever stood there is still what it was.
        struct stat after {};
        // On refusal the path must exist exactly when it did before and keep the same file type,
        // so no FIFO or folder was replaced.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after) == 0, targetExisted);
        if (targetExisted) QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        // The save must not have created the missing file through the dangling link.
        if (kind == QLatin1String("dangling")) QVERIFY(!QFileInfo::exists(target));
    }
    // No temporary file left behind either way.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
        QVERIFY2(!name.contains(QLatin1String(".tmp")), qPrintable(name));
}

void TestIniFile::saveErrorsNameTheCause_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("name too long") << "long" << QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    QTest::newRow("link loop") << "loop" << QString::fromLocal8Bit(std::strerror(ELOOP));
}

void TestIniFile::saveErrorsNameTheCause() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QString path;
    if (kind == QLatin1String("long")) {
        // A 300-character file name is longer than common file systems allow for one name, so the
        // system gives ENAMETOOLONG.
        path = dir.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".ini"));
    } else {
        // a and b point at each other, so resolving either path loops and the system gives ELOOP.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("b")), dir.filePath(QStringLiteral("a"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));
        path = dir.filePath(QStringLiteral("a"));
    }
    IniFile ini;
    ini.writeString(QStringLiteral("Data"), QStringLiteral("Port"), QStringLiteral("23"));
    const Status refused = ini.save(path);
    QVERIFY(!refused);
    QVERIFY2(refused.error().contains(cause), qPrintable(refused.error()));
}

// The settings hold the last password: a new file is its owner's alone, and one that
// exists keeps the permissions it was given.
void TestIniFile::newFileIsOwnerOnly() {
    QTemporaryDir dir;
    // Under umask 022 a file created with default permissions would be 0644; a result of 0600
    // shows the save sets owner-only itself.
    const mode_t oldMask = ::umask(022);
    IniFile ini;
    ini.writeString(QStringLiteral("User"), QStringLiteral("LastUser"), QStringLiteral("x"));
    const QString fresh = dir.filePath(QStringLiteral("new.ini"));
    const bool savedNew = ini.save(fresh).ok();
    const QString shared = dir.filePath(QStringLiteral("shared.ini"));
    writeAll(shared, "");
    ::chmod(QFile::encodeName(shared).constData(), 0640);
    const bool savedOld = ini.save(shared).ok();
    ::umask(oldMask);
    QVERIFY(savedNew && savedOld);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(shared).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0640));
}

// Runs the slots without a GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
