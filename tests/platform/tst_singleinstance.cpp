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

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        SingleInstance s(QString::fromLocal8Bit(argv[2]));
        return s.acquire() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_singleinstance.moc"
