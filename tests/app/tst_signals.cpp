// The client ended by the system (logout, shutdown, a terminal closed, Ctrl+C): the close
// steps run as for the close button, and the program ends with code 0.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestSignals : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void terminationRunsTheCloseSteps_data();
    void terminationRunsTheCloseSteps();
};

void TestSignals::terminationRunsTheCloseSteps_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSignals::terminationRunsTheCloseSteps() {
    QFETCH(int, signal);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral(".config"));
    const QString runtime = home.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString settings = config + QStringLiteral("/ZEMKO/drevan-lister.ini");
    const QString userRegistry = home.filePath(QStringLiteral("user-registry.ini"));

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DREVAN_REGISTRY_MACHINE"),
               home.filePath(QStringLiteral("machine-registry.ini")));
    env.insert(QStringLiteral("DREVAN_REGISTRY_USER"), userRegistry);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QStringLiteral(DREVAN_LISTER_PATH), {});
    QVERIFY(client.waitForStarted());
    // The window is up once the start-up has read its settings: the single-instance lock
    // is taken just before; give the first showing a moment after it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime + QStringLiteral("/drevan-lister.lock")), 20000);
    QTest::qWait(1500);
    QCOMPARE(client.state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(settings));

    QCOMPARE(::kill(pid_t(client.processId()), signal), 0);
    QVERIFY(client.waitForFinished(20000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    // The close steps wrote the settings and the export values.
    QVERIFY(QFileInfo::exists(settings));
    QVERIFY(QFileInfo::exists(userRegistry));
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
