// Error paths of the client's core that must neither lose the user's data nor leave the
// client stuck: a start-up that could not read everything, passwords that cannot be
// sent, logins while the connection-error countdown runs, connect requests after a bad
// port text, "Frissít" while a login answer is awaited, the older client's plain
// stored password, and a record file the off-line road cannot read. RecorderClient runs with a recording fake
// window against a scripted server over loopback.
#include "ClientFixture.h"
#include "FakeView.h"
#include "ScriptedServer.h"

#include "DemoData.h"
#include "SimListing.h"
#include "book/PhoneBook.h"
#include "config/RegistrySettings.h"
#include "config/Settings.h"
#include "credentials/Cipher.h"
#include "platform/Codec.h"
#include "platform/LongSteps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;
using namespace drevan::testing;

namespace {

const QString kPasswordMissing = QStringLiteral("Adjon meg felhasználói jelszót!");
// Long enough never to close by itself within a test: the test closes it.
constexpr int kCountdownByHand = 24 * 3600 * 1000;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int errorsWith(const FakeView& view, const QString& text) {
    int n = 0;
    for (const AppError& e : view.errors)
        n += e.message().contains(text);
    return n;
}

} // namespace

class TestClientErrors : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    DataSet m_data;
    std::unique_ptr<QTemporaryDir> m_run; // one per test: registry stores, book folder

    QString master() const { return m_data.master(); }
    QString slave() const { return m_data.slave(); }
    QByteArray listReply() const { return m_data.listReply(); }
    QByteArray accessFrame(quint32 mask) const { return m_data.accessFrame(mask); }
    QString bookFolder() const { return m_run->filePath(QStringLiteral("book")); }
    QString machineStore() const { return m_run->filePath(QStringLiteral("machine.ini")); }
    QString userStore() const { return m_run->filePath(QStringLiteral("user.ini")); }

    // A settings file as the program writes it.
    void writeSettings(const QString& port, quint32 access, const QString& password = QString(),
                       bool autoLogin = false) {
        Settings s;
        s.hostName = QStringLiteral("127.0.0.1");
        s.port = port;
        s.currentUser = QStringLiteral("Szabó Péter");
        s.currentPwd = password;
        s.userAccess = access;
        s.autoLogin = autoLogin;
        s.stored = m_data.paths();
        s.stored.TBookPath = bookFolder();
        s.stored.deriveRecordPaths();
        QVERIFY(SettingsFile(SettingsFileName()).save(s, s.stored).ok());
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_data = generate(m_dir.filePath(QStringLiteral("data")), 12, 5);
    }

    void init() {
        m_run = std::make_unique<QTemporaryDir>();
        QVERIFY(m_run->isValid());
        QVERIFY(QDir().mkpath(bookFolder()));
        qputenv("DREVAN_REGISTRY_MACHINE", machineStore().toLocal8Bit());
        qputenv("DREVAN_REGISTRY_USER", userStore().toLocal8Bit());
        QFile::remove(SettingsFileName());
    }

    void cleanup() {
        QFileInfo settings(SettingsFileName());
        if (settings.isDir()) QDir(settings.filePath()).removeRecursively();
        QFile::remove(SettingsFileName());
    }

    // Whatever the start-up could not read whole is left as it is by the close: the
    // settings file, the export values and the phone book, byte for byte. A value of the
    // wrong type is reported and does not stop the rest of the start-up.
    void closeWritesOnlyWhatStartRead_data() {
        QTest::addColumn<QByteArray>("machine");      // machine store; empty: none
        QTest::addColumn<QByteArray>("userOverride"); // replaces the written user store
        QTest::addColumn<bool>("settingsUnreadable");
        QTest::addColumn<QString>("reported"); // part of the one error message expected
        const QByteArray installed = "[\\Software\\DrevanMaster]\nSysPath=" + bookFolderMarker() +
                                     "\nProgram=C:\\Drevan\nPathMaster=dword:00000001\nPathSlave=D:\\Slave\n";
        QTest::newRow("installation value of the wrong type")
            << installed << QByteArray() << false << QStringLiteral("'PathMaster'");
        QTest::newRow("export value of the wrong type")
            << QByteArray()
            << QByteArray("[\\Software\\DrevanLister]\ntoDOC=/home/doc\ntoXLS=/home/"
                          "xls\nopDOC=igen\nopXLS=dword:00000001\n")
            << false << QStringLiteral("'opDOC'");
        QTest::newRow("settings file unreadable")
            << QByteArray() << QByteArray() << true << QStringLiteral("Cannot open file");
        // Closed before the first showing read anything (no report expected).
        QTest::newRow("closed before the first showing")
            << QByteArray() << QByteArray() << false << QString();
    }
    void closeWritesOnlyWhatStartRead() {
        QFETCH(QByteArray, machine);
        QFETCH(QByteArray, userOverride);
        QFETCH(bool, settingsUnreadable);
        QFETCH(QString, reported);

        if (!machine.isEmpty())
            writeAll(machineStore(), machine.replace(bookFolderMarker(), bookFolder().toUtf8()));
        writeSettings(QStringLiteral("1033"), kLines1to4List, QStringLiteral("titok"));
        if (settingsUnreadable) {
            QFile::remove(SettingsFileName());
            QVERIFY(QDir().mkpath(SettingsFileName()));
        }
        ExportSettings exports;
        exports.toDOC = QStringLiteral("/srv/doc");
        exports.toXLS = QStringLiteral("/srv/xls");
        exports.opXLS = true;
        QVERIFY(Save_RegData(exports, !machine.isEmpty(), userStore()).ok());
        if (!userOverride.isEmpty()) writeAll(userStore(), userOverride);
        int bookRows = 0;
        {
            book::PhoneBook book;
            QVERIFY(book.insertNumberAtTop(QStringLiteral("06301234567")));
            book.setCell(book::PhoneBook::NameColumn, 1, QStringLiteral("Minta Márta"));
            QVERIFY(book.save(bookFolder()));
            bookRows = book.rowCount();
        }
        const QString bookFile = QDir(bookFolder()).filePath(QStringLiteral("Tbook.bin"));
        const QByteArray settingsBefore = readAll(SettingsFileName());
        const QByteArray userBefore = readAll(userStore());
        const QByteArray bookBefore = readAll(bookFile);
        QVERIFY(!bookBefore.isEmpty());

        Harness h;
        const bool shown = !reported.isEmpty();
        if (shown) {
            h.client.FormShow();
            QCOMPARE(h.view.errors.size(), 1);
            QVERIFY2(h.view.errors.first().message().contains(reported),
                     qPrintable(h.view.errors.first().message()));
            QVERIFY(!h.view.pathRows.isEmpty());
        }
        // The rest of the start-up ran.
        if (shown && !settingsUnreadable) {
            QCOMPARE(h.view.port, QStringLiteral("1033"));
            QCOMPARE(h.client.CurrentUser, QStringLiteral("Szabó Péter"));
            QCOMPARE(h.view.prefillPassword, QStringLiteral("titok"));
            QCOMPARE(h.client.phoneBook().rowCount(), bookRows);
        }
        h.client.FormClose();

        QCOMPARE(h.view.errors.size(), shown ? 1 : 0);
        if (settingsUnreadable)
            QVERIFY(QFileInfo(SettingsFileName()).isDir());
        else
            QCOMPARE(readAll(SettingsFileName()), settingsBefore);
        QCOMPARE(readAll(userStore()), userBefore);
        QCOMPARE(readAll(bookFile), bookBefore);
        QVERIFY(!QFile::exists(bookFile + QStringLiteral(".bak")));
    }

    // A password the 8-bit code page cannot carry, or one holding a line break or NUL,
    // opens no connection: the missing-password notice, the login buttons stay usable,
    // and a later good login goes through.
    void unsendablePasswordOpensNoConnection_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("automatic"); // the automatic login's road: message 1031 itself
        for (bool automatic : {false, true}) {
            const char* road = automatic ? "automatic login" : "login dialog";
            QTest::addRow("%s, outside the code page", road) << QStringLiteral("jelszó✓") << automatic;
            QTest::addRow("%s, Chinese", road) << QStringLiteral("密码") << automatic;
            QTest::addRow("%s, line feed", road) << QStringLiteral("a\nb") << automatic;
            QTest::addRow("%s, carriage return", road) << QStringLiteral("a\rb") << automatic;
            QTest::addRow("%s, NUL", road) << QString(QStringLiteral("ab")).insert(1, QChar(0)) << automatic;
        }
        QTest::newRow("automatic login, empty") << QString() << true;
    }
    void unsendablePasswordOpensNoConnection() {
        QFETCH(QString, password);
        QFETCH(bool, automatic);
        ScriptedServer srv;
        srv.onLine = [&](const QByteArray& line) {
            if (line.startsWith("user,"))
                srv.send(accessFrame(kAll));
            else if (line == "getlist")
                srv.send(listReply());
        };
        writeSettings(QString::number(srv.port()), kAll);
        Harness h;
        h.client.FormShow();
        if (automatic) {
            h.client.CurrentPwd = password;
            h.client.AutoLogin = true;
            h.client.postConnectServer();
        } else {
            h.client.login(password, false);
        }
        drainPosted();
        QCOMPARE(srv.connections, 0);
        QVERIFY(h.client.connection().isIdle());
        QVERIFY(!h.client.UserConnected);
        QVERIFY(h.view.loginButtons);
        QCOMPARE(errorsWith(h.view, kPasswordMissing), 1);
        QCOMPARE(h.view.connectionErrors, 0);
        if (!automatic) QVERIFY(h.client.CurrentPwd.isEmpty()); // never kept

        h.client.login(QStringLiteral("pw"), false);
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        // A connection or a password sent late by the refused attempt would have reached
        // the server before the good login's list was built.
        QCOMPARE(srv.connections, 1);
        QCOMPARE(srv.received, (QList<QByteArray>{"user,pw", "getlist"}));
        QCOMPARE(h.view.title(), kTitle + QStringLiteral(" - OnLine"));
    }

    // The connection-error dialog's countdown runs out while a later login is under way:
    // the stored mask is not put into effect, nothing is searched off-line, and "getlist"
    // goes out only after the server has answered the login.
    void loginDuringCountdown_data() {
        QTest::addColumn<int>("closesWhen");
        QTest::newRow("login requested, not yet connecting") << 0;
        QTest::newRow("login sent, answer awaited") << 1;
        QTest::newRow("login answered, list shown") << 2;
        QTest::newRow("countdown closed just before the login") << 3;
    }
    void loginDuringCountdown() {
        QFETCH(int, closesWhen);
        ScriptedServer srv;
        bool answered = false;
        bool earlyGetlist = false;
        srv.onLine = [&](const QByteArray& line) {
            if (line == "getlist") {
                earlyGetlist |= !answered;
                srv.send(listReply());
            }
        };
        writeSettings(QString::number(closedPort()), kLines1to4List);
        Harness h;
        h.view.errorDialogMs = kCountdownByHand;
        h.client.FormShow();
        h.client.login(QStringLiteral("pw"), false);
        QTRY_COMPARE_WITH_TIMEOUT(h.view.connectionErrors, 1, kWait);
        drainPosted();
        int shownBefore = int(h.view.accessShown.size());

        h.view.port = QString::number(srv.port());
        if (closesWhen == 3) {
            h.client.ErrorDialogDialogClose(); // shows the stored mask: the login has not started
            shownBefore = int(h.view.accessShown.size());
        }
        h.client.login(QStringLiteral("pw"), false);
        if (closesWhen == 0) h.client.ErrorDialogDialogClose();
        QTRY_COMPARE_WITH_TIMEOUT(srv.count("user,pw"), 1, kWait);
        if (closesWhen == 1) {
            h.client.ErrorDialogDialogClose();
            drainPosted();
            QVERIFY(srv.barrier([&](const QByteArray& l) { h.client.connection().write(l); }, kWait));
            QCOMPARE(srv.count("getlist"), 0);
            QVERIFY(!h.view.title().endsWith(QStringLiteral("Line")));
        }
        answered = true;
        srv.send(accessFrame(kAll));
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        if (closesWhen == 2) h.client.ErrorDialogDialogClose();
        drainPosted();
        QVERIFY(srv.barrier([&](const QByteArray& l) { h.client.connection().write(l); }, kWait));
        drainPosted();

        QVERIFY(!earlyGetlist);
        QCOMPARE(srv.count("getlist"), 1);
        QCOMPARE(h.listsBuilt, 1); // the server's list only: no off-line search
        QCOMPARE(h.client.callList().listedCount(), m_data.summary.calls);
        QCOMPARE(h.client.UserAccess, kAll);
        QVERIFY(h.client.UserConnected);
        QVERIFY(!h.client.OffLineMode);
        QCOMPARE(h.view.title(), kTitle + QStringLiteral(" - OnLine"));
        // The stored mask was never shown again once the second login had started.
        QVERIFY(!h.view.accessShown.mid(shownBefore).contains(kLines1to4List));
        QCOMPARE(h.view.accessShown.last(), kAll);
        QVERIFY(h.view.errors.isEmpty());
    }

    // A connect request while an earlier one with a port text that names no port is
    // still failing: no crash, and the earlier failure does not end the new attempt.
    void connectAgainAfterBadPort_data() {
        QTest::addColumn<bool>("secondGood");
        QTest::newRow("bad port twice") << false;
        QTest::newRow("bad port, then the server's") << true;
    }
    void connectAgainAfterBadPort() {
        QFETCH(bool, secondGood);
        ScriptedServer srv;
        srv.onLine = [&](const QByteArray& line) {
            if (line.startsWith("user,"))
                srv.send(accessFrame(kAll));
            else if (line == "getlist")
                srv.send(listReply());
        };
        writeSettings(QStringLiteral("nincs-ilyen-szolgaltatas"), kAll);
        Harness h;
        h.view.errorDialogMs = kCountdownByHand;
        h.client.FormShow();
        h.client.CurrentPwd = QStringLiteral("pw");
        h.client.ConnectServer();
        if (secondGood) h.view.port = QString::number(srv.port());
        h.client.ConnectServer();
        if (secondGood) {
            QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
            QCOMPARE(srv.count("user,pw"), 1);
            QVERIFY(h.client.UserConnected);
            QCOMPARE(h.view.connectionErrors, 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(h.view.connectionErrors, 1, kWait);
            drainPosted();
            QCOMPARE(h.view.connectionErrors, 1);
            QVERIFY(h.client.connection().isIdle());
        }
        QVERIFY(h.view.errors.isEmpty());
    }

    // "Frissít" does nothing while a connection has been asked for or its login answer is
    // awaited; afterwards the login dialog's button works again.
    void reloadWhileLoginUnanswered_data() {
        QTest::addColumn<bool>("sent"); // false: the connect request is still queued
        QTest::newRow("connection requested") << false;
        QTest::newRow("login answer awaited") << true;
    }
    void reloadWhileLoginUnanswered() {
        QFETCH(bool, sent);
        ScriptedServer srv; // never answers on its own
        writeSettings(QString::number(srv.port()), kAll);
        Harness h;
        h.client.FormShow();
        h.client.login(QStringLiteral("pw"), false);
        if (sent) QTRY_COMPARE_WITH_TIMEOUT(srv.count("user,pw"), 1, kWait);
        h.client.Button_ReloadClick();
        drainPosted();
        QTRY_COMPARE_WITH_TIMEOUT(srv.count("user,pw"), 1, kWait);
        h.client.Button_ReloadClick();
        drainPosted();
        QVERIFY(srv.barrier([&](const QByteArray& l) { h.client.connection().write(l); }, kWait));
        QCOMPARE(h.view.loginDialogs, 0);
        QCOMPARE(srv.count("getlist"), 0);
        QCOMPARE(h.view.connectionErrors, 0);
        QCOMPARE(h.listsBuilt, 0);

        // Rejected: the next login from the dialog goes through.
        srv.send(sim::frame({QStringLiteral("exit")}));
        QTRY_VERIFY_WITH_TIMEOUT(!h.client.UserConnected && h.view.loginButtons, kWait);
        drainPosted();
        srv.onLine = [&](const QByteArray& line) {
            if (line.startsWith("user,"))
                srv.send(accessFrame(kAll));
            else if (line == "getlist")
                srv.send(listReply());
        };
        h.client.login(QStringLiteral("pw"), false);
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        // Everything the server ever got, in order: a request the reloads sent late, however
        // late, would stand in this list.
        QCOMPARE(srv.received, (QList<QByteArray>{"user,pw", "user,pw", "getlist"}));
        QCOMPARE(h.listsBuilt, 1);
        QVERIFY(h.view.errors.isEmpty());
    }

    // The older client stored the last password in the clear. One that can be sent is
    // pre-filled, sent as it stands by the automatic login, and enciphered at close.
    void olderClientsPlainPasswordLogsIn_data() {
        QTest::addColumn<QByteArray>("lastUser"); // as in the file, code page 1250
        QTest::addColumn<QString>("password");
        QTest::newRow("looks like Base64") << QByteArray("jelszo12") << QStringLiteral("jelszo12");
        QTest::newRow("accented, blank") << QByteArray("j\xf3 jelsz\xf3") << QStringLiteral("jó jelszó");
    }
    void olderClientsPlainPasswordLogsIn() {
        QFETCH(QByteArray, lastUser);
        QFETCH(QString, password);
        ScriptedServer srv;
        srv.onLine = [&](const QByteArray& line) {
            if (line.startsWith("user,"))
                srv.send(accessFrame(kAll));
            else if (line == "getlist")
                srv.send(listReply());
        };
        writeAll(SettingsFileName(),
                 "[Data]\r\nHostName=127.0.0.1\r\nPort=" + QByteArray::number(srv.port()) +
                     "\r\n\r\n[User]\r\nLastUser=" + lastUser + "\r\nName=Anna\r\nAuto=1\r\n\r\n");
        Harness h;
        h.client.FormShow();
        QCOMPARE(h.view.prefillPassword, password);
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        QCOMPARE(srv.received.first(), "user," + codec::toAnsi(password));
        h.client.FormClose();
        QVERIFY(h.view.errors.isEmpty());
        IniFile ini;
        QCOMPARE(ini.load(SettingsFileName()).value(), IniFile::LoadStatus::Loaded);
        QCOMPARE(ini.readString(QStringLiteral("User"), QStringLiteral("LastUser")),
                 credentials::EncipherText(cipherPassPhrase(), password));
    }

    // The off-line road reads the recorder's folders itself: a folder it cannot list is
    // told and skipped; a record file it cannot read stops the search and is reported
    // after what the steps before it had to say, with the kind of an unopenable file.
    // The list stays as it was.
    void offlineRoadReportsAnUnreadableRecordFile() {
        const QString unit = m_run->filePath(QStringLiteral("unit"));
        QVERIFY(QDir().mkpath(unit + QStringLiteral("/Incall")));
        writeAll(unit + QStringLiteral("/Incall/1.dat"), "s\r\ne\r\n");
        writeAll(unit + QStringLiteral("/Incall/2.dat"), "s\r\ne\r\n");
        // Outcall leads to itself: listing it fails with the system's reason.
        QVERIFY(QFile::link(unit + QStringLiteral("/Outcall2"), unit + QStringLiteral("/Outcall")));
        QVERIFY(QFile::link(unit + QStringLiteral("/Outcall"), unit + QStringLiteral("/Outcall2")));
        Harness h;
        h.client.paths.stored.PathMaster = unit;
        h.client.paths.stored.deriveRecordPaths();
        // Listed, then gone before it is read.
        h.client.gate().pauseHook = [&](StepKind kind, int pause) {
            if (kind == StepKind::LocalSearch && pause == 0)
                QFile::remove(unit + QStringLiteral("/Incall/2.dat"));
        };
        h.client.LocalSearch();
        drainPosted();
        QCOMPARE(h.view.errors.size(), 2);
        QCOMPARE(h.view.errors[0].kind(), AppError::Kind::FileOpen);
        QVERIFY2(h.view.errors[0].message().startsWith(QStringLiteral("Cannot open folder \"")) &&
                     h.view.errors[0].message().contains(QStringLiteral("\\Outcall\\")),
                 qPrintable(h.view.errors[0].message()));
        QCOMPARE(h.view.errors[1].kind(), AppError::Kind::FileOpen);
        QCOMPARE(h.view.errors[1].kindName(), QStringLiteral("EFOpenError"));
        QVERIFY2(h.view.errors[1].message().startsWith(QStringLiteral("Cannot open file \"")) &&
                     h.view.errors[1].message().contains(QStringLiteral("\\Incall\\2.dat\"")),
                 qPrintable(h.view.errors[1].message()));
        QCOMPARE(h.listsBuilt, 0);
        QCOMPARE(h.client.callList().model()->rowCount(), 0);
    }

  private:
    static QByteArray bookFolderMarker() { return QByteArrayLiteral("@BOOK@"); }
};

QTEST_GUILESS_MAIN(TestClientErrors)
#include "tst_client_errors.moc"
