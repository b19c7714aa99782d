// drevan-cli calls --xls/--doc/--xlsx: the files hold exactly the rows the command
// prints, read back with xlrd; lists too long for .xls are refused, naming --xlsx.
#include "Process.h"
#include "ReadBack.h"
#include "ZipEntries.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using testsupport::readBack;
using testsupport::strings;

namespace {

// Holds the exit code, the standard output split into non-empty lines, and the standard error. rc
// stays -1 until a run fills it in.
struct Run {
    int rc = -1;
    QStringList out;
    QString err;
};

} // namespace

// Runs the built command-line binary against record folders in one temporary directory, which
// initTestCase fills once for all tests.
class TestCliExport : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void exportsHoldThePrintedList();
    void tooLongForXls();
    void failedExport();

  private:
    Run run(const QString& master, const QStringList& args);
    void writeRecords(const QString& folder, int calls, bool withRecordings);
    QTemporaryDir m_dir;
};

// Writes folder/Incall and folder/Outcall, each holding one 0310.dat file with two lines per call.
void TestCliExport::writeRecords(const QString& folder, int calls, bool withRecordings) {
    const QString in = m_dir.filePath(folder + QStringLiteral("/Incall"));
    const QString out = m_dir.filePath(folder + QStringLiteral("/Outcall"));
    const QString voice = m_dir.filePath(folder + QStringLiteral("/Voicelogs"));
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out) && QDir().mkpath(voice));
    QByteArray incoming, outgoing;
    for (int i = 0; i < calls; ++i) {
        // Even calls go to the incoming file and odd calls to the outgoing one.
        QByteArray& target = i % 2 ? outgoing : incoming;
        target += QStringLiteral("1,0,0,%1:%2:00,T: 06%3,0\r\n2,%4,%5,0,hívás%6\r\n")
                      .arg(8 + i % 10)
                      .arg(i % 60, 2, 10, QLatin1Char('0'))
                      .arg(300000 + i)
                      .arg(i % 5)
                      .arg(11 + i % 4)
                      .arg(i)
                      .toLocal8Bit();
        // Calls 0, 3, 6 and so on get no recording, so the small list always has unrecorded calls
        // to mark.
        if (withRecordings && i % 3 != 0) {
            QFile wav(voice + QStringLiteral("/hívás%1.wav").arg(i));
            QVERIFY(wav.open(QIODevice::WriteOnly));
        }
    }
    for (const auto& [dir, bytes] : {std::pair{in, incoming}, std::pair{out, outgoing}}) {
        QFile f(dir + QStringLiteral("/0310.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // setFileTime needs an open file, so the file is reopened after writing. The time set
        // matches the --today that run passes.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(
            f.setFileTime(QDateTime(QDate(2024, 3, 10), QTime(18, 0)), QFileDevice::FileModificationTime));
    }
}

void TestCliExport::initTestCase() {
    QVERIFY(m_dir.isValid());
    writeRecords(QStringLiteral("small"), 40, true);
    // 65540 calls plus the header row exceed the 65536 rows a .xls sheet can hold.
    writeRecords(QStringLiteral("big"), 65540, false);
}

// A fixed --today keeps the list independent of the clock. The timeout is 300000 ms.
Run TestCliExport::run(const QString& master, const QStringList& args) {
    const testsupport::ProcessResult p = testsupport::runProcess(
        QStringLiteral(DREVAN_CLI_PATH),
        QStringList{"calls", "--master", m_dir.filePath(master), "--today", "2024-03-10"} + args, 300000);
    return {p.code, QString::fromUtf8(p.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(p.err)};
}

void TestCliExport::exportsHoldThePrintedList() {
    const QString xls = m_dir.filePath(QStringLiteral("out/lista ő.xls"));
    const QString doc = m_dir.filePath(QStringLiteral("out/lista ő.doc"));
    const QString xlsx = m_dir.filePath(QStringLiteral("out/lista ő.xlsx"));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("out"))));
    const Run r = run(QStringLiteral("small"), {"--line", "2", "--xls", xls, "--doc", doc, "--xlsx", xlsx});
    QCOMPARE(r.rc, 0);
    QCOMPARE(r.out.size(), 9); // the header and the 8 calls on line 2

    std::vector<QStringList> printed;
    std::vector<bool> red;
    for (const QString& line : r.out) {
        QStringList cells = line.split(QLatin1Char('\t'));
        red.push_back(cells.size() == 10); // the command marks calls without a recording
        // Only the first nine cells are compared; a tenth cell is only the mark.
        printed.push_back(cells.mid(0, 9));
    }
    QVERIFY(std::count(red.begin(), red.end(), true) > 0);
    for (const QString& kind : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
        const QJsonObject got = readBack(kind, {kind == QLatin1String("xls") ? xls : xlsx});
        QVERIFY(!got.isEmpty());
        QCOMPARE(strings(got[QStringLiteral("sheets")]), QStringList{QStringLiteral("Drevan Híváslista")});
        // The read-back names the hidden recording column by its zero-based index 8.
        QCOMPARE(got[QStringLiteral("hidden")].toArray(), QJsonArray{8});
        const QJsonArray rows = got[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), qsizetype(printed.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(strings(rows[i]), printed[size_t(i)]);
            QCOMPARE(got[QStringLiteral("red")].toArray()[i].toBool(), red[size_t(i)]);
        }
    }
    // The command packs its workbook as fast as the client does.
    const std::vector<testsupport::ZipEntry> parts = testsupport::zipEntries(xlsx);
    QVERIFY(!parts.empty());
    for (const testsupport::ZipEntry& e : parts)
        QVERIFY2(testsupport::deflatedAtLevel1(e), qPrintable(e.name));
    QFile f(doc);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // One \row per printed line, the header included.
    QCOMPARE(rtf.count("\\row"), 9);
}

void TestCliExport::tooLongForXls() {
    const QString xls = m_dir.filePath(QStringLiteral("long.xls"));
    const QString doc = m_dir.filePath(QStringLiteral("long.doc"));
    Run r = run(QStringLiteral("big"), {"--xls", xls, "--doc", doc});
    QCOMPARE(r.rc, 1);
    QVERIFY2(r.err.contains(QStringLiteral("--xlsx")), qPrintable(r.err));
    // A refusal leaves no file behind, not even the .doc, which has no row limit.
    QVERIFY(!QFile::exists(xls));
    QVERIFY(!QFile::exists(doc));

    const QString xlsx = m_dir.filePath(QStringLiteral("long.xlsx"));
    r = run(QStringLiteral("big"), {"--xlsx", xlsx});
    QCOMPARE(r.rc, 0);
    const testsupport::ProcessResult p = testsupport::runProcess(
        testsupport::python(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows)"),
         xlsx},
        300000);
    QVERIFY2(p.succeeded(), qPrintable(p.describe()));
    // 65541 is the header row plus the 65540 calls.
    QCOMPARE(p.out.trimmed().toInt(), 65541);
}

void TestCliExport::failedExport() {
    const Run r =
        run(QStringLiteral("small"), {"--doc", m_dir.filePath(QStringLiteral("no/such/folder/x.doc"))});
    QCOMPARE(r.rc, 1);
    // A folder that does not exist makes the export fail with exit code 1 and an error message.
    QVERIFY2(r.err.contains(QStringLiteral("Cannot create file")), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cliexport.moc"
