// The headless companion's `book` and `lost` commands, run as a user runs them.
#include "StreamBytes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace streambytes;

namespace {
// code stays -1 unless set; cli uses -2 for a run that did not finish in time, with the reason in
// err.
struct Run {
    int code = -1;
    QString out, err;
};
// Waits up to timeoutMs for the companion to exit, then reads stdout and stderr, both as UTF-8.
Run cli(const QStringList& args, int timeoutMs = 30000) {
    QProcess p;
    p.start(QStringLiteral(DREVAN_CLI_PATH), args);
    if (!p.waitForFinished(timeoutMs))
        return {-2, {}, QStringLiteral("still running after %1 ms").arg(timeoutMs)};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
// Returns the new file's path, or an empty string if it could not be opened; the data reaches the
// file when f is closed on leaving scope, before the caller starts the companion.
QString write(const QTemporaryDir& dir, const char* name, const QByteArray& data) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(data);
    return path;
}
} // namespace

class TestBookCli : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void book();
    void damagedBook();
    void lost();
    void specialFiles_data();
    void specialFiles();
};

void TestBookCli::book() {
    QTemporaryDir dir;
    // A 4-column, 3-row grid with a header cell, a number, a name holding a tab and an address
    // holding CR LF, each in a different text type.
    const QString path =
        write(dir, "Tbook.bin",
              gridRecord(4, 3, "30,103,161,268", "22,22,22") +
                  cellRecord(1, 0, u20(QStringLiteral("Telefonszám"))) + cellRecord(1, 1, s6("111")) +
                  cellRecord(2, 1, u20(QStringLiteral("Kovács\tBéla"))) +
                  cellRecord(3, 2, w18(QStringLiteral("két\r\nsor"))));
    const Run r = cli({QStringLiteral("book"), path});
    QCOMPARE(r.code, 0);
    // Each row prints columns 1 to 3 joined by tabs, column 0 left out; tab, CR and LF inside a
    // cell come out as \t, \r, \n so a row stays one line. The last row has only column 3, hence
    // its two leading tabs.
    QCOMPARE(r.out, QStringLiteral("Telefonszám\t\t\n111\tKovács\\tBéla\t\n\t\tkét\\r\\nsor\n"));
    QCOMPARE(r.err, QString());
}

void TestBookCli::damagedBook() {
    QTemporaryDir dir;
    // The grid record and one cell are whole; the last record's class name promises 11 bytes but
    // only 5 follow.
    const QString path = write(dir, "Tbook.bin",
                               gridRecord(4, 2, "", "") + cellRecord(1, 1, s6("111")) +
                                   "TPF0\x0B"
                                   "TGrid");
    const Run r = cli({QStringLiteral("book"), path});
    QCOMPARE(r.code, 1);
    // What was read before the damage is still printed, the empty header row included, yet the
    // exit code is 1.
    QCOMPARE(r.out, QStringLiteral("\t\t\n111\t\t\n"));
    QVERIFY(r.err.contains(QStringLiteral("damaged record")));
    const Run missing = cli({QStringLiteral("book"), dir.filePath(QStringLiteral("none.bin"))});
    QCOMPARE(missing.code, 1);
    QVERIFY(!missing.err.isEmpty());
}

void TestBookCli::lost() {
    QTemporaryDir dir;
    // Semicolon-separated rows with CR LF ends; the quoted field keeps its semicolon.
    const QString path = write(dir, "lost.csv", "2024.01.01;1:00;111\r\n2024.03.01;2:00;\"2;2\"\r\n");
    Run r = cli({QStringLiteral("lost"), path});
    QCOMPARE(r.code, 0);
    // A header line, then each call with the three fields it has and empty name, address and line
    // columns.
    QCOMPARE(r.out, QStringLiteral("Dátum\tIdö\tTelefonszám\tNév\tCím\tVonal\n"
                                   "2024.01.01\t1:00\t111\t\t\t\n"
                                   "2024.03.01\t2:00\t2;2\t\t\t\n"));
    r = cli({QStringLiteral("lost"), QStringLiteral("--sorted"), path});
    QCOMPARE(r.code, 0);
    // With --sorted, the row with the later date comes first.
    QVERIFY(r.out.indexOf(QStringLiteral("2024.03.01")) < r.out.indexOf(QStringLiteral("2024.01.01")));
    // An empty file is an error, not an empty listing.
    r = cli({QStringLiteral("lost"), write(dir, "empty.csv", QByteArray())});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("empty")));
}

void TestBookCli::specialFiles_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cause");
    QTest::newRow("book from a FIFO") << "book"
                                      << "fifo"
                                      << "FIFO";
    QTest::newRow("lost calls from a FIFO") << "lost"
                                            << "fifo"
                                            << "FIFO";
    QTest::newRow("book from an endless device") << "book"
                                                 << "/dev/zero"
                                                 << "device";
    QTest::newRow("lost calls from an endless device") << "lost"
                                                       << "/dev/zero"
                                                       << "device";
    QTest::newRow("book from a folder") << "book"
                                        << "folder"
                                        << "folder";
}

// Neither waits for a writer nor reads without end: a clear failure, at once.
void TestBookCli::specialFiles() {
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QString path = file;
    // The FIFO never gets a writer, so a blocking open would wait forever; the 10 s limit turns
    // such a hang into code -2 and a failed comparison.
    if (file == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("Tbook.bin"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (file == QLatin1String("folder")) {
        path = dir.path();
    }
    // Each kind of file must fail with code 1 and name its cause in stderr.
    const Run r = cli({command, path}, 10000);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(cause), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestBookCli)
#include "tst_bookcli.moc"
