/*
 * Tests SettingsFile, which loads Settings from an ini file and saves them together with a chosen
 * folder set. Also tests the helpers for the cipher pass phrase and the settings file name. Each
 * test works in a fresh QTemporaryDir and follows a save-then-load or load-then-save path,
 * checking the exact bytes where the layout matters. The last password is kept enciphered under
 * [User] LastUser with cipherPassPhrase, so the tests rely on init() clearing
 * DREVAN_CIPHER_PASSPHRASE. Bad values load as defaults; a file that cannot be opened makes load
 * fail, and save then leaves it alone.
 */
#include "config/Settings.h"
#include "credentials/Cipher.h"
#include "platform/AppData.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;

namespace {
// A save that wrote the file (neither failed nor left the file alone).
bool written(const Result<SettingsFile::Saved>& saved) {
    return saved.ok() && saved.value() == SettingsFile::Saved::Written;
}
} // namespace

namespace {

using test::readAll;
using test::writeAll;

// Reads the raw text under the key, without deciphering. A file that cannot be loaded gives a
// marker that matches no real value, so a comparison fails instead of passing on an empty string.
QString storedValue(const QString& path, const QString& section, const QString& key) {
    IniFile ini;
    if (!ini.load(path)) return QStringLiteral("<unreadable>");
    return ini.readString(section, key);
}

// TBookPath is set to the Sys folder, the same as SystemDir.
FPathList folders(const QString& prefix) {
    FPathList p;
    p.ProgPath = prefix + QStringLiteral("\\Prog");
    p.SystemDir = prefix + QStringLiteral("\\Sys");
    p.PathMaster = prefix + QStringLiteral("\\Master");
    p.PathSlave = prefix + QStringLiteral("\\Slave");
    p.TBookPath = prefix + QStringLiteral("\\Sys");
    p.LostCalls = prefix + QStringLiteral("\\Lost");
    return p;
}

// The exact bytes saved from default Settings: CR LF line ends, no byte-order mark, and sections
// Data, Path and User in that order, each followed by a blank line, with Access and Auto written
// as 0.
const QByteArray kFreshFile("[Data]\r\nHostName=localhost\r\nPort=telnet\r\n\r\n"
                            "[Path]\r\nPgmP=\r\nSysP=\r\nMstP=\r\nSlvP=\r\nBook=\r\nLost=\r\n\r\n"
                            "[User]\r\nLastUser=\r\nName=\r\nAccess=0\r\nAuto=0\r\n\r\n");

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Runs before each test. passPhraseSetting sets the variable, and a failed check there skips
    // the unset at its end, so clearing it here keeps a stale pass phrase out of later tests.
    void init() { qunsetenv("DREVAN_CIPHER_PASSPHRASE"); }
    void freshStartAndFirstClose();
    void closeThenNextStart_data();
    void closeThenNextStart();
    void rewriteKeepsUnknownKeysDropsComments();
    void damagedValuesTakeDefaults();
    void olderClientsPlainPassword_data();
    void olderClientsPlainPassword();
    void unreadableFileIsReportedAndLeftAlone();
    void uncreatableFileFails();
    void passPhraseSetting_data();
    void passPhraseSetting();
    void settingsFileName();
    void extensionRule_data();
    void extensionRule();
};

void TestSettings::freshStartAndFirstClose() {
    QTemporaryDir dir;
    SettingsFile file(dir.filePath(QStringLiteral("drevan-lister.ini")));
    Settings s;
    s.hostName = QStringLiteral("changed");
    // load on a missing file reports Missing and still resets the fields to defaults, which is why
    // the hostName set above is gone.
    QCOMPARE(file.load(s).value(), IniFile::LoadStatus::Missing);
    QCOMPARE(s.hostName, QStringLiteral("localhost"));
    QCOMPARE(s.port, QStringLiteral("telnet"));
    QVERIFY(s.currentUser.isEmpty() && s.currentPwd.isEmpty());
    QCOMPARE(s.userAccess, 0u);
    QVERIFY(!s.autoLogin);
    QCOMPARE(s.stored, FPathList{});
    QVERIFY(written(file.save(s, s.stored)));
    QCOMPARE(readAll(file.fileName()), kFreshFile);
    // The file holds the password, so it must not be readable by group or others.
    QCOMPARE(QFileInfo(file.fileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

void TestSettings::closeThenNextStart_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<quint32>("access");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("passwordKept"); // false: a password that could not be sent
    // Access is written as a signed 32-bit number, so 0x80001003 becomes negative and 0xFFFFFFFF
    // is written as -1. A UTF-8 byte-order mark is written only when the user name does not fit
    // the code page. A password that does not fit, or that holds a line break, is dropped instead.
    QTest::newRow("accented user") << QStringLiteral("Kovács Ödön") << QStringLiteral("jelszó") << 0x1FFFu
                                   << false << true;
    QTest::newRow("top bit of mask") << QStringLiteral("Tűrő Béla") << QStringLiteral("x") << 0x80001003u
                                     << false << true;
    QTest::newRow("name outside the code page")
        << QStringLiteral("Łukasz 日本") << QStringLiteral("p,w d") << 0xFFFFFFFFu << true << true;
    QTest::newRow("password outside the code page: not stored")
        << QStringLiteral("Admin") << QStringLiteral("密码") << 0x100u << false << false;
    QTest::newRow("password with a line break: not stored")
        << QStringLiteral("Admin") << QStringLiteral("a\r\nb") << 0x100u << false << false;
    QTest::newRow("no password") << QStringLiteral("Anna") << QString() << 0u << false << true;
}

void TestSettings::closeThenNextStart() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(quint32, access);
    QFETCH(bool, utf8);
    QFETCH(bool, passwordKept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));

    Settings s;
    s.hostName = QStringLiteral("recorder.local");
    s.port = QStringLiteral("2323");
    s.currentUser = user;
    s.currentPwd = password;
    s.userAccess = access;
    s.autoLogin = true;
    const FPathList server = folders(QStringLiteral("\\\\SRV\\C\\Drevan"));
    // The folder set passed to save, not s.stored, is what goes to [Path].
    QVERIFY(written(SettingsFile(path).save(s, server)));

    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), utf8);
    // [User] is the last section, so the file ends with its Auto line and a blank line.
    QVERIFY(bytes.endsWith("Auto=1\r\n\r\n"));
    QVERIFY(bytes.contains(QByteArray(QByteArray("Access=") + QByteArray::number(qint32(access)) + "\r\n")));
    const QString stored = storedValue(path, QStringLiteral("User"), QStringLiteral("LastUser"));
    // The stored password must be strict Base64 text, an empty value included, and must differ
    // from the clear password.
    QVERIFY(credentials::isStrictBase64(stored));
    if (!password.isEmpty()) QVERIFY(stored != password);
    QCOMPARE(stored.isEmpty(), !passwordKept || password.isEmpty());

    Settings next;
    SettingsFile file(path);
    QCOMPARE(file.load(next).value(), IniFile::LoadStatus::Loaded);
    QCOMPARE(next.hostName, s.hostName);
    QCOMPARE(next.port, s.port);
    QCOMPARE(next.currentUser, user);
    QCOMPARE(next.currentPwd, passwordKept ? password : QString());
    QCOMPARE(next.userAccess, access);
    QCOMPARE(next.autoLogin, true);
    // Loading adds record paths derived from PathMaster and PathSlave, so the expected set must be
    // derived too; the UNC master gives the path checked below.
    FPathList expected = server;
    expected.deriveRecordPaths();
    QCOMPARE(next.stored, expected);
    QCOMPARE(next.stored.RecordPath_M, QStringLiteral("\\\\SRV\\C\\Drevan\\Master\\Voicelogs\\"));
}

void TestSettings::rewriteKeepsUnknownKeysDropsComments() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));
    // Section and key names match regardless of case. On save, comments are dropped and the
    // unknown section and key stay where they were. A known key is rewritten in place with its
    // standard name (name becomes Name), absent keys are appended to their section, and the
    // missing [Path] section is added at the end. Existing section names keep their case.
    writeAll(path, "; kept by hand\r\n[Other]\r\nKey=v\r\n[user]\r\nname=Old\r\nTheme=dark\r\n;gone\r\n"
                   "[DATA]\r\nhostname=h\r\n");
    Settings s;
    SettingsFile file(path);
    QCOMPARE(file.load(s).value(), IniFile::LoadStatus::Loaded);
    QCOMPARE(s.currentUser, QStringLiteral("Old"));
    QCOMPARE(s.hostName, QStringLiteral("h"));
    s.currentUser = QStringLiteral("New");
    QVERIFY(written(file.save(s, s.stored)));
    QCOMPARE(readAll(path),
             QByteArray("[Other]\r\nKey=v\r\n\r\n"
                        "[user]\r\nName=New\r\nTheme=dark\r\nLastUser=\r\nAccess=0\r\nAuto=0\r\n\r\n"
                        "[DATA]\r\nHostName=h\r\nPort=telnet\r\n\r\n"
                        "[Path]\r\nPgmP=\r\nSysP=\r\nMstP=\r\nSlvP=\r\nBook=\r\nLost=\r\n\r\n"));
}

void TestSettings::damagedValuesTakeDefaults() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));
    QByteArray junk;
    // All 256 byte values, NUL, CR and LF included, go before and between the sections; such lines
    // must be skipped without stopping the read.
    for (int i = 0; i < 256; ++i)
        junk.append(char(i));
    writeAll(path, junk +
                       "\r\n[User]\r\nAccess=lots\r\nAuto=maybe\r\nLastUser=not base64!\r\nName=\xC9va\r\n" +
                       junk + "\r\n[Path]\r\nMstP=D:\\Rec\r\n");
    Settings s;
    QCOMPARE(SettingsFile(path).load(s).value(), IniFile::LoadStatus::Loaded);
    // Access and Auto values that are not numbers fall back to 0 and false.
    QCOMPARE(s.userAccess, 0u);
    QVERIFY(!s.autoLogin);
    // Not Base64: the older client's plain password, which can be sent as it stands.
    QCOMPARE(s.currentPwd, QStringLiteral("not base64!"));
    QCOMPARE(s.currentUser, QStringLiteral("Éva"));
    QCOMPARE(s.hostName, QStringLiteral("localhost"));
    // Only MstP is given, so RecordPath_M is derived from it, while PathSlave and with it
    // RecordPath_S stay empty.
    QCOMPARE(s.stored.RecordPath_M, QStringLiteral("D:\\Rec\\Voicelogs\\"));
    QVERIFY(s.stored.RecordPath_S.isEmpty());
}

// The older client wrote the last password in the clear; it is read as it stands when it
// can be sent, and the next save enciphers it. One that cannot be sent is dropped.
void TestSettings::olderClientsPlainPassword_data() {
    QTest::addColumn<QByteArray>("lastUser"); // as written in the file, code page 1250
    QTest::addColumn<QString>("password");
    // A value made only of Base64 characters is still read back as the clear password it is. The
    // enciphered row is deciphered with the default pass phrase, which init() leaves in effect.
    QTest::newRow("looks like Base64") << QByteArray("jelszo12") << QStringLiteral("jelszo12");
    QTest::newRow("accented") << QByteArray("j\xf3 jelsz\xf3") << QStringLiteral("jó jelszó");
    QTest::newRow("enciphered") << QByteArray("u0nrJVxcwMGERbOM") << QStringLiteral("jelszó");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestSettings::olderClientsPlainPassword() {
    QFETCH(QByteArray, lastUser);
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));
    writeAll(path, "[User]\r\nLastUser=" + lastUser + "\r\nName=Anna\r\n");
    SettingsFile file(path);
    Settings s;
    QCOMPARE(file.load(s).value(), IniFile::LoadStatus::Loaded);
    QCOMPARE(s.currentPwd, password);
    QVERIFY(written(file.save(s, s.stored)));
    const QString stored = storedValue(path, QStringLiteral("User"), QStringLiteral("LastUser"));
    // The saved text must equal a fresh EncipherText of the same password and pass phrase, so
    // enciphering gives the same output each time for the same input.
    QCOMPARE(stored,
             password.isEmpty() ? QString() : credentials::EncipherText(cipherPassPhrase(), password));
    Settings back;
    QCOMPARE(file.load(back).value(), IniFile::LoadStatus::Loaded);
    QCOMPARE(back.currentPwd, password);
}

void TestSettings::unreadableFileIsReportedAndLeftAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));
    // A folder at the settings path can be neither opened nor replaced.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("drevan-lister.ini")));
    SettingsFile file(path);
    Settings s;
    const auto read = file.load(s);
    QVERIFY(!read);
    QCOMPARE(read.failure().kind, AppError::Kind::FileOpen);
    QVERIFY(read.error().startsWith(QStringLiteral("Cannot open file \"")));
    QVERIFY(read.error().contains(QStringLiteral("drevan-lister.ini")));
    // A failed load still leaves the defaults in place.
    QCOMPARE(s.hostName, QStringLiteral("localhost"));
    const auto saved = file.save(s, s.stored);
    QVERIFY(saved.ok());
    // Saving a file that could not be read reports LeftAlone as success and does not touch it.
    QCOMPARE(saved.value(), SettingsFile::Saved::LeftAlone);
    QVERIFY(QFileInfo(path).isDir());
}

void TestSettings::uncreatableFileFails() {
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("plainfile")), "x");
    // The parent is a plain file, so the settings file cannot exist: load treats it as Missing,
    // while save fails with FileCreate and names the path.
    SettingsFile file(dir.filePath(QStringLiteral("plainfile/drevan-lister.ini")));
    Settings s;
    QCOMPARE(file.load(s).value(), IniFile::LoadStatus::Missing);
    const auto saved = file.save(s, s.stored);
    QVERIFY(!saved);
    QCOMPARE(saved.failure().kind, AppError::Kind::FileCreate);
    QVERIFY2(saved.error().contains(QStringLiteral("plainfile")), qPrintable(saved.error()));
}

void TestSettings::passPhraseSetting_data() {
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<QByteArray>("fileKey");
    QTest::addColumn<QString>("expected");
    // Precedence runs from the environment variable, to PassPhrase under [User] in the settings
    // file, to the built-in default.
    QTest::newRow("default") << QByteArray() << QByteArray() << QStringLiteral("Rivo583TanPelQuimbert");
    QTest::newRow("settings file") << QByteArray() << QByteArray("Saját kulcs")
                                   << QStringLiteral("Saját kulcs");
    QTest::newRow("environment first")
        << QByteArray("env key") << QByteArray("file key") << QStringLiteral("env key");
}

void TestSettings::passPhraseSetting() {
    QFETCH(QByteArray, env);
    QFETCH(QByteArray, fileKey);
    QFETCH(QString, expected);
    if (!env.isEmpty()) qputenv("DREVAN_CIPHER_PASSPHRASE", env);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevan-lister.ini"));
    if (!fileKey.isEmpty()) {
        IniFile ini;
        // The key is written by hand through IniFile before SettingsFile loads the file.
        ini.writeString(QStringLiteral("User"), QStringLiteral("PassPhrase"), QString::fromUtf8(fileKey));
        QVERIFY(ini.save(path));
    }
    SettingsFile file(path);
    Settings s;
    QVERIFY(file.load(s));
    s.currentPwd = QStringLiteral("titok");
    QVERIFY(written(file.save(s, s.stored)));

    IniFile written;
    QCOMPARE(written.load(path).value(), IniFile::LoadStatus::Loaded);
    // cipherPassPhrase applied to the loaded file must pick the same phrase the save used, and
    // that phrase must decipher LastUser.
    QCOMPARE(cipherPassPhrase(&written), expected);
    QCOMPARE(credentials::DecipherText(
                 expected, written.readString(QStringLiteral("User"), QStringLiteral("LastUser"))),
             QStringLiteral("titok"));
    // The program never adds the key; one put there by hand stays.
    QCOMPARE(written.hasKey(QStringLiteral("User"), QStringLiteral("PassPhrase")), !fileKey.isEmpty());
    if (fileKey.isEmpty())
        QCOMPARE(written.keys(QStringLiteral("User")), (QStringList{"LastUser", "Name", "Access", "Auto"}));
    Settings back;
    QVERIFY(file.load(back));
    QCOMPARE(back.currentPwd, QStringLiteral("titok"));
    qunsetenv("DREVAN_CIPHER_PASSPHRASE");
}

void TestSettings::settingsFileName() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!config.isEmpty(), "needs the private XDG_CONFIG_HOME that ctest sets");
    // The settings file takes the program's base name with .ini, inside a subfolder of the
    // configuration folder, and SettingsFileName creates that subfolder.
    setProgramFilePath(QStringLiteral("/opt/zemko/bin/Lister2.exe"));
    QCOMPARE(SettingsFileName(), QDir(config).filePath(QStringLiteral("ZEMKO/Lister2.ini")));
    QVERIFY(QFileInfo(QDir(config).filePath(QStringLiteral("ZEMKO"))).isDir());

    // Without an application-data folder the file lies beside the program.
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("plainfile")), "x");
    // Pointing XDG_CONFIG_HOME at a plain file makes the folder impossible to create, which forces
    // the fallback. The variable is restored before any check can end the test early.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("plainfile")).toLocal8Bit());
    const QString beside = SettingsFileName();
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QCOMPARE(beside, QStringLiteral("/opt/zemko/bin/Lister2.ini"));
    // The program path is cleared so that later tests do not see it.
    setProgramFilePath(QString());
}

// Only the last dot of the file-name part is replaced. Dots in folder names, with either kind of
// slash, are ignored, and a name without a dot gets .ini appended.
void TestSettings::extensionRule_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("ini");
    QTest::newRow("no extension") << "/usr/bin/drevan-lister"
                                  << "/usr/bin/drevan-lister.ini";
    QTest::newRow("exe") << "lister2.exe"
                         << "lister2.ini";
    QTest::newRow("two dots") << "/x/my.copy.exe"
                              << "/x/my.copy.ini";
    QTest::newRow("dot in folder only") << "/a.b/lister"
                                        << "/a.b/lister.ini";
    QTest::newRow("windows folder") << "C:\\a.b\\lister"
                                    << "C:\\a.b\\lister.ini";
}

void TestSettings::extensionRule() {
    QFETCH(QString, program);
    QFETCH(QString, ini);
    QCOMPARE(replaceExtensionWithIni(program), ini);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
