// The client's core end to end over loopback: the recorder simulator (or a scripted
// server where the test needs exact bytes and timing) on one side, RecorderClient with
// a recording fake window on the other. Settings come from the private settings
// folder of the test, data from demo data generated into a temporary folder.
#include "ClientFixture.h"
#include "FakeView.h"
#include "ScriptedServer.h"

#include "DemoData.h"
#include "RecorderServer.h"
#include "SimListing.h"
#include "config/Settings.h"
#include "platform/Codec.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;
using namespace drevan::testing;

namespace {

// The instruction text a rejected login leaves in the notice.
const QString kRejected = QStringLiteral("Elutasított bejelentkezés!");
// Title of the notice shown for an incoming caller.
const QString kIncoming = QStringLiteral("Új hívás érkezett");

// The full mask without bit 9; the callerNotice row using it expects no notice at all.
constexpr quint32 kNoCallerNotice = kAll & ~(1u << 9);

// Every listed row in view order, all columns. The recording is compared as the file it
// names: the server may write its folders in native form, the local search keeps the
// recorder's Windows form.
QStringList dump(RecorderClient& client) {
    // Columns run from 1 up to, but not including, ColFile; the file is added last in native form.
    // Rows are joined with '|', so two dumps are equal only when every row matches in the same
    // order.
    const calls::CallListModel* m = client.callList().model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < calls::ColFile; ++c)
            cells += m->text(r, c);
        const QString file = m->text(r, calls::ColFile);
        // A row without a recording stays empty rather than being converted.
        cells += file.isEmpty() ? QString() : paths::toNative(file);
        rows += cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestClientE2e : public QObject {
    Q_OBJECT

  private:
    // Holds both data sets for the whole test case; each lives in its own subfolder.
    QTemporaryDir m_dir;
    DataSet m_data;  // served by the simulator
    DataSet m_small; // served byte by byte by the scripted server
    std::unique_ptr<sim::RecorderServer> m_sim;
    QStringList m_simLog;
    // Replaced in init(), so a phone book saved by one test's FormClose cannot reach the next
    // test.
    std::unique_ptr<QTemporaryDir> m_bookDir; // one per test: books saved at close stay apart

    // Defaults: loopback host, no port, no user or password, mask 0 and no automatic login; each
    // test sets only what it checks.
    struct Stored {
        QString host = QStringLiteral("127.0.0.1");
        QString port;
        QString user;
        QString password;
        quint32 access = 0;
        bool autoLogin = false;
    };

    FPathList storedPaths(const DataSet& d) const {
        FPathList p = d.paths();
        // The phone book folder goes into this test's own directory; the record paths are then
        // derived again, as paths() does.
        p.TBookPath = m_bookDir->path();
        p.deriveRecordPaths();
        return p;
    }

    void writeSettings(const Stored& s, const DataSet& d) {
        Settings st;
        st.hostName = s.host;
        st.port = s.port;
        st.currentUser = s.user;
        st.currentPwd = s.password;
        st.userAccess = s.access;
        st.autoLogin = s.autoLogin;
        st.stored = storedPaths(d);
        // A failing QVERIFY here only returns from this helper; callers that must stop check
        // QTest::currentTestFailed() afterwards.
        QVERIFY(SettingsFile(SettingsFileName()).save(st, st.stored).ok());
    }

    QString simPort() const { return QString::number(m_sim->port()); }

    // Logs in against a scripted server that answers the login with `mask` and every
    // getlist with the small data set's list; returns when the list is built.
    void loginScripted(Harness& h, ScriptedServer& srv, quint32 mask) {
        // The handler keeps a reference to `srv`, so the server must outlive the login; the mask
        // is copied in.
        srv.onLine = [&srv, this, mask](const QByteArray& line) {
            if (line.startsWith("user,"))
                srv.send(m_small.accessFrame(mask, QStringLiteral("Teszt Elek")));
            else if (line == "getlist")
                srv.send(m_small.listReply());
        };
        Stored s;
        s.port = QString::number(srv.port());
        writeSettings(s, m_small);
        h.client.FormShow();
        h.client.login(QStringLiteral("pw"), false);
        // The helper returns only once the first list is built and its count matches the small
        // data set.
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        QCOMPARE(h.client.callList().listedCount(), m_small.summary.calls);
    }

    // The small data set's list as built from replies written `segment` bytes at a time.
    void listThrough(int segment, QStringList& rows) {
        ScriptedServer srv;
        // Both the login answer and the list are cut into `segment`-byte pieces; 0 sends each
        // whole.
        srv.onLine = [&](const QByteArray& line) {
            if (line.startsWith("user,"))
                srv.send(m_small.accessFrame(kAll, QStringLiteral("Teszt Elek")), segment);
            else if (line == "getlist")
                srv.send(m_small.listReply(), segment);
        };
        Harness h;
        Stored s;
        s.port = QString::number(srv.port());
        writeSettings(s, m_small);
        h.client.FormShow();
        h.client.login(QStringLiteral("pw"), false);
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        QVERIFY(h.view.errors.isEmpty());
        rows = dump(h.client);
    }

  private Q_SLOTS:
    // Two data sets from fixed seeds (120 calls with seed 7, 12 with seed 3), so every run
    // generates the same calls.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_data = generate(m_dir.filePath(QStringLiteral("data")), 120, 7);
        m_small = generate(m_dir.filePath(QStringLiteral("small")), 12, 3);
        // At least one call must lack its recording, or the deleted-count checks would compare
        // zero with zero.
        QVERIFY(m_data.summary.withoutRecording > 0); // the missing-recording count is checked

        sim::SimConfig c;
        // Port 0 lets the system choose; simPort() reads the port actually bound.
        c.port = 0;
        c.folders = m_data.folders();
        c.users = sim::SimUsers::parse(
            QStringLiteral("pw;Kovács Anna;%1\nlimited;Szabó Péter;%2\n").arg(kAll).arg(kLines1to4List));
        c.logToStderr = false;
        m_sim = std::make_unique<sim::RecorderServer>(std::move(c));
        // The simulator's log is collected so tests can count the requests it received.
        connect(m_sim.get(), &sim::RecorderServer::logged, this, [this](const QString& l) { m_simLog += l; });
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void init() {
        // Each test starts without a settings file and reads only what it writes itself.
        QFile::remove(SettingsFileName());
        m_bookDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_bookDir->isValid());
        m_simLog.clear();
    }

    void longReplyShowsItsLastLines() {
        // Lines without a keyword: nothing is dispatched, the display gets its share.
        Harness h;
        QStringList reply;
        for (int i = 0; i < ClientView::kDisplayLines + 2500; ++i)
            reply << QStringLiteral("line %1").arg(i);
        // The reply goes straight into the client without a socket; with no keyword nothing else
        // reacts.
        h.client.handOverReply(reply);
        QCOMPARE(h.view.display.size(), 1);
        const QStringList shown = h.view.display.first().split(QStringLiteral("\r\n"));
        QCOMPARE(shown.size(), ClientView::kDisplayLines);
        QCOMPARE(shown.first(), QStringLiteral("line 2500"));
        QCOMPARE(shown.last(), reply.last());
    }

    void acceptedLogin() {
        Harness h;
        Stored s;
        s.port = simPort();
        writeSettings(s, m_data);
        h.client.FormShow();
        h.client.login(QStringLiteral("pw"), false);

        // The test waits for the built list, so everything before it in the login has finished.
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        QVERIFY(h.view.errors.isEmpty());
        QCOMPARE(h.view.title(), kTitle + QStringLiteral(" - OnLine"));
        QCOMPARE(h.view.status.value(1), QStringLiteral("Felhasználó: Kovács Anna"));
        QCOMPARE(h.view.account[0], QStringLiteral("127.0.0.1"));
        QVERIFY(!h.view.account[1].isEmpty());
        QCOMPARE(h.view.account[2], QStringLiteral("Kovács Anna"));
        // The fourth account cell tells a server on this machine from a remote one.
        QCOMPARE(h.view.account[3], QStringLiteral("Helyi")); // the server is on this machine
        QCOMPARE(h.view.accessShown.last(), kAll);
        QVERIFY(h.view.devControl);
        QVERIFY(h.view.sendCommand);
        QVERIFY(!h.view.loginButtons);
        QVERIFY(!h.view.noticeVisible); // the connecting notice is gone
        QVERIFY(h.client.UserConnected);
        QVERIFY(!h.client.OffLineMode);
        QCOMPARE(h.client.UserAccess, kAll);
        QCOMPARE(h.client.paths.activeSet(), PathSets::Which::Remote);
        QCOMPARE(h.client.paths.active().PathMaster, m_data.master());
        QCOMPARE(h.client.paths.active().PathSlave, m_data.slave());
        QVERIFY(h.view.pathRows.contains(m_data.master()));
        // Exactly one getlist: the login asks for the list once.
        QCOMPARE(m_simLog.filter(QStringLiteral("< getlist")).size(), 1);

        QCOMPARE(h.client.callList().listedCount(), m_data.summary.calls);
        QCOMPARE(h.client.callList().model()->rowCount(), m_data.summary.calls);
        // Calls whose recording is missing are counted as deleted, one for each such call in the
        // summary.
        QCOMPARE(h.client.callList().deletedCount(), m_data.summary.withoutRecording);
        // The buffer the replies were collected in is emptied once the list is built.
        QVERIFY(h.client.handOver.starts.isEmpty());

        // The user disconnects: back to off-line with an empty list; the byte count stays.
        const qint64 received = h.client.receivedBytes();
        QVERIFY(received > 0);
        h.client.DisconnectButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!h.client.UserConnected, kWait);
        // UserConnected turns false before every queued update has run; draining first keeps the
        // checks below from racing them.
        drainPosted();
        QVERIFY(h.client.OffLineMode);
        QCOMPARE(h.view.title(), kTitle);
        QVERIFY(h.view.loginButtons);
        QCOMPARE(h.view.accessShown.last(), 0u);
        QCOMPARE(h.client.callList().model()->rowCount(), 0);
        // The mask from the server is kept after disconnecting, for off-line work.
        QCOMPARE(h.client.UserAccess, kAll);
        QCOMPARE(h.client.paths.activeSet(), PathSets::Which::Stored);
        QCOMPARE(h.view.status.value(3), QStringLiteral("Master: Disconnect"));
        QCOMPARE(h.client.receivedBytes(), received);
        QCOMPARE(h.listsBuilt, 1);
        QVERIFY(h.view.errors.isEmpty());
    }

    void rejectedLoginKeepsTheNoticeAndTheMask_data() {
        QTest::addColumn<bool>("serverHangsUp");
        // The simulator rejects the password and keeps the line open until the client leaves.
        QTest::newRow("server keeps the line open") << false;
        // The scripted server answers the login with exit and then closes, so a closed event
        // follows the rejection.
        QTest::newRow("server hangs up after exit") << true;
    }
    void rejectedLoginKeepsTheNoticeAndTheMask() {
        QFETCH(bool, serverHangsUp);
        ScriptedServer srv;
        // Only the login line is answered; anything else the client sends gets no reply.
        srv.onLine = [&srv](const QByteArray& line) {
            if (!line.startsWith("user,")) return;
            srv.send(sim::frame({QStringLiteral("exit")}));
            srv.closeWhenSent();
        };
        Harness h;
        Stored s;
        s.port = serverHangsUp ? QString::number(srv.port()) : simPort();
        s.user = QStringLiteral("Előző Felhasználó");
        s.access = kLines1to4List;
        writeSettings(s, m_data);
        h.client.FormShow();
        // "rossz" is not one of the simulator's passwords, so the login is refused.
        h.client.login(QStringLiteral("rossz"), false);

        QTRY_COMPARE_WITH_TIMEOUT(h.view.notice.instruction, kRejected, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.view.loginButtons && !h.client.UserConnected, kWait);
        // On the simulator the session must be over too before the checks run.
        if (!serverHangsUp) QTRY_COMPARE_WITH_TIMEOUT(m_sim->sessionCount(), 0, kWait);
        drainPosted();
        // The closed event that follows the rejection leaves this notice in view.
        QVERIFY(h.view.noticeVisible);
        QCOMPARE(h.view.notice.instruction, kRejected);
        // The rejected notice shows the stored user's name, and an autoCloseMs of 0 is the value
        // expected for it.
        QCOMPARE(h.view.notice.content, QStringLiteral("Előző Felhasználó"));
        QCOMPARE(h.view.notice.autoCloseMs, 0);
        QVERIFY(h.client.OffLineMode);
        // The rejected login leaves the stored mask in place, although the view shows mask 0.
        QCOMPARE(h.client.UserAccess, kLines1to4List);
        QCOMPARE(h.view.accessShown.last(), 0u);
        QCOMPARE(h.view.title(), kTitle);
        QCOMPARE(h.view.status.value(3), QStringLiteral("Master: Disconnect"));
        QCOMPARE(h.client.paths.activeSet(), PathSets::Which::Stored);
        QCOMPARE(h.listsBuilt, 0);
        QCOMPARE(h.view.connectionErrors, 0);
        QVERIFY(h.view.errors.isEmpty());
    }

    // No server: the error dialog, then the local search of the stored folders under the
    // stored mask. It must list exactly what the server lists to a user with that mask.
    void noServerSearchesTheStoredFolders_data() {
        // An empty row uses closedPort(); the others put a port text into the box that cannot be
        // connected to.
        QTest::addColumn<QString>("port"); // empty: a port nobody listens on
        QTest::newRow("connection refused") << QString();
        QTest::newRow("unknown service name") << QStringLiteral("nincs-ilyen-szolgaltatas");
        QTest::newRow("port 0") << QStringLiteral("0");
        QTest::newRow("port above 65535") << QStringLiteral("65536");
    }
    void noServerSearchesTheStoredFolders() {
        QFETCH(QString, port);
        QStringList online;
        {
            Harness h;
            Stored s;
            s.port = simPort();
            writeSettings(s, m_data);
            h.client.FormShow();
            h.client.login(QStringLiteral("limited"), false);
            QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
            online = dump(h.client);
        }
        QVERIFY(!online.isEmpty());
        // Fewer rows than calls proves the mask really filtered something, so the comparison below
        // is meaningful.
        QVERIFY(online.size() < m_data.summary.calls); // lines 5-8 are left out

        Harness h;
        Stored s;
        s.port = QString::number(closedPort());
        s.user = QStringLiteral("Szabó Péter");
        s.access = kLines1to4List;
        writeSettings(s, m_data);
        h.client.FormShow();
        // Set after FormShow, which loads the stored port into the view; the login then reads this
        // text instead.
        if (!port.isEmpty()) h.view.port = port; // as typed into the port box
        h.client.login(QStringLiteral("limited"), false);

        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        // One error dialog: its timed close is what lets the local search start.
        QCOMPARE(h.view.connectionErrors, 1);
        QVERIFY(h.view.errors.isEmpty());
        QCOMPARE(h.view.title(), kTitle + QStringLiteral(" - OffLine"));
        QCOMPARE(h.view.accessShown.last(), kLines1to4List);
        QVERIFY(!h.view.sendCommand);
        QVERIFY(!h.client.UserConnected);
        QVERIFY(h.client.OffLineMode);
        QCOMPARE(h.client.paths.activeSet(), PathSets::Which::Stored);
        QCOMPARE(h.view.status.value(1), QStringLiteral("Felhasználó: Szabó Péter"));
        // The off-line search of the stored folders must yield the same rows, in the same order,
        // as the server did for this mask.
        QCOMPARE(dump(h.client), online);
    }

    // The server goes away with half a list sent: the documented reset, nothing of the
    // half reply applied, and the next login gets a whole list.
    void serverClosesMidReply() {
        ScriptedServer srv;
        const QByteArray list = m_small.listReply();
        srv.onLine = [&](const QByteArray& line) {
            if (line.startsWith("user,")) {
                srv.send(m_small.accessFrame(kAll, QStringLiteral("Teszt Elek")));
            } else if (line == "getlist") {
                // Only the first getlist is cut in half and followed by a close; any later one
                // gets the whole list.
                if (srv.count("getlist") == 1) {
                    srv.send(list.left(list.size() / 2));
                    srv.closeWhenSent();
                } else {
                    srv.send(list);
                }
            }
        };
        Harness h;
        Stored s;
        s.port = QString::number(srv.port());
        writeSettings(s, m_small);
        h.client.FormShow();
        h.client.login(QStringLiteral("pw"), false);

        QTRY_COMPARE_WITH_TIMEOUT(srv.count("getlist"), 1, kWait);
        // Taken once the getlist arrives, before the half reply could have been shown; the count
        // must not grow afterwards.
        const int displayed = h.view.display.size();
        QTRY_VERIFY_WITH_TIMEOUT(!h.client.UserConnected, kWait);
        drainPosted();
        QCOMPARE(h.view.title(), kTitle);
        QVERIFY(h.view.loginButtons);
        QVERIFY(h.view.reloadEnabled());
        QCOMPARE(h.view.accessShown.last(), 0u);
        for (const QString& cell : h.view.account)
            QVERIFY(cell.isEmpty());
        QCOMPARE(h.view.status.value(1), QStringLiteral("Felhasználó:"));
        QCOMPARE(h.view.status.value(2), QStringLiteral("Idözóna: - -"));
        QCOMPARE(h.view.status.value(3), QStringLiteral("Master: Disconnect"));
        QCOMPARE(h.client.paths.activeSet(), PathSets::Which::Stored);
        // The mask survives the reset so the stored folders can still be searched off-line.
        QCOMPARE(h.client.UserAccess, kAll);        // kept for off-line work
        QCOMPARE(h.view.display.size(), displayed); // the half reply was never processed
        QVERIFY(h.client.handOver.starts.isEmpty());
        QCOMPARE(h.client.callList().model()->rowCount(), 0);
        QCOMPARE(h.listsBuilt, 0);
        QVERIFY(h.view.errors.isEmpty());

        // A second login opens a new connection to the same server, so it sees two connections.
        h.client.login(QStringLiteral("pw"), false);
        QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
        QCOMPARE(srv.connections, 2);
        QCOMPARE(h.view.title(), kTitle + QStringLiteral(" - OnLine"));
        QCOMPARE(h.client.callList().listedCount(), m_small.summary.calls);
        QCOMPARE(h.client.callList().deletedCount(), m_small.summary.withoutRecording);
        QVERIFY(h.view.errors.isEmpty());
    }

    void segmentSizeDoesNotMatter_data() {
        QTest::addColumn<int>("chunk");
        QTest::newRow("one byte") << 1;
        // Three-byte pieces split some CR LF pairs across two segments, so the framer must join
        // them.
        QTest::newRow("CR LF cut apart") << 3;
        QTest::newRow("a few lines") << 97;
    }
    void segmentSizeDoesNotMatter() {
        QFETCH(int, chunk);
        QStringList whole, cut;
        listThrough(0, whole);
        // listThrough's own failures only leave the helper; stop here instead of comparing a
        // partial dump.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(whole.size(), m_small.summary.calls);
        listThrough(chunk, cut);
        if (QTest::currentTestFailed()) return;
        // The list built from cut replies must match the one built from whole replies row for row.
        QCOMPARE(cut, whole);
    }

    void callerNotice_data() {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("inBook");
        QTest::addColumn<QString>("footer"); // empty: no notice
        QTest::newRow("bit 9, line 3, known number")
            << kAll << 3 << true << QStringLiteral("Fogadás innen: Vonal 3");
        QTest::newRow("bit 9, line 8, unknown number")
            << kAll << 8 << false << QStringLiteral("Fogadás innen: Vonal 8");
        QTest::newRow("bit 9, line 0") << kAll << 0 << false << QStringLiteral("Fogadás innen: Mind");
        QTest::newRow("bit 9 clear") << kNoCallerNotice << 3 << true << QString();
    }
    void callerNotice() {
        QFETCH(quint32, mask);
        QFETCH(int, line);
        QFETCH(bool, inBook);
        QFETCH(QString, footer);
        const QString number = QStringLiteral("06301234567");
        ScriptedServer srv;
        Harness h;
        loginScripted(h, srv, mask);
        if (QTest::currentTestFailed()) return;
        // The number is put into the phone book's top row, with a name in cell (2,1) and an
        // address in cell (3,1); the notice content joins them with CR LF.
        if (inBook) {
            book::PhoneBook& b = h.client.phoneBook();
            QVERIFY(b.insertNumberAtTop(number));
            b.setCell(2, 1, QStringLiteral("Minta Márta"));
            b.setCell(3, 1, QStringLiteral("Budapest, Fő utca 1."));
        }

        // Sent unprompted: a caller frame does not answer any request.
        srv.send(
            sim::frame({QStringLiteral("caller"), QStringLiteral("900001"), number, QString::number(line)}));
        // CallerMsd is set whether or not a notice is shown, so the no-notice row waits on it too.
        QTRY_COMPARE_WITH_TIMEOUT(h.client.CallerMsd, number, kWait);
        drainPosted();
        QVERIFY(h.view.errors.isEmpty());
        if (footer.isEmpty()) {
            QCOMPARE(h.view.noticesTitled(kIncoming), 0);
            return;
        }
        QCOMPARE(h.view.noticesTitled(kIncoming), 1);
        QVERIFY(h.view.noticeVisible);
        QCOMPARE(h.view.notice.title, kIncoming);
        QCOMPARE(h.view.notice.instruction, QStringLiteral("Hívó: ") + number);
        QCOMPARE(h.view.notice.content,
                 inBook ? QStringLiteral("Minta Márta\r\nBudapest, Fő utca 1.") : QStringLiteral("\r\n"));
        QCOMPARE(h.view.notice.footer, footer);
        // The caller notice closes itself after 15 s.
        QCOMPARE(h.view.notice.autoCloseMs, 15000);
    }

    void newcallAndLostRowsGoOnTop() {
        ScriptedServer srv;
        Harness h;
        loginScripted(h, srv, kAll);
        if (QTest::currentTestFailed()) return;
        const int before = h.client.callList().model()->rowCount();
        const int lostBefore = h.client.lostCalls().rowCount();

        srv.send(sim::frame({QStringLiteral("newcall"),
                             QStringLiteral("in,2,12,2026. 12. 12.,10:20:30,CLI06701112233,rec900001")}));
        QTRY_COMPARE_WITH_TIMEOUT(h.client.callList().model()->rowCount(), before + 1, kWait);
        srv.send(sim::frame({QStringLiteral("newcall"),
                             QStringLiteral("out,13,6,2026. 12. 12.,10:25:00,DTM0612223344,rec900002")}));
        srv.send(
            sim::frame({QStringLiteral("lost"), QStringLiteral("2026. 12. 12."), QStringLiteral("10:30:00"),
                        QStringLiteral("06209998877"), QStringLiteral("4")}));
        QTRY_COMPARE_WITH_TIMEOUT(h.client.callList().model()->rowCount(), before + 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(h.client.lostCalls().rowCount(), lostBefore + 1, kWait);
        QVERIFY(h.view.errors.isEmpty());

        const calls::CallListModel* m = h.client.callList().model();
        QCOMPARE(m->text(0, calls::ColNumber), QStringLiteral("0612223344"));
        QCOMPARE(m->text(0, calls::ColDirection), QStringLiteral("Kimenö"));
        QCOMPARE(m->text(0, calls::ColPort), QStringLiteral("6"));
        // An outgoing call's recording is looked for under the slave record path, an incoming
        // one's under the master record path.
        QCOMPARE(m->text(0, calls::ColFile),
                 h.client.paths.remote.RecordPath_S + QStringLiteral("rec900002.wav"));
        QCOMPARE(m->text(1, calls::ColDate), QStringLiteral("2026. 12. 12."));
        QCOMPARE(m->text(1, calls::ColTime), QStringLiteral("10:20:30"));
        QCOMPARE(m->text(1, calls::ColNumber), QStringLiteral("06701112233"));
        QCOMPARE(m->text(1, calls::ColOperator), QStringLiteral("12"));
        QCOMPARE(m->text(1, calls::ColDirection), QStringLiteral("Bejövö"));
        QCOMPARE(m->text(1, calls::ColPort), QStringLiteral("2"));
        QCOMPARE(m->text(1, calls::ColFile),
                 h.client.paths.remote.RecordPath_M + QStringLiteral("rec900001.wav"));
        // In the lost-calls table, cell (3,1) holds the number and cell (1,1) the date.
        QCOMPARE(h.client.lostCalls().cell(3, 1), QStringLiteral("06209998877"));
        QCOMPARE(h.client.lostCalls().cell(1, 1), QStringLiteral("2026. 12. 12."));
    }

    void reloadIsRearmedWithoutAnAnswer() {
        ScriptedServer srv;
        Harness h;
        loginScripted(h, srv, kAll);
        if (QTest::currentTestFailed()) return;
        // Clearing the handler means no reply ever comes; the rearm delay is shortened so the test
        // finishes quickly.
        srv.onLine = nullptr; // from now on the server never answers
        h.client.reloadRearmMs = 200;

        h.client.Button_ReloadClick();
        // The reload button is disabled as soon as it is clicked.
        QVERIFY(!h.view.reloadEnabled());
        // The second getlist: the first one came from the login.
        QTRY_COMPARE_WITH_TIMEOUT(srv.count("getlist"), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.view.reloadEnabled(), kWait);
        // No new list is built without an answer, yet the button is enabled again and the
        // connection stays up.
        QCOMPARE(h.listsBuilt, 1);
        QVERIFY(h.client.UserConnected);
    }

    void settingsRoundTrip() {
        // The password contains a comma and an accented letter, so it must survive the settings
        // format and both encodings.
        const QString password = QStringLiteral("Titkos,jelszó 1");
        {
            Harness h;
            Stored s;
            s.port = QStringLiteral("1085");
            writeSettings(s, m_data);
            h.client.FormShow();
            h.view.host = QStringLiteral("rec1.example");
            h.view.port = QStringLiteral("1033");
            h.client.CurrentPwd = password;
            h.client.CurrentUser = QStringLiteral("Kovács Anna");
            h.client.UserAccess = kLines1to4List;
            h.client.AutoLogin = false;
            // FormClose saves the fields currently in the view and the client, overriding the port
            // written above.
            h.client.FormClose();
            QVERIFY(h.view.errors.isEmpty());
        }
        QFile f(SettingsFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("LastUser="));
        // Neither the plain text nor the ANSI or UTF-8 bytes of the password may appear in the
        // file.
        QVERIFY(!text.contains("Titkos"));
        QVERIFY(!text.contains(codec::toAnsi(password)));
        QVERIFY(!text.contains(password.toUtf8()));

        Harness h;
        h.client.FormShow();
        QVERIFY(h.view.errors.isEmpty());
        QCOMPARE(h.client.CurrentPwd, password);
        QCOMPARE(h.view.prefillPassword, password);
        QVERIFY(!h.view.prefillAuto);
        QCOMPARE(h.client.CurrentUser, QStringLiteral("Kovács Anna"));
        QCOMPARE(h.client.UserAccess, kLines1to4List);
        QCOMPARE(h.view.host, QStringLiteral("rec1.example"));
        QCOMPARE(h.view.port, QStringLiteral("1033"));
        QCOMPARE(h.client.paths.stored, storedPaths(m_data));
        drainPosted();
        // AutoLogin was saved as false, so starting again must not connect.
        QVERIFY(h.client.connection().isIdle()); // no automatic login was asked for
    }

    void autoLoginAtStart_data() {
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<int>("loginDialogs");
        QTest::newRow("stored password") << true << QStringLiteral("pw") << true << 0;
        // Automatic login without a stored password shows the login dialog instead of connecting.
        QTest::newRow("no stored password") << true << QString() << false << 1;
        // With automatic login off, nothing connects and no dialog appears.
        QTest::newRow("automatic login off") << false << QStringLiteral("pw") << false << 0;
    }
    void autoLoginAtStart() {
        QFETCH(bool, autoLogin);
        QFETCH(QString, password);
        QFETCH(bool, connects);
        QFETCH(int, loginDialogs);
        {
            // The password reaches the file the way the program writes it: enciphered.
            Harness h;
            Stored s;
            s.port = simPort();
            writeSettings(s, m_data);
            h.client.FormShow();
            h.client.CurrentPwd = password;
            h.client.AutoLogin = autoLogin;
            h.client.UserAccess = kLines1to4List;
            h.client.FormClose();
            QVERIFY(h.view.errors.isEmpty());
        }
        Harness h;
        h.client.FormShow();
        QCOMPARE(h.view.prefillAuto, autoLogin);
        if (connects) {
            QTRY_COMPARE_WITH_TIMEOUT(h.listsBuilt, 1, kWait);
            QCOMPARE(h.view.title(), kTitle + QStringLiteral(" - OnLine"));
            // After an automatic login the server's full mask replaces the stored lines-1-4 mask.
            QCOMPARE(h.client.UserAccess, kAll); // the server's mask replaces the stored one
            QCOMPARE(h.client.callList().listedCount(), m_data.summary.calls);
        } else {
            drainPosted();
            QVERIFY(h.client.connection().isIdle());
            // Neither a connecting notice nor any other notice appears when no login starts.
            QVERIFY(h.view.notices.isEmpty());
        }
        QCOMPARE(h.view.loginDialogs, loginDialogs);
        QVERIFY(h.view.errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClientE2e)
#include "tst_client_e2e.moc"
