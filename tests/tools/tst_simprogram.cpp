// The recorder simulator as a program and its configuration: what it refuses to start
// with, the pace of its live traffic, the users file, and the executable's options.
#include "ProtocolClient.h"
#include "RecorderServer.h"
#include "SimUsers.h"

#include "DemoData.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan::sim;

class TestSimProgram : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    QString m_data;

  private Q_SLOTS:
    // The seed and the "today" date are fixed, so the demo data is the same on every run. The
    // users file holds a single user, "admin" with mask 8191, which the executable test logs in
    // with.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("data"));
        drevan::demo::DemoOptions o;
        o.outDir = m_data;
        o.calls = 10;
        o.days = 2;
        o.seed = 3;
        o.today = QDate(2026, 10, 26);
        o.wavMode = drevan::demo::WavMode::Empty;
        drevan::demo::generateDemoData(o);
        QFile users(m_dir.filePath(QStringLiteral("users.txt")));
        QVERIFY(users.open(QIODevice::WriteOnly));
        // The QFile closes when this method returns, which flushes the line before any test reads
        // the file.
        users.write("admin;Kovács Anna;8191\n");
    }

    // Each row describes a configuration that start() must refuse: a master folder that does not
    // exist, a folder name with a character outside the code page, and Windows-style paths whose
    // drive root cannot contain the folder.
    void startRefuses_data() {
        QTest::addColumn<QString>("master");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("driveRoot");
        QTest::newRow("missing master folder") << "missing" << 0 << "/";
        QTest::newRow("folder outside the code page") << QString::fromUtf8("\u4e2d") << 0 << "/";
        QTest::newRow("folder outside the drive root") << "master" << 1 << "/nonexistent-root";
    }
    void startRefuses() {
        QFETCH(QString, master);
        QFETCH(int, style);
        QFETCH(QString, driveRoot);
        QTemporaryDir dir;
        // The folder is created for every row except "missing", so each other row fails for its
        // own stated reason.
        if (master != QLatin1String("missing")) QVERIFY(QDir(dir.path()).mkpath(master));
        SimConfig c;
        c.port = 0;
        c.folders.master = dir.filePath(master);
        c.presenter =
            PathPresenter(style ? PathPresenter::Style::Windows : PathPresenter::Style::Native, driveRoot);
        c.logToStderr = false;
        RecorderServer server(std::move(c));
        QString error;
        QVERIFY(!server.start(&error));
        QVERIFY(!error.isEmpty());
        // A refused start leaves the port at 0.
        QCOMPARE(server.port(), quint16(0));
    }

    // A span gives varied gaps inside it, so that calls come at a human pace; a single
    // number keeps the fixed pace the tests rely on.
    void liveGaps_data() {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("human pace") << 30 << 90;
        QTest::newRow("fixed") << 2 << 2;
    }
    // Draws 200 gaps and requires each to lie within [low, high]. For the 30–90 span, which allows
    // 61 values, at least 21 distinct gaps must appear. The smallest must fall below 40 and the
    // largest above 80. The fixed row can only ever give 2, so it stops after the range check.
    void liveGaps() {
        QFETCH(int, low);
        QFETCH(int, high);
        SimConfig c;
        c.liveIntervalSec = low;
        c.liveIntervalMaxSec = high;
        c.logToStderr = false;
        RecorderServer server(std::move(c));
        QSet<int> seen;
        int least = high, most = low;
        for (int i = 0; i < 200; ++i) {
            const int gap = server.nextLiveGapSec();
            QVERIFY2(gap >= low && gap <= high, qPrintable(QString::number(gap)));
            seen.insert(gap);
            least = std::min(least, gap);
            most = std::max(most, gap);
        }
        if (low == high) return;
        QVERIFY(seen.size() > 20);
        QVERIFY(least < low + 10 && most > high - 10);
    }

    // Valid rows must yield exactly one user. A name holding a semicolon is accepted, so a line
    // with more than three fields can still parse. 4294967296 is 2^32, one more than a 32-bit mask
    // can hold. Duplicate passwords reject the whole file.
    void usersFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("comments and blank lines") << "# x\n\n  \npw;Name;1\r\n" << true;
        QTest::newRow("semicolon in the name") << "pw;Name; Jr.;5\n" << true;
        QTest::newRow("two fields") << "pw;5\n" << false;
        QTest::newRow("mask not a number") << "pw;Name;all\n" << false;
        QTest::newRow("mask beyond 32 bits") << "pw;Name;4294967296\n" << false;
        QTest::newRow("empty password") << ";Name;1\n" << false;
        QTest::newRow("empty name") << "pw; ;1\n" << false;
        QTest::newRow("name is a keyword") << "pw;Access;1\n" << false;
        QTest::newRow("name outside the code page") << "pw;Name \u20ac\u4e2d;1\n" << false;
        QTest::newRow("same password twice") << "pw;A;1\npw;B;2\n" << false;
    }
    // Every invalid text must throw drevan::AppError rather than return a partial user list.
    void usersFile() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        if (valid)
            QCOMPARE(SimUsers::parse(text).all().size(), 1);
        else
            QVERIFY_THROWS_EXCEPTION(drevan::AppError, SimUsers::parse(text));
    }

    // The generated users file must load with at least three users, one of them named "Kavel".
    void generatedUsersFileLoads() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("users.txt"));
        drevan::demo::writeUsersFile(path);
        const SimUsers users = SimUsers::load(path);
        QVERIFY(users.all().size() >= 3);
        const SimUser* service = nullptr;
        for (const SimUser& u : users.all())
            if (u.name == QLatin1String("Kavel")) service = &u;
        QVERIFY(service);
    }

    // The program itself: port 0 picks a free port and says which; --help lists every option.
    void executable() {
        // --help must exit with code 0 and name every option in the list below.
        QProcess help;
        help.start(QStringLiteral(RECORDER_SIM_EXE), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(10000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
        for (const char* opt : {"--data", "--users", "--listen", "--port", "--path-style", "--live", "--log"})
            QVERIFY2(text.contains(QLatin1String(opt)), opt);

        QProcess sim;
        sim.start(QStringLiteral(RECORDER_SIM_EXE),
                  {QStringLiteral("--data"), m_data, QStringLiteral("--users"),
                   m_dir.filePath(QStringLiteral("users.txt")), QStringLiteral("--port"), QStringLiteral("0"),
                   QStringLiteral("--quiet")});
        QVERIFY(sim.waitForStarted());
        // Waits until a line arrives or the process ends, so a failed start ends the wait within
        // 10 seconds.
        QVERIFY(
            QTest::qWaitFor([&] { return sim.canReadLine() || sim.state() == QProcess::NotRunning; }, 10000));
        const QString first = QString::fromLocal8Bit(sim.readLine()).trimmed();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$")).match(first);
        QVERIFY2(m.hasMatch(), qPrintable(first));
        ProtocolClient c(quint16(m.captured(1).toUInt()));
        QVERIFY(c.connected());
        c.command(QStringLiteral("user,admin"));
        // The login is answered with two frames; field 2 of the first frame carries the user's
        // name.
        QTRY_COMPARE(c.frames.size(), 2);
        QCOMPARE(c.frames[0].value(2), QStringLiteral("Kovács Anna"));
        // The server keeps running on its own, so it is killed and reaped before the next runs.
        sim.kill();
        sim.waitForFinished();

        // A data folder that does not exist must end the program with exit code 2.
        QProcess bad;
        bad.start(QStringLiteral(RECORDER_SIM_EXE),
                  {QStringLiteral("--data"), m_dir.filePath(QStringLiteral("missing")),
                   QStringLiteral("--users"), m_dir.filePath(QStringLiteral("users.txt"))});
        QVERIFY(bad.waitForFinished(10000));
        QCOMPARE(bad.exitCode(), 2);

        // Each --live value here must be refused with exit code 2: a reversed span, zero, a span
        // with no upper end, and three parts.
        for (const char* live : {"90-30", "0", "30-", "1-2-3"}) {
            QProcess refused;
            refused.start(QStringLiteral(RECORDER_SIM_EXE),
                          {QStringLiteral("--data"), m_data, QStringLiteral("--users"),
                           m_dir.filePath(QStringLiteral("users.txt")), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--live"), QLatin1String(live)});
            QVERIFY(refused.waitForFinished(10000));
            QVERIFY2(refused.exitCode() == 2, live);
        }
    }
};

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
