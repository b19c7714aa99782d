// A save onto a full disk says so, in the system's words, and leaves nothing half
// written. The disk is a small file system of its own (tmpfs in a private mount
// namespace, filled before the save), so the test needs no real disk to fill and runs
// alike as root and as an ordinary user.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

class TestFullDisk : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void saveSaysTheDiskIsFull_data();
    void saveSaysTheDiskIsFull();
};

void TestFullDisk::saveSaysTheDiskIsFull_data() {
    QTest::addColumn<QStringList>("args"); // "@" stands for the full file system
    QTest::addColumn<bool>("asUser");
    const QStringList settings{"profile", "--settings", "@/drevan-lister.ini", "--host", "recorder"};
    const QStringList doc{"calls", "--master", "@/rec", "--doc", "@/list.doc"};
    const QStringList xls{"calls", "--master", "@/rec", "--xls", "@/list.xls"};
    QTest::newRow("settings, as root") << settings << false;
    QTest::newRow("settings, as a user") << settings << true;
    QTest::newRow("export .doc, as root") << doc << false;
    QTest::newRow("export .xls, as a user") << xls << true;
}

void TestFullDisk::saveSaysTheDiskIsFull() {
    QFETCH(QStringList, args);
    QFETCH(bool, asUser);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    args.replaceInStrings(QStringLiteral("@"), dir.path());

    // Mounts a 256 KiB file system over the folder, puts a record file there, fills the
    // rest, then runs the command.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=256k,mode=1777 drevan-full \"$1\" || exit 97\n"
        "mkdir -p \"$1/rec/Incall\"\n"
        "printf '1,0,0,09:00:00,T: 0611111,0\\r\\n2,3,11,0,call01\\r\\n' >\"$1/rec/Incall/0310.dat\"\n"
        "head -c 2M /dev/zero >\"$1/filler\" 2>/dev/null\n"
        "shift\n"
        "exec \"$@\"\n");
    QStringList command = QStringList{QStringLiteral(DREVAN_CLI_PATH)} + args;
    QStringList unshare;
    if (::geteuid() == 0) {
        unshare = {QStringLiteral("--mount")};
        // The user the program runs as on a desktop: no privilege over the file system.
        if (asUser)
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                  QStringLiteral("--")} +
                      command;
    } else {
        // An ordinary user gets the mount in a user namespace of its own.
        unshare = {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
    }
    QProcess p;
    p.start(QStringLiteral("unshare"), unshare +
                                           QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                       QStringLiteral("sh"), dir.path()} +
                                           command);
    QVERIFY2(p.waitForFinished(30000), "the save did not end");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(p.exitCode() != 97,
             qPrintable(QStringLiteral("no file system of its own could be mounted: ") + err));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("the disk is full")), qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("Unknown error")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
