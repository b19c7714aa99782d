#include "calls/CallDate.h"
#include "calls/LocalSearch.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace drevan;
using namespace drevan::calls;

namespace {

// A recorder's data folders in a temporary folder. Paths handed to the search are in
// the recorder's form: the native root followed by backslash components.
class RecorderTree {
  public:
    RecorderTree() { QVERIFY(m_dir.isValid()); }

    QString root() const { return m_dir.path(); }
    QString data(const QString& unit) const { return root() + QLatin1Char('/') + unit; }

    void writeFile(const QString& relative, const QByteArray& bytes, const QDateTime& modified) {
        const QString path = root() + QLatin1Char('/') + relative;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    FPathList paths(const QString& master, const QString& slave) const {
        FPathList p;
        p.PathMaster = master.isEmpty() ? QString() : data(master);
        p.PathSlave = slave.isEmpty() ? QString() : data(slave);
        p.deriveRecordPaths();
        return p;
    }

  private:
    QTemporaryDir m_dir;
};

// Noon UTC keeps the local date the same in every time zone of the test machines.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

// The search's reply, for a search that must not fail: a failure fails the test, with
// its text, and gives no reply.
std::optional<QStringList> search(const FPathList& paths, const LocalSearchHooks& hooks = {}) {
    Result<std::optional<QStringList>> found = LocalSearch(paths, hooks);
    if (!found) {
        QTest::qFail(qPrintable(QStringLiteral("the search failed: ") + found.error()), __FILE__, __LINE__);
        return std::nullopt;
    }
    return std::move(found.value());
}

} // namespace

class TestLocalSearch : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void replyInFolderOrder();
    void slaveEqualToMaster_data();
    void slaveEqualToMaster();
    void folders_data();
    void folders();
    void noRecordFileNoReply();
    void recordsWithoutRecordings();
    void fileSelection();
    void namesInTheCodePage();
    void linesAndEncodings_data();
    void linesAndEncodings();
    void dateIsLocalLastWriteTime();
    void hooks();
    void abortDuringSearch();
    void unreadableRecordFile();
    void fileMatchByMask();
    void oversizedRecordFileIsSkippedAndNamed();
    void problemsToldInTheOrderOfTheSteps();
    void unlistableFolderNamesTheCause_data();
    void unlistableFolderNamesTheCause();
};

void TestLocalSearch::replyInFolderOrder() {
    RecorderTree t;
    t.writeFile("S/Incall/4.dat", "s4\r\ne4\r\n", day(2024, 1, 4));
    t.writeFile("S/Outcall/3.dat", "s3\r\ne3\r\n", day(2024, 1, 3));
    t.writeFile("M/Incall/2.dat", "s2\r\ne2\r\n", day(2024, 1, 2));
    t.writeFile("M/Outcall/1.dat", "s1\r\ne1\r\n", day(2024, 1, 1));
    t.writeFile("M/Voicelogs/a.wav", "RIFF", day(2024, 1, 1));
    t.writeFile("S/Voicelogs/b.WAV", "RIFF", day(2024, 1, 1));
    const FPathList p = t.paths("M", "S");
    const auto reply = search(p);
    QVERIFY(reply);
    const QStringList expected = {
        "datfiles",
        "8",
        "s1,2024. 01. 01.",
        "e1,2024. 01. 01.",
        "s2,2024. 01. 02.",
        "e2,2024. 01. 02.",
        "s3,2024. 01. 03.",
        "e3,2024. 01. 03.",
        "s4,2024. 01. 04.",
        "e4,2024. 01. 04.",
        "wavs",
        "2",
        p.RecordPath_M + "a.wav",
        p.RecordPath_S + "b.WAV",
    };
    QCOMPARE(*reply, expected);
    QVERIFY(p.RecordPath_M.endsWith(QLatin1String("\\Voicelogs\\"))); // paths stay in the recorder's form
}

void TestLocalSearch::slaveEqualToMaster_data() {
    QTest::addColumn<QString>("slave");
    QTest::addColumn<int>("copies");
    QTest::newRow("same folder") << "M" << 1;
    // Compared exactly, so a folder that differs in letter case only is searched twice.
    QTest::newRow("same folder in other case") << "m" << 2;
}

void TestLocalSearch::slaveEqualToMaster() {
    QFETCH(QString, slave);
    QFETCH(int, copies);
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", "s\r\ne\r\n", day(2024, 5, 6));
    t.writeFile("M/Voicelogs/a.wav", "", day(2024, 5, 6));
    const auto reply = search(t.paths("M", slave));
    QVERIFY(reply);
    QCOMPARE(reply->at(1), QString::number(2 * copies));
    QCOMPARE(reply->at(2 + 2 * copies + 1), QString::number(copies));
}

void TestLocalSearch::folders_data() {
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("slave");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("recordings");
    QTest::newRow("master and slave")
        << "C:\\M"
        << "C:\\S"
        << QStringList{"C:\\M\\Outcall\\", "C:\\M\\Incall\\", "C:\\S\\Outcall\\", "C:\\S\\Incall\\"}
        << QStringList{"C:\\M\\Voicelogs\\", "C:\\S\\Voicelogs\\"};
    QTest::newRow("slave equal to master")
        << "C:\\M"
        << "C:\\M" << QStringList{"C:\\M\\Outcall\\", "C:\\M\\Incall\\"} << QStringList{"C:\\M\\Voicelogs\\"};
    // An empty data folder names no folder, not "\Outcall\" at the root of the drive.
    QTest::newRow("no slave") << "C:\\M"
                              << "" << QStringList{"C:\\M\\Outcall\\", "C:\\M\\Incall\\"}
                              << QStringList{"C:\\M\\Voicelogs\\"};
    QTest::newRow("no master") << ""
                               << "C:\\S" << QStringList{"C:\\S\\Outcall\\", "C:\\S\\Incall\\"}
                               << QStringList{"C:\\S\\Voicelogs\\"};
    QTest::newRow("no folders") << ""
                                << "" << QStringList{} << QStringList{};
}

void TestLocalSearch::folders() {
    QFETCH(QString, master);
    QFETCH(QString, slave);
    QFETCH(QStringList, records);
    QFETCH(QStringList, recordings);
    FPathList p;
    p.PathMaster = master;
    p.PathSlave = slave;
    p.deriveRecordPaths();
    QCOMPARE(recordFolders(p), records);
    QCOMPARE(recordingFolders(p), recordings);
}

void TestLocalSearch::noRecordFileNoReply() {
    RecorderTree t;
    t.writeFile("M/Voicelogs/a.wav", "", day(2024, 1, 1));
    t.writeFile("M/Incall/notes.txt", "s\r\ne\r\n", day(2024, 1, 1));
    int breaths = 0;
    LocalSearchHooks hooks;
    hooks.breathe = [&] { return ++breaths > 0; };
    QVERIFY(!search(t.paths("M", "S"), hooks));
    QCOMPARE(breaths, 0);
    QVERIFY(!search(t.paths("", "")));
}

void TestLocalSearch::recordsWithoutRecordings() {
    RecorderTree t;
    t.writeFile("M/Outcall/1.dat", "s\r\ne\r\n", day(2024, 1, 1));
    const auto reply = search(t.paths("M", ""));
    QVERIFY(reply);
    QCOMPARE(*reply, (QStringList{"datfiles", "2", "s,2024. 01. 01.", "e,2024. 01. 01.", "wavs", "0"}));
}

void TestLocalSearch::fileSelection() {
    // Masks ignore letter case, names are taken in name order ignoring case, and
    // neither sub-folders nor folders named like files count.
    RecorderTree t;
    t.writeFile("M/Incall/b.dat", "b\r\n", day(2024, 1, 1));
    t.writeFile("M/Incall/A.DAT", "a\r\n", day(2024, 1, 1));
    t.writeFile("M/Incall/c.Dat", "c\r\n", day(2024, 1, 1));
    t.writeFile("M/Incall/d.dat.bak", "x\r\n", day(2024, 1, 1));
    t.writeFile("M/Incall/sub/e.dat", "x\r\n", day(2024, 1, 1));
    QVERIFY(QDir().mkpath(t.root() + "/M/Incall/folder.dat"));
    t.writeFile("M/voicelogs/Z.wav", "", day(2024, 1, 1)); // folder found whatever its case
    t.writeFile("M/voicelogs/y.WAV", "", day(2024, 1, 1));
    t.writeFile("M/voicelogs/x.wav.txt", "", day(2024, 1, 1));
    const FPathList p = t.paths("M", "");
    const auto reply = search(p);
    QVERIFY(reply);
    QCOMPARE(*reply, (QStringList{"datfiles", "3", "a,2024. 01. 01.", "b,2024. 01. 01.", "c,2024. 01. 01.",
                                  "wavs", "2", p.RecordPath_M + "y.WAV", p.RecordPath_M + "Z.wav"}));
}

void TestLocalSearch::namesInTheCodePage() {
    // Names copied from the recorder's machine in its 8-bit code page are no UTF-8: the
    // files are still read and listed, their names taken in the code page.
    RecorderTree t;
    t.writeFile("M/Incall/a.dat", "a\r\n", day(2024, 1, 1));
    t.writeFile("M/Voicelogs/x.wav", "", day(2024, 1, 1));
    auto rawFile = [&](const QByteArray& relative, const QByteArray& bytes) {
        const QByteArray path = QFile::encodeName(t.root()) + '/' + relative;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        // A fixed last-write time: the listed date never depends on the day the test runs.
        const timespec times[2] = {{1706961600, 0}, {1706961600, 0}}; // 2024-02-03 12:00 UTC
        QCOMPARE(::futimens(fd, times), 0);
        ::close(fd);
    };
    rawFile("M/Incall/\xe9j.dat", "\xe9\r\n");  // "éj.dat" holding "é"
    rawFile("M/Voicelogs/h\xedv\xe1s.wav", ""); // "hívás.wav"
    const FPathList p = t.paths("M", "");
    const auto reply = search(p);
    QVERIFY(reply);
    QCOMPARE(*reply,
             (QStringList{"datfiles", "2", "a,2024. 01. 01.", QStringLiteral("é,2024. 02. 03."), "wavs", "2",
                          p.RecordPath_M + QStringLiteral("hívás.wav"), p.RecordPath_M + "x.wav"}));
}

void TestLocalSearch::linesAndEncodings_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("code page without BOM")
        << QByteArray("Bej\xF6v\xF6,\xF5\r\nx\r\n") << QStringList{"Bejövö,ő", "x"};
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF\xC5\x91r\r\nx") << QStringList{"őr", "x"};
    QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFEq\0\r\0\n\0z\0", 10) << QStringList{"q", "z"};
    QTest::newRow("LF and CR line ends") << QByteArray("a\nb\rc\r\n") << QStringList{"a", "b", "c"};
    // An empty line would pair every later start line with the wrong end line.
    QTest::newRow("empty lines skipped") << QByteArray("a\r\n\r\nb\r\n\r\n") << QStringList{"a", "b"};
    QTest::newRow("odd line count kept as is")
        << QByteArray("s1\r\ne1\r\ns2\r\n") << QStringList{"s1", "e1", "s2"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("CR before CR LF, LF before CR")
        << QByteArray("a\r\r\nb\n\rc") << QStringList{"a", "b", "c"};
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r\r") << QStringList{};
    QTest::newRow("last line without an end") << QByteArray("s1\r\ne1") << QStringList{"s1", "e1"};
    QTest::newRow("every byte above ASCII")
        << QByteArray("\x80\x8A\x9A\xA0\xFF\r\n\xE1") << QStringList{QStringLiteral("€Šš\u00A0\u02D9"), "á"};
}

void TestLocalSearch::linesAndEncodings() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", content, day(2023, 12, 31));
    const auto reply = search(t.paths("M", ""));
    QVERIFY(reply);
    QStringList expected{"datfiles", QString::number(lines.size())};
    for (const QString& line : lines)
        expected << line + ",2023. 12. 31.";
    expected << "wavs"
             << "0";
    QCOMPARE(*reply, expected);
    // The search splits a file of the code page on its bytes; the file read on its own
    // is decoded whole and then split: both give the same lines.
    QStringList alone;
    QCOMPARE(appendRecordFileLines(content, QStringLiteral(",2023. 12. 31."), alone), lines.size());
    QCOMPARE(alone, expected.mid(2, lines.size()));
}

void TestLocalSearch::dateIsLocalLastWriteTime() {
    // The test runs in Budapest time (set in main): 23:30 UTC is already the next day.
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", "s\r\ne\r\n", QDateTime(QDate(2024, 3, 4), QTime(23, 30), Qt::UTC));
    const auto reply = search(t.paths("M", ""));
    QVERIFY(reply);
    QCOMPARE(reply->at(2), QStringLiteral("s,2024. 03. 05."));
}

void TestLocalSearch::hooks() {
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", "s\r\ne\r\n", day(2024, 1, 1));
    QStringList events;
    LocalSearchHooks hooks;
    hooks.breathe = [&] {
        events << "breathe";
        return true;
    };
    hooks.clearDisplay = [&] { events << "clear"; };
    QVERIFY(search(t.paths("M", ""), hooks));
    QCOMPARE(events, (QStringList{"breathe", "breathe", "clear"}));
}

void TestLocalSearch::abortDuringSearch() {
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", "s\r\ne\r\n", day(2024, 1, 1));
    for (int abortAt = 1; abortAt <= 2; ++abortAt) {
        int breaths = 0;
        bool cleared = false;
        LocalSearchHooks hooks;
        hooks.breathe = [&] { return ++breaths < abortAt; };
        hooks.clearDisplay = [&] { cleared = true; };
        QVERIFY(!search(t.paths("M", ""), hooks));
        QCOMPARE(breaths, abortAt);
        QVERIFY(!cleared);
    }
}

void TestLocalSearch::unreadableRecordFile() {
    // A record file that goes away between the search and the reading cannot be read
    // (a permission test would not work for root).
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", "s\r\ne\r\n", day(2024, 1, 1));
    t.writeFile("M/Incall/2.dat", "s\r\ne\r\n", day(2024, 1, 1));
    QVERIFY(::mkfifo(QFile::encodeName(t.root() + "/M/Incall/3.dat").constData(), 0600) == 0);
    bool cleared = false;
    LocalSearchHooks hooks;
    hooks.breathe = [&] {
        return !QFile::exists(t.root() + "/M/Incall/2.dat") || QFile::remove(t.root() + "/M/Incall/2.dat");
    };
    hooks.clearDisplay = [&] { cleared = true; };
    const Result<std::optional<QStringList>> found = LocalSearch(t.paths("M", ""), hooks);
    QVERIFY(!found.ok());
    QCOMPARE(found.failure().kind, AppError::Kind::FileOpen);
    QVERIFY2(found.error().startsWith(QLatin1String("Cannot open file \"")), qPrintable(found.error()));
    QVERIFY2(found.error().contains(QLatin1String("\\Incall\\2.dat\". ")), qPrintable(found.error()));
    QVERIFY(cleared);
    // The pipe named like a record file was never opened, or the search would hang.
}

void TestLocalSearch::fileMatchByMask() {
    LocalSearchResults results;
    const FileDetails file{"C:\\M\\Incall\\", "1.dat", "/x/1.dat", "/x/1.dat", 3, QDateTime()};
    FindFileFileMatch(recordFileMask(), file, results);
    FindFileFileMatch(recordingFileMask(),
                      {"C:\\M\\Voicelogs\\", "a.wav", "/x/a.wav", "/x/a.wav", 0, QDateTime()}, results);
    FindFileFileMatch(QStringLiteral("*.*"), file, results);
    QCOMPARE(results.recordFiles.size(), 1);
    QCOMPARE(results.recordFiles[0].name, QStringLiteral("1.dat"));
    QCOMPARE(results.audioFiles, QStringList{"C:\\M\\Voicelogs\\a.wav"});
}

void TestLocalSearch::oversizedRecordFileIsSkippedAndNamed() {
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", "s1\r\ne1\r\n", day(2024, 1, 1));
    t.writeFile("M/Incall/2.dat", QByteArray(64, 'x') + "\r\n" + QByteArray(64, 'y') + "\r\n",
                day(2024, 1, 2));
    t.writeFile("M/Incall/3.dat", "s3\r\ne3\r\n", day(2024, 1, 3));
    QStringList notices;
    LocalSearchHooks hooks;
    hooks.notice = [&](const QString& text) { notices << text; };
    hooks.maxRecordFileBytes = 100;
    const auto reply = search(t.paths("M", ""), hooks);
    QVERIFY(reply);
    // The rest of the folder is listed; the big file is named.
    QCOMPARE(reply->mid(0, 6), (QStringList{"datfiles", "4", "s1,2024. 01. 01.", "e1,2024. 01. 01.",
                                            "s3,2024. 01. 03.", "e3,2024. 01. 03."}));
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QLatin1String("\\Incall\\2.dat")), qPrintable(notices.first()));
}

// The recordings folders are listed while the record files are read, but what each step
// has to say comes in the order of the steps: the record folders, a pause, the recordings
// folders, a pause, the display cleared, then the record files one by one.
void TestLocalSearch::problemsToldInTheOrderOfTheSteps() {
    RecorderTree t;
    t.writeFile("M/Incall/1.dat", "s1\r\ne1\r\n", day(2024, 1, 1));
    t.writeFile("M/Incall/2.dat", QByteArray(200, 'x'), day(2024, 1, 2));
    t.writeFile("M/Incall/3.dat", "s3\r\ne3\r\n", day(2024, 1, 3));
    t.writeFile("M/Incall/4.dat", "s4\r\ne4\r\n", day(2024, 1, 4));
    const QString m = t.data("M");
    QVERIFY(QFile::link(m + "/Outcall", m + "/Outcall2") && QFile::link(m + "/Outcall2", m + "/Outcall"));
    QVERIFY(QFile::link(m + "/Voicelogs", m + "/Voicelogs2") &&
            QFile::link(m + "/Voicelogs2", m + "/Voicelogs"));
    QStringList events;
    LocalSearchHooks hooks;
    hooks.notice = [&](const QString& text) { events << text; };
    hooks.breathe = [&] {
        events << "breathe";
        QFile::remove(m + "/Incall/3.dat"); // listed, then gone before it is read
        return true;
    };
    hooks.clearDisplay = [&] { events << "clear"; };
    hooks.maxRecordFileBytes = 100;
    const Result<std::optional<QStringList>> found = LocalSearch(t.paths("M", ""), hooks);
    QVERIFY(!found.ok());
    QCOMPARE(found.failure().kind, AppError::Kind::FileOpen);
    QVERIFY2(found.error().contains(QLatin1String("3.dat")), qPrintable(found.error()));
    QCOMPARE(events.size(), 6);
    QVERIFY2(events[0].contains(QLatin1String("\\Outcall\\")), qPrintable(events[0]));
    QCOMPARE(events[1], QStringLiteral("breathe"));
    QVERIFY2(events[2].contains(QLatin1String("\\Voicelogs\\")), qPrintable(events[2]));
    QCOMPARE(events[3], QStringLiteral("breathe"));
    QCOMPARE(events[4], QStringLiteral("clear"));
    QVERIFY2(events[5].contains(QLatin1String("\\Incall\\2.dat")), qPrintable(events[5]));
}

void TestLocalSearch::unlistableFolderNamesTheCause_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("cause");
    QTest::newRow("link loop") << "loop" << int(ELOOP);
    QTest::newRow("name too long") << "long" << int(ENAMETOOLONG);
}

// A folder that is there but cannot be listed is not "no record file": the cause is told.
void TestLocalSearch::unlistableFolderNamesTheCause() {
    QFETCH(QString, kind);
    QFETCH(int, cause);
    RecorderTree t;
    t.writeFile("S/Incall/1.dat", "s1\r\ne1\r\n", day(2024, 1, 1));
    FPathList p = t.paths("M", "S");
    if (kind == QLatin1String("loop")) {
        QVERIFY(QDir().mkpath(t.data("M")));
        QVERIFY(QFile::link(t.data("M") + "/Outcall", t.data("M") + "/Incall"));
        QVERIFY(QFile::link(t.data("M") + "/Incall", t.data("M") + "/Outcall"));
    } else {
        p.PathMaster = t.data(QString(300, QLatin1Char('m')));
        p.deriveRecordPaths();
    }
    QStringList notices;
    LocalSearchHooks hooks;
    hooks.notice = [&](const QString& text) { notices << text; };
    const auto reply = search(p, hooks);
    QVERIFY(reply); // the slave's calls are listed
    QVERIFY(!notices.isEmpty());
    for (const QString& n : std::as_const(notices))
        QVERIFY2(n.contains(QString::fromLocal8Bit(std::strerror(cause))), qPrintable(n));
}

int main(int argc, char** argv) {
    qputenv("TZ", "Europe/Budapest");
    tzset();
    QCoreApplication app(argc, argv);
    TestLocalSearch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localsearch.moc"
