/*
 * Checks the small link helpers, each through tables of inputs and expected outputs. readInt64 and
 * readInt32 parse decimal text, and scanIntegers reads a run of integers. RemotePath and
 * ConvertRemotePaths turn a server's drive paths into network paths on a named host. LocalMode
 * decides whether the peer is this machine. SendCommand checks a CommandState and writes one
 * command line to a CommandWriter. The command tests use a fake writer that records each line, so
 * a test checks both the returned SendResult and the exact bytes, or that nothing was written.
 */
#include "link/Commands.h"
#include "link/RemotePaths.h"
#include "link/ReplyValues.h"

#include <QtTest>

using namespace drevan;
using namespace drevan::link;

namespace {
// Stands in for the connection: isConnected() reports the connected field, and each write()
// appends its line, unchanged, to written.
class FakeWriter : public CommandWriter {
  public:
    bool connected = true;
    QList<QByteArray> written;
    bool isConnected() const override { return connected; }
    void write(const QByteArray& line) override { written << line; }
};

// Builds a state that passes every newmode check the rows below test. Each failing row then
// changes just one field.
CommandState readyForNewMode() {
    CommandState s;
    s.currentPwd = QStringLiteral("titok");
    s.userAccess = (1u << 11) | 0xFu;
    s.selectedLine = 1;
    s.selectedMode = 3;
    s.devStatus = true;
    s.ldataReceived = true;
    s.currentTz = 2;
    s.modeTable[2][1] = 3;
    s.activeTelNum = 0;
    return s;
}
} // namespace

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(SendResult)
Q_DECLARE_METATYPE(CommandState)

class TestHelpers : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void integers_data();
    void integers();
    void scannedValues_data();
    void scannedValues();
    void remotePath_data();
    void remotePath();
    void convertRemotePaths();
    void localMode_data();
    void localMode();
    void commands_data();
    void commands();
};

void TestHelpers::integers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("plain") << "42" << std::optional<qint64>(42);
    // Blanks and tabs are allowed around the number but not inside it, as the thousands-separator
    // row shows.
    QTest::newRow("blanks around") << " \t-7 " << std::optional<qint64>(-7);
    QTest::newRow("plus sign") << "+3" << std::optional<qint64>(3);
    QTest::newRow("64-bit") << "4294971647" << std::optional<qint64>(4294971647LL);
    QTest::newRow("lowest") << "-9223372036854775808"
                            << std::optional<qint64>(std::numeric_limits<qint64>::min());
    // One above the largest qint64 gives no value rather than wrapping.
    QTest::newRow("overflow") << "9223372036854775808" << std::optional<qint64>();
    QTest::newRow("empty") << "" << std::optional<qint64>();
    QTest::newRow("sign only") << "-" << std::optional<qint64>();
    QTest::newRow("hexadecimal") << "0x10" << std::optional<qint64>();
    QTest::newRow("thousands separator") << "1 000" << std::optional<qint64>();
    QTest::newRow("trailing text") << "12a" << std::optional<qint64>();
    // Only ASCII digits count; these non-ASCII digit characters are rejected.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << std::optional<qint64>();
}

void TestHelpers::integers() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(readInt64(text), expected);
    // readInt32 must give a value exactly when readInt64 does and the value fits in int.
    // 4294971647 parses as 64-bit but not as 32-bit.
    const bool fits32 = expected && *expected >= INT_MIN && *expected <= INT_MAX;
    QCOMPARE(readInt32(text).has_value(), fits32);
}

void TestHelpers::scannedValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("five") << "0 1 2 3 4" << QList<int>{0, 1, 2, 3, 4};
    // At most the given count of values is read, here 5, so the sixth is ignored.
    QTest::newRow("more than five") << "1 2 3 4 5 6" << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("leading blanks") << "   7  8" << QList<int>{7, 8};
    // Scanning stops at the first token that is not an integer and keeps the values before it.
    QTest::newRow("stops at text") << "1 2 x 4 5" << QList<int>{1, 2};
    QTest::newRow("stops at a comma") << "1,2" << QList<int>{1};
    QTest::newRow("nothing readable") << "--" << QList<int>{};
    // A value too large for int ends the scan just as text does.
    QTest::newRow("too large") << "1 99999999999" << QList<int>{1};
}

void TestHelpers::scannedValues() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    // Slots past the returned count are not compared, so what scanIntegers leaves there is not
    // pinned.
    int values[5] = {-1, -1, -1, -1, -1};
    const int n = scanIntegers(text, values, 5);
    QCOMPARE(QList<int>(values, values + n), expected);
}

void TestHelpers::remotePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drive path") << "C:\\Rec"
                                << "\\\\REC1\\C\\Rec";
    QTest::newRow("every colon removed") << "C:\\a:b"
                                         << "\\\\REC1\\C\\ab";
    QTest::newRow("empty stays empty") << ""
                                       << "";
    // A path that already starts with two backslashes is left as it is.
    QTest::newRow("network path stays") << "\\\\OTHER\\D\\x"
                                        << "\\\\OTHER\\D\\x";
}

void TestHelpers::remotePath() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(RemotePath(QStringLiteral("REC1"), path), expected);
}

void TestHelpers::convertRemotePaths() {
    FPathList server;
    server.ProgPath = QStringLiteral("C:\\Prog");
    server.SystemDir = QStringLiteral("C:\\Sys");
    server.TBookPath = QStringLiteral("C:\\Sys");
    server.PathMaster = QStringLiteral("D:\\M");
    server.PathSlave = QString();
    server.LostCalls = QStringLiteral("C:\\Lost");
    server.DefaultVoicePath = QStringLiteral("C:\\Voice");
    // Derives the record folders from PathMaster and PathSlave. The Access checks below show
    // RecordPath_M as PathMaster plus \Voicelogs\.
    server.deriveRecordPaths();

    FPathList local = server;
    // With the last argument true nothing is converted: the call returns false and the list stays
    // equal to the server's.
    QVERIFY(!ConvertRemotePaths(local, PathSection::Access, QStringLiteral("REC1"), true));
    QCOMPARE(local, server);

    FPathList access = server;
    // The Access section converts the program, system, phone book, lost-call and master paths and
    // the master record folder. DefaultVoicePath stays as received.
    QVERIFY(ConvertRemotePaths(access, PathSection::Access, QStringLiteral("REC1"), false));
    QCOMPARE(access.ProgPath, QStringLiteral("\\\\REC1\\C\\Prog"));
    QCOMPARE(access.SystemDir, QStringLiteral("\\\\REC1\\C\\Sys"));
    QCOMPARE(access.TBookPath, QStringLiteral("\\\\REC1\\C\\Sys"));
    QCOMPARE(access.LostCalls, QStringLiteral("\\\\REC1\\C\\Lost"));
    QCOMPARE(access.PathMaster, QStringLiteral("\\\\REC1\\D\\M"));
    QCOMPARE(access.RecordPath_M, QStringLiteral("\\\\REC1\\D\\M\\Voicelogs\\"));
    QCOMPARE(access.PathSlave, QString());
    // An empty slave path stays empty, and so does its record folder.
    QCOMPARE(access.RecordPath_S, QString()); // no slave: nothing to search
    QCOMPARE(access.DefaultVoicePath, server.DefaultVoicePath);

    FPathList pathlist = server;
    // The Pathlist section converts only PathMaster and PathSlave.
    QVERIFY(ConvertRemotePaths(pathlist, PathSection::Pathlist, QStringLiteral("REC1"), false));
    QCOMPARE(pathlist.PathMaster, QStringLiteral("\\\\REC1\\D\\M"));
    QCOMPARE(pathlist.ProgPath, server.ProgPath); // only the two data folders came with it
    QCOMPARE(pathlist.SystemDir, server.SystemDir);
}

void TestHelpers::localMode_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("peerIsThisMachine");
    QTest::addColumn<bool>("expected");
    QTest::newRow("same name") << "PC1"
                               << "PC1" << false << true;
    QTest::newRow("other name") << "PC1"
                                << "REC1" << false << false;
    // LOCALHOST counts as this machine, whatever the own name is.
    QTest::newRow("localhost") << "PC1"
                               << "LOCALHOST" << false << true;
    // When the caller already knows the peer address is this machine, the names do not matter.
    QTest::newRow("loopback or own address") << "PC1"
                                             << "REC1" << true << true;
    // Only the first label of a dotted remote name is compared with the own name.
    QTest::newRow("first label") << "PC1"
                                 << "PC1.LAN" << false << true;
    // Two empty names do not match, so an unknown own name never makes the mode local.
    QTest::newRow("both empty are not equal") << ""
                                              << "" << false << false;
    QTest::newRow("addresses share no label") << "10"
                                              << "10.0.0.5" << false << false;
}

void TestHelpers::localMode() {
    QFETCH(QString, own);
    QFETCH(QString, remote);
    QFETCH(bool, peerIsThisMachine);
    QFETCH(bool, expected);
    QCOMPARE(LocalMode(own, remote, peerIsThisMachine), expected);
}

void TestHelpers::commands_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<CommandState>("state");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<SendResult>("result");
    QTest::addColumn<QByteArray>("line");

    const CommandState ready = readyForNewMode();
    // Code 102 logs in with "user," and the current password, ended by CR LF.
    QTest::newRow("login") << 102 << ready << true << SendResult::Sent << QByteArray("user,titok\r\n");
    CommandState comma = ready;
    comma.currentPwd = QStringLiteral("a,b ő");
    // The password is not escaped: its comma goes out as it is, and a letter of the code page
    // becomes one byte.
    QTest::newRow("login sends commas and code-page letters as typed")
        << 102 << comma << true << SendResult::Sent << QByteArray("user,a,b \xF5\r\n");
    CommandState empty = ready;
    empty.currentPwd.clear();
    QTest::newRow("login without password") << 102 << empty << true << SendResult::NoPassword << QByteArray();
    CommandState crlf = ready;
    crlf.currentPwd = QStringLiteral("a\r\ngetlist");
    // A CR or LF in the password could end the line early and start another command, so it is
    // refused before anything is written.
    QTest::newRow("login password with a line break")
        << 102 << crlf << true << SendResult::PasswordNotSendable << QByteArray();
    CommandState foreign = ready;
    foreign.currentPwd = QStringLiteral("密码");
    // A password the code page cannot encode is refused rather than sent with substitutes.
    QTest::newRow("login password outside the code page")
        << 102 << foreign << true << SendResult::PasswordNotSendable << QByteArray();
    QTest::newRow("login while not connected")
        << 102 << ready << false << SendResult::NotConnected << QByteArray();
    QTest::newRow("getlist") << 103 << ready << true << SendResult::Sent << QByteArray("getlist\r\n");
    QTest::newRow("getlist while not connected")
        << 103 << ready << false << SendResult::NotConnected << QByteArray();
    // The line carries the selected line, the selected mode and the active phone number index, in
    // that order.
    QTest::newRow("newmode") << 112 << ready << true << SendResult::Sent << QByteArray("newmode,1,3,0\r\n");
    CommandState second = ready;
    second.activeTelNum = 1;
    second.selectedLine = 0;
    second.modeTable[2][0] = 3;
    QTest::newRow("newmode second number")
        << 112 << second << true << SendResult::Sent << QByteArray("newmode,0,3,1\r\n");
    CommandState noLine = ready;
    noLine.selectedLine = -1;
    QTest::newRow("newmode without line") << 112 << noLine << true << SendResult::NotReady << QByteArray();
    CommandState noMode = ready;
    noMode.selectedMode = -1;
    QTest::newRow("newmode without mode") << 112 << noMode << true << SendResult::NotReady << QByteArray();
    CommandState masterOff = ready;
    masterOff.devStatus = false;
    QTest::newRow("newmode master unit off")
        << 112 << masterOff << true << SendResult::NotReady << QByteArray();
    CommandState noData = ready;
    noData.ldataReceived = false;
    QTest::newRow("newmode before device data")
        << 112 << noData << true << SendResult::NotReady << QByteArray();
    CommandState noBand = ready;
    noBand.currentTz = -1;
    QTest::newRow("newmode without time band")
        << 112 << noBand << true << SendResult::NotReady << QByteArray();
    CommandState noRight = ready;
    noRight.userAccess = 0xF;
    // Without bit 11 the user may not change the mode, even though every tested line is granted.
    QTest::newRow("newmode without bit 11")
        << 112 << noRight << true << SendResult::NotAllowed << QByteArray();
    CommandState noLineBit = ready;
    noLineBit.userAccess = (1u << 11) | 1u;
    QTest::newRow("newmode on a line not granted")
        << 112 << noLineBit << true << SendResult::NotAllowed << QByteArray();
    QTest::newRow("newmode while not connected")
        << 112 << ready << false << SendResult::NotConnected << QByteArray();
    // Code 104 is not a command this function sends.
    QTest::newRow("unknown code") << 104 << ready << true << SendResult::UnknownCommand << QByteArray();
}

void TestHelpers::commands() {
    QFETCH(int, code);
    QFETCH(CommandState, state);
    QFETCH(bool, connected);
    QFETCH(SendResult, result);
    QFETCH(QByteArray, line);
    FakeWriter writer;
    writer.connected = connected;
    QCOMPARE(SendCommand(code, state, writer), result);
    // Any result other than Sent must leave the writer untouched. Sent writes exactly one line.
    QCOMPARE(writer.written, line.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{line});
}

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
