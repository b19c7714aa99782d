/*
 * Tests the platform layer: code-page text conversion, Windows-to-native path mapping, the
 * registry kept in a file, the pinnable clock, the size-limited reader of regular files, and the
 * huge-page restart decision. Most checks are data-driven. Each *_data slot adds columns and named
 * rows, and the matching slot fetches one row per run. The path-root and clock tests change
 * process-wide settings and reset them at the end, so that later slots see the defaults.
 */
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Errors.h"
#include "platform/HugePages.h"
#include "platform/NativePath.h"
#include "platform/Registry.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace drevan;

// QtTest runs the slots in declaration order, and runs each name/name_data pair once per row that
// name_data adds.
class TestPlatform : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void codecRoundTrip_data();
    void codecRoundTrip();
    void codecDecodesAsTheConverter_data();
    void codecDecodesAsTheConverter();
    void codecBom_data();
    void codecBom();
    void nativePath_data();
    void nativePath();
    void nativePathResolvesCase();
    void baseFileName_data();
    void baseFileName();
    void registryRoundTrip();
    void registryWrongTypeFails();
    void registryRefusedWriteIsReported();
    void clockCanBePinned();
    void readRegularFile_data();
    void readRegularFile();
    void hugePagePlan_data();
    void hugePagePlan();
};

// Each row pairs a text with the bytes toAnsi must produce and says whether every character fits
// the code page. A character that does not fit comes out as '?' and makes encodable false, as the
// cjk row shows.
void TestPlatform::codecRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("encodable");
    QTest::newRow("ascii") << QStringLiteral("getlist") << QByteArray("getlist") << true;
    QTest::newRow("hungarian") << QStringLiteral("Kezelö őű") << QByteArray("Kezel\xf6 \xf5\xfb") << true;
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x80") << true;
    QTest::newRow("cjk") << QStringLiteral("日") << QByteArray("?") << false;
}

// Encodability is checked twice, through the ok flag and through canEncodeAnsi. Only lossless rows
// are decoded back, because a '?' cannot give back the original character.
void TestPlatform::codecRoundTrip() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, encodable);
    // The flag starts false, so a conversion that never writes it cannot pass a row that expects
    // true.
    bool ok = false;
    QCOMPARE(codec::toAnsi(text, &ok), bytes);
    QCOMPARE(ok, encodable);
    QCOMPARE(codec::canEncodeAnsi(text), encodable);
    if (encodable) QCOMPARE(codec::fromAnsi(bytes), text);
}

// The inputs cover all 256 byte values in two orders, a comma-separated record line with accented
// bytes and CR LF, and empty input.
void TestPlatform::codecDecodesAsTheConverter_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray every(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        every[b] = char(b);
    QTest::newRow("every byte") << every;
    // The upper half first (backwards from 0xFF would start with a byte-order mark).
    QTest::newRow("every byte, upper half first") << every.sliced(128) + every.first(128);
    QTest::newRow("a record line") << QByteArray("1,M,2,08:15:00,CLIKov\xe1"
                                                 "cs \xd6"
                                                 "d\xf6n,3\r\n");
    QTest::newRow("empty") << QByteArray();
}

// Whatever way the code page is decoded, the text is the one the converter itself gives.
void TestPlatform::codecDecodesAsTheConverter() {
    QFETCH(QByteArray, bytes);
    // The reference converter is stateless and built from the same name the codec reports.
    // decodeWithBom is held to the same result, since none of these inputs begins with a complete
    // byte-order mark.
    QStringDecoder converter(codec::ansiCodePageName().toLatin1().constData(),
                             QStringConverter::Flag::Stateless);
    QVERIFY(converter.isValid());
    const QString expected = converter.decode(bytes);
    QCOMPARE(codec::fromAnsi(bytes), expected);
    QCOMPARE(codec::decodeWithBom(bytes), expected);
}

// Each byte-order mark is dropped and the rest is decoded in its encoding. A mark with nothing
// after it gives empty text. An incomplete mark is not a mark at all: those bytes go through the
// code page like any other text.
void TestPlatform::codecBom_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF\xC5\x91") << QStringLiteral("ő");
    QTest::newRow("utf16le bom") << QByteArray("\xFF\xFE\x51\x01", 4) << QStringLiteral("ő");
    QTest::newRow("utf16be bom") << QByteArray("\xFE\xFF\x01\x51", 4) << QStringLiteral("ő");
    QTest::newRow("ansi") << QByteArray("\xF5") << QStringLiteral("ő");
    QTest::newRow("lone bom") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("half bom is ansi") << QByteArray("\xEF\xBB") << QString::fromUtf8("\xC4\x8F\xC2\xBB");
}

void TestPlatform::codecBom() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(codec::decodeWithBom(bytes), text);
}

// These rows are the expected mapping under the roots nativePath sets. A UNC prefix goes under the
// network root. A mapped drive goes under its root, and a bare drive gives that root plus a slash.
// An unmapped drive goes under /mnt/ with its letter in lower case. Any other path only has its
// backslashes turned into slashes.
void TestPlatform::nativePath_data() {
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("native");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("unc") << QStringLiteral("\\\\REC1\\C\\Rec\\Voicelogs\\")
                         << QStringLiteral("/net/REC1/C/Rec/Voicelogs/");
    QTest::newRow("drive") << QStringLiteral("D:\\Drevan\\lost.csv")
                           << QStringLiteral("/drives/d/Drevan/lost.csv");
    QTest::newRow("drive root") << QStringLiteral("D:") << QStringLiteral("/drives/d/");
    QTest::newRow("unmapped drive") << QStringLiteral("E:\\x") << QStringLiteral("/mnt/e/x");
    QTest::newRow("native") << QStringLiteral("/var/rec/a.wav") << QStringLiteral("/var/rec/a.wav");
    QTest::newRow("rooted") << QStringLiteral("\\Incall\\") << QStringLiteral("/Incall/");
    QTest::newRow("relative") << QStringLiteral("a\\b.dat") << QStringLiteral("a/b.dat");
}

void TestPlatform::nativePath() {
    QFETCH(QString, windows);
    QFETCH(QString, native);
    // Both roots are process-wide settings. The rows assume exactly these two are set, and they
    // are cleared after the check so that other slots map with the defaults.
    paths::setNetworkRoot(QStringLiteral("/net/"));
    paths::setDriveRoot(QLatin1Char('d'), QStringLiteral("/drives/d"));
    QCOMPARE(paths::toNative(windows), native);
    paths::setNetworkRoot(QString());
    paths::setDriveRoot(QLatin1Char('D'), QString());
}

// Each existing component is matched regardless of case and replaced by its spelling on disk. For
// example, rec\VOICELOGS\call1.wav finds Rec/Voicelogs/Call1.WAV.
void TestPlatform::nativePathResolvesCase() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Rec/Voicelogs")));
    QFile f(dir.path() + QStringLiteral("/Rec/Voicelogs/Call1.WAV"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString p = paths::toNative(dir.path() + QStringLiteral("\\rec\\VOICELOGS\\call1.wav"));
    QCOMPARE(p, dir.path() + QStringLiteral("/Rec/Voicelogs/Call1.WAV"));
    // A twin that differs only in case: the exact spelling wins.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Rec/voicelogs")));
    QCOMPARE(paths::toNative(dir.path() + QStringLiteral("\\Rec\\voicelogs")),
             dir.path() + QStringLiteral("/Rec/voicelogs"));
    // Something that does not exist at all keeps its spelling.
    QCOMPARE(paths::toNative(dir.path() + QStringLiteral("\\none\\x.wav")),
             dir.path() + QStringLiteral("/none/x.wav"));
}

// Either separator ends the folder part, and a drive prefix without a separator is dropped as
// well. Only the last dot starts the extension, so a.b.wav gives a.b.
void TestPlatform::baseFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::newRow("windows") << QStringLiteral("C:\\Rec\\Voicelogs\\a1.wav") << QStringLiteral("a1");
    QTest::newRow("unix") << QStringLiteral("/x/y/a1.WAV") << QStringLiteral("a1");
    QTest::newRow("drive only") << QStringLiteral("C:a1.wav") << QStringLiteral("a1");
    QTest::newRow("two dots") << QStringLiteral("\\r\\a.b.wav") << QStringLiteral("a.b");
    QTest::newRow("no extension") << QStringLiteral("a1") << QStringLiteral("a1");
}

void TestPlatform::baseFileName() {
    QFETCH(QString, path);
    QFETCH(QString, base);
    QCOMPARE(paths::baseFileName(path), base);
}

// One object writes and saves, and a fresh object reads the same file back, so the values must
// survive a save. Key and value names match regardless of case (\software\drevanlister, TOXLS). A
// missing value is a success holding an empty optional, not a failure.
void TestPlatform::registryRoundTrip() {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/reg.ini");
    {
        RegistryFile r(file);
        QVERIFY(r.load());
        QVERIFY(!r.keyExists(QStringLiteral("\\Software\\DrevanLister")));
        r.writeString(QStringLiteral("\\Software\\DrevanLister"), QStringLiteral("toXLS"),
                      QStringLiteral("/home/é"));
        r.writeDword(QStringLiteral("\\Software\\DrevanLister"), QStringLiteral("opXLS"), 1);
        QVERIFY(r.save());
    }
    RegistryFile r(file);
    QVERIFY(r.load());
    QVERIFY(r.keyExists(QStringLiteral("\\software\\drevanlister")));
    QCOMPARE(r.readString(QStringLiteral("\\Software\\DrevanLister"), QStringLiteral("TOXLS")).value(),
             std::optional<QString>(QStringLiteral("/home/é")));
    QCOMPARE(r.readDword(QStringLiteral("\\Software\\DrevanLister"), QStringLiteral("opXLS")).value(),
             std::optional<quint32>(1));
    QCOMPARE(r.readString(QStringLiteral("\\Software\\DrevanLister"), QStringLiteral("missing")).value(),
             std::optional<QString>());
}

// Reading a value as the other type is an error of kind Registry, not an empty answer. Nothing is
// saved here, so both reads work on what this object holds in memory.
void TestPlatform::registryWrongTypeFails() {
    QTemporaryDir dir;
    RegistryFile r(dir.path() + QStringLiteral("/reg.ini"));
    r.writeDword(QStringLiteral("\\K"), QStringLiteral("v"), 3);
    r.writeString(QStringLiteral("\\K"), QStringLiteral("t"), QStringLiteral("x"));
    const auto text = r.readString(QStringLiteral("\\K"), QStringLiteral("v"));
    QVERIFY(!text);
    QCOMPARE(text.failure().kind, AppError::Kind::Registry);
    QCOMPARE(text.error(), QStringLiteral("Invalid data type for 'v'"));
    const auto number = r.readDword(QStringLiteral("\\K"), QStringLiteral("t"));
    QVERIFY(!number);
    QCOMPARE(number.failure().kind, AppError::Kind::Registry);
}

// Nothing can be created under /proc, so save must return a failed Status that carries a message.
void TestPlatform::registryRefusedWriteIsReported() {
    RegistryFile r(QStringLiteral("/proc/drevan-no-such-dir/reg.ini"));
    r.writeString(QStringLiteral("\\K"), QStringLiteral("v"), QStringLiteral("x"));
    const Status refused = r.save();
    QVERIFY(!refused);
    QVERIFY(!refused.error().isEmpty());
}

// Clock state is global. A leap-day time one second before midnight must still give that date from
// today(), and clearFixed must leave the clock unpinned for the slots that follow.
void TestPlatform::clockCanBePinned() {
    const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59));
    Clock::setFixed(t);
    QCOMPARE(Clock::today(), QDate(2024, 2, 29));
    Clock::clearFixed();
    QVERIFY(!Clock::isFixed());
}

// Registers the enum so that it can be a QtTest column type.
Q_DECLARE_METATYPE(drevan::Failure::Cause)

void TestPlatform::readRegularFile_data() {
    QTest::addColumn<QString>("name"); // in a folder holding "ten" (10 bytes), a FIFO and a folder
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Failure::Cause>("cause");
    QTest::addColumn<QString>("text"); // part of the failure's text
    // Rows that succeed never compare the cause; the folder and FIFO rows expect exactly this
    // value.
    const Failure::Cause other = Failure::Cause::Other;
    QTest::newRow("within the limit") << "ten" << qint64(100) << true << other << QString();
    QTest::newRow("exactly the limit") << "ten" << qint64(10) << true << other << QString();
    // The limit is inclusive: ten bytes pass a limit of 10 and fail a limit of 9.
    QTest::newRow("a byte over the limit")
        << "ten" << qint64(9) << false << Failure::Cause::TooLarge << "larger than 9 bytes";
    QTest::newRow("through a link") << "link" << qint64(10) << true << other << QString();
    QTest::newRow("missing") << "none" << qint64(10) << false << Failure::Cause::Missing
                             << "No such file or directory";
    QTest::newRow("missing folder on the way")
        << "none/ten" << qint64(10) << false << Failure::Cause::Missing << "No such file or directory";
    // A path that runs through a regular file fails with ENOTDIR, and that still counts as
    // Missing.
    QTest::newRow("a file as a folder on the way")
        << "ten/ten" << qint64(10) << false << Failure::Cause::Missing << "Not a directory";
    QTest::newRow("dangling link") << "dangling" << qint64(10) << false << Failure::Cause::Missing
                                   << "No such file or directory";
    QTest::newRow("no path") << "" << qint64(10) << false << Failure::Cause::Missing
                             << "No such file or directory";
    QTest::newRow("a folder") << "folder" << qint64(10) << false << other << "a folder, not a regular file";
    // Opened without waiting for a writer, or the test would hang here.
    QTest::newRow("a FIFO") << "fifo" << qint64(10) << false << other << "a FIFO, not a regular file";
}

// The one reader of the program's own files: the bytes or why not, and a missing or
// oversized file told apart from any other failure.
void TestPlatform::readRegularFile() {
    QFETCH(QString, name);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, ok);
    QFETCH(Failure::Cause, cause);
    QFETCH(QString, text);
    // Each run builds the fixture afresh in its own temporary folder: the ten-byte file, a link to
    // it, a link to a name never created, a folder, and a FIFO readable and writable only by its
    // owner.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile f(dir.filePath(QStringLiteral("ten")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("0123456789"), qint64(10));
    }
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("ten")), dir.filePath(QStringLiteral("link"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);

    // An empty name becomes an empty path rather than the folder itself; this serves the no-path
    // row.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    const Result<QByteArray> read = files::readRegularFile(path, maxBytes);
    QCOMPARE(read.ok(), ok);
    if (ok) {
        QCOMPARE(read.value(), QByteArray("0123456789"));
        return;
    }
    // Only failures reach this point. Each must be of kind FileOpen, and its text must contain the
    // row's fragment; the whole message is printed when it does not.
    QCOMPARE(read.failure().cause, cause);
    QCOMPARE(read.failure().kind, AppError::Kind::FileOpen);
    QVERIFY2(read.error().contains(text), qPrintable(read.error()));
}

// The kernel column holds the transparent huge page setting, with the chosen mode in brackets. A
// restart is expected only when that mode is madvise, no hugetlb tunable is set, the process has
// not restarted yet, and the opt-out is unset, empty or 0. Other tunables do not prevent it. Empty
// kernel text gives no restart.
void TestPlatform::hugePagePlan_data() {
    QTest::addColumn<QByteArray>("kernel");
    QTest::addColumn<QByteArray>("tunables"); // "-": not set
    QTest::addColumn<bool>("restarted");      // already the restarted process
    QTest::addColumn<QByteArray>("optOut");   // DREVAN_NO_HUGEPAGES, "-": not set
    QTest::addColumn<bool>("restart");
    const QByteArray madvise = "always [madvise] never\n";
    QTest::newRow("madvise") << madvise << QByteArray("-") << false << QByteArray("-") << true;
    QTest::newRow("other tunables kept")
        << madvise << QByteArray("glibc.malloc.arena_max=2") << false << QByteArray("-") << true;
    QTest::newRow("tunable set already")
        << madvise << QByteArray("glibc.malloc.hugetlb=0") << false << QByteArray("-") << false;
    QTest::newRow("restarted once") << madvise << QByteArray("-") << true << QByteArray("-") << false;
    QTest::newRow("turned off") << madvise << QByteArray("-") << false << QByteArray("1") << false;
    QTest::newRow("turn-off set to 0") << madvise << QByteArray("-") << false << QByteArray("0") << true;
    QTest::newRow("turn-off empty") << madvise << QByteArray("-") << false << QByteArray("") << true;
    QTest::newRow("always") << QByteArray("[always] madvise never\n") << QByteArray("-") << false
                            << QByteArray("-") << false;
    QTest::newRow("never") << QByteArray("always madvise [never]\n") << QByteArray("-") << false
                           << QByteArray("-") << false;
    QTest::newRow("no such file") << QByteArray("") << QByteArray("-") << false << QByteArray("-") << false;
}

// A program restarts itself for huge pages only where it gains them, and never twice.
void TestPlatform::hugePagePlan() {
    QFETCH(QByteArray, kernel);
    QFETCH(QByteArray, tunables);
    QFETCH(bool, restarted);
    QFETCH(QByteArray, optOut);
    QFETCH(bool, restart);
    // The "-" marker becomes a null pointer, meaning the variable is unset, so that unset and
    // empty can be told apart.
    auto orNull = [](const QByteArray& v) { return v == "-" ? nullptr : v.constData(); };
    const platform::HugePagePlan plan = platform::hugePagePlan(kernel.constData(), orNull(tunables),
                                                               restarted ? "1" : nullptr, orNull(optOut));
    QCOMPARE(plan == platform::HugePagePlan::Restart, restart);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
