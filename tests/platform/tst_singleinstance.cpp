#include "Process.h"
#include "platform/AppData.h"
#include "platform/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

using namespace drevan;

// A child process of this same test binary takes the lock and reports; the parent
// checks what a second holder of the same or another name gets.
class TestSingleInstance : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit()); }
    void sameNameRefused();
    void otherNameRuns();
    void lockFreedWhenHolderDies();
    void linkUnderAnotherNameRunsOnItsOwn();

  private:
    QTemporaryDir m_dir;
};

// Whether a child could take the lock: exit code 0 got it, 1 was refused; a child that
// crashed or hung fails the test, whichever answer it was expected to give.
static testsupport::ProcessResult child(const QStringList& args) {
    return testsupport::runProcess(QCoreApplication::applicationFilePath(), args, 10000);
}
#define TRY_IN_CHILD(name, expected)                                                                         \
    do {                                                                                                     \
        const testsupport::ProcessResult r = child({QStringLiteral("--child"), name});                       \
        QVERIFY2(r.finished && !r.crashed && (r.code == 0 || r.code == 1), qPrintable(r.describe()));        \
        QCOMPARE(r.code == 0, expected);                                                                     \
    } while (false)

void TestSingleInstance::sameNameRefused() {
    SingleInstance first(QStringLiteral("drevan-lister"));
    QVERIFY(first.acquire());
    TRY_IN_CHILD(QStringLiteral("drevan-lister"), false);
}

void TestSingleInstance::otherNameRuns() {
    SingleInstance first(QStringLiteral("drevan-lister"));
    QVERIFY(first.acquire());
    TRY_IN_CHILD(QStringLiteral("drevan-lister-copy"), true);
}

// The holder is killed outright: no destructor runs, yet the next start gets the lock.
void TestSingleInstance::lockFreedWhenHolderDies() {
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hold"), QStringLiteral("drevan-x")});
    QVERIFY(holder.waitForStarted(10000));
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    TRY_IN_CHILD(QStringLiteral("drevan-x"), false);
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
    TRY_IN_CHILD(QStringLiteral("drevan-x"), true);
}

// The child names its lock the way the program does: after the file it was started as.
#define START_IN_CHILD(programPath, expected)                                                                \
    do {                                                                                                     \
        const testsupport::ProcessResult r =                                                                 \
            testsupport::runProcess(programPath, {QStringLiteral("--child-as-started")}, 10000);             \
        QVERIFY2(r.finished && !r.crashed && (r.code == 0 || r.code == 1), qPrintable(r.describe()));        \
        QCOMPARE(r.code == 0, expected);                                                                     \
    } while (false)

void TestSingleInstance::linkUnderAnotherNameRunsOnItsOwn() {
    const QString binary = QCoreApplication::applicationFilePath();
    const QString link = m_dir.filePath(QStringLiteral("drevan-lister-masolat"));
    QVERIFY(QFile::link(binary, link));
    const QString sameNameLink = m_dir.filePath(QStringLiteral("sub/") + QFileInfo(binary).fileName());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(QFile::link(link, sameNameLink)); // a chain of links, under the program's own name

    QCOMPARE(startedProgramPath(link), link);
    QCOMPARE(QFileInfo(startedProgramPath(QStringLiteral("./x/../prog"))).fileName(), QStringLiteral("prog"));
    QCOMPARE(startedProgramPath(QStringLiteral("/opt/a/../b/lister")), QStringLiteral("/opt/b/lister"));

    SingleInstance running(QFileInfo(binary).fileName());
    QVERIFY(running.acquire());
    START_IN_CHILD(binary, false);
    START_IN_CHILD(sameNameLink, false);
    START_IN_CHILD(link, true);
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        SingleInstance s(QString::fromLocal8Bit(argv[2]));
        return s.acquire() ? 0 : 1;
    }
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        // Takes the lock, says so, and holds it until it is killed.
        SingleInstance s(QString::fromLocal8Bit(argv[2]));
        if (!s.acquire()) return 1;
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (argc == 2 && qstrcmp(argv[1], "--child-as-started") == 0) {
        // The same steps as the program's entry.
        setProgramFilePath(startedProgramPath(QString::fromLocal8Bit(argv[0])));
        SingleInstance s(QFileInfo(programFilePath()).fileName());
        return s.acquire() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_singleinstance.moc"
