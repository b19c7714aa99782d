// `drevan-cli profile` takes the password from standard input or a file, so that it never
// stands on a command line every user of the machine can read.
#include "config/Settings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace drevan;

class TestProfileCli : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void passwordNotOnTheCommandLine_data();
    void passwordNotOnTheCommandLine();
};

// A source of "-" means standard input. The saved password is the first line with its LF or CR LF
// removed, and a missing final line break is accepted.
void TestProfileCli::passwordNotOnTheCommandLine_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("standard input") << "-" << QByteArray("titok 1,2\n") << QStringLiteral("titok 1,2");
    QTest::newRow("standard input, no line break") << "-" << QByteArray("titok") << QStringLiteral("titok");
    QTest::newRow("file, CR LF, second line ignored")
        << "file" << QByteArray("jelszó\r\nmore\r\n") << QStringLiteral("jelszó");
}

void TestProfileCli::passwordNotOnTheCommandLine() {
    QFETCH(QString, source);
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("drevan-lister.ini"));
    QString from = source;
    if (source == QLatin1String("file")) {
        from = dir.filePath(QStringLiteral("pw"));
        QFile f(from);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(input);
    }
    QProcess cli;
    // DREVAN_CLI_PATH is supplied at build time. The password source goes in --password-file, so
    // the password itself never appears among the arguments.
    cli.start(QStringLiteral(DREVAN_CLI_PATH), {QStringLiteral("profile"), QStringLiteral("--settings"),
                                                settings, QStringLiteral("--password-file"), from});
    QVERIFY(cli.waitForStarted());
    if (source == QLatin1String("-")) cli.write(input);
    // Closing the write channel gives the CLI end of input, which the row without a line break
    // needs in order to finish reading.
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 0);

    Settings read;
    QCOMPARE(SettingsFile(settings).load(read).value(), IniFile::LoadStatus::Loaded);
    QCOMPARE(read.currentPwd, expected);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(settings).constData(), &st), 0);
    // The settings file holds the password, so no permission bits may be set for group or others.
    QCOMPARE(st.st_mode & 0077, mode_t(0));
}

QTEST_GUILESS_MAIN(TestProfileCli)
#include "tst_profilecli.moc"
