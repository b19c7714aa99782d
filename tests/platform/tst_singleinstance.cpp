#include "platform/AppData.h"
#include "platform/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

static bool tryInChild(const QString& name) {
    QProcess p;
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({QStringLiteral("--child"), name});
    p.start();
    p.waitForFinished(10000);
    return p.exitCode() == 0;
}

void TestSingleInstance::sameNameRefused() {
    SingleInstance first(QStringLiteral("drevan-lister"));
    QVERIFY(first.acquire());
    QVERIFY(!tryInChild(QStringLiteral("drevan-lister")));
}

void TestSingleInstance::otherNameRuns() {
    SingleInstance first(QStringLiteral("drevan-lister"));
    QVERIFY(first.acquire());
    QVERIFY(tryInChild(QStringLiteral("drevan-lister-copy")));
}

void TestSingleInstance::lockFreedWhenHolderDies() {
    {
        SingleInstance first(QStringLiteral("drevan-x"));
        QVERIFY(first.acquire());
    }
    QVERIFY(tryInChild(QStringLiteral("drevan-x")));
}

// The child names its lock the way the program does: after the file it was started as.
static bool startInChild(const QString& programPath) {
    QProcess p;
    p.setProgram(programPath);
    p.setArguments({QStringLiteral("--child-as-started")});
    p.start();
    p.waitForFinished(10000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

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
    QVERIFY(!startInChild(binary));
    QVERIFY(!startInChild(sameNameLink));
    QVERIFY(startInChild(link));
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        SingleInstance s(QString::fromLocal8Bit(argv[2]));
        return s.acquire() ? 0 : 1;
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
