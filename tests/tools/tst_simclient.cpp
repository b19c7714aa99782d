// Both sides of the link together: the simulator's replies, cut into frames and
// dispatched by the client's own framing and reply processor, must give the client the
// state the simulator meant to send.
#include "RecorderServer.h"

#include "DemoData.h"
#include "link/LineFramer.h"
#include "link/ReplyProcessor.h"
#include "link/ReplySink.h"
#include "platform/NativePath.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;

namespace {

// Records what the reply processor dispatches so the tests can inspect it afterwards; the
// accessors hand back mask, user, remote paths and the accepted flag, so the processor sees the
// state that earlier replies left behind.
class RecordingSink : public link::ReplySink {
  public:
    // Stays 0 until requestApplyAccess runs; rejectedLogin relies on it still being 0 after a
    // refused login.
    quint32 mask = 0;
    QString user;
    bool accepted = false;
    // Each datfiles call adds to these lists through link::appendTaken, so the counts the tests
    // check are totals over every list reply.
    QStringList starts, ends, wavs;
    link::AccessSection accessSection;
    FPathList remote;
    // Value-initialized, so any table entry that an ldata section does not touch keeps its initial
    // value when compared with the server's tables.
    link::ActMsdTable actMsd{};
    link::ModeTable modes{};
    QStringList telNums;
    link::DeviceState device;
    QList<link::NewCallRow> newcalls;
    QList<link::CallerSection> callers;
    QList<link::LostCall> lostCalls;
    // Counts exit() calls; a refused login is expected to produce exactly one.
    int exits = 0;
    int buildRequests = 0;

    quint32 userAccess() const override { return mask; }
    QString currentUser() const override { return user; }
    FPathList remotePaths() const override { return remote; }
    qint64 receivedBytes() const override { return 0; }
    bool accessAccepted() const override { return accepted; }
    void addToDisplay(const QStringList&) override {}
    void showReceivedBytes(const QString&) override {}
    void datfiles(QStringList s, QStringList e, QStringList w) override {
        link::appendTaken(starts, std::move(s));
        link::appendTaken(ends, std::move(e));
        link::appendTaken(wavs, std::move(w));
    }
    void pathlist(const QString&, const QString&) override {}
    // Keeps the whole section for the path checks, takes the user name from it, and applies it to
    // `remote`, so later remotePaths() calls return the updated list.
    void access(const link::AccessSection& section) override {
        accessSection = section;
        user = section.user;
        section.applyTo(remote);
    }
    void lost(const link::LostCall& call) override { lostCalls.append(call); }
    // The tel numbers are replaced outright, but the act/MSD and mode tables are updated in place
    // by the section's apply methods.
    void ldata(const link::LdataSection& section) override {
        telNums = section.telNums;
        section.applyActMsd(actMsd);
        section.applyMode(modes);
    }
    void state(const link::DeviceState& s) override { device = s; }
    void newcall(const link::NewCallRow& row) override { newcalls.append(row); }
    void caller(const link::CallerSection& c) override { callers.append(c); }
    void exit() override { ++exits; }
    void setServiceDisplayVisible(bool) override {}
    void convertRemotePaths(link::PathSection) override {}
    void requestBuildList() override { ++buildRequests; }
    // What ApplyAccess does with the mask, as far as the replies are concerned.
    void requestApplyAccess(quint32 m) override {
        mask = m;
        accepted = true;
    }
    void requestNotice(link::Notice, qint64) override {}
    void requestShowTelNums() override {}
};

// The client's side of the socket: every read goes through the client's framer and
// every complete reply through its processor.
class Client {
  public:
    // The processor is built from `sink`; this only works because `sink` is declared before
    // `processor`, and members are constructed in declaration order.
    explicit Client(quint16 port) : processor(sink) {
        // One readyRead may bring part of a reply or several replies; the framer buffers the
        // bytes, and the loop drains every complete reply, counting each one in `replies`, which
        // the tests wait on.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            framer.feed(socket.readAll());
            while (framer.hasReply()) {
                processor.process(framer.takeReply());
                ++replies;
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Each command is one line ended by CR LF.
    void send(const char* line) { socket.write(QByteArray(line) + "\r\n"); }

    QTcpSocket socket;
    link::LineFramer framer;
    RecordingSink sink;
    link::ReplyProcessor processor;
    // Only replies that have been handed to the processor are counted, not raw reads.
    int replies = 0;
};

} // namespace

class TestSimClient : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<sim::RecorderServer> m_server;

  private Q_SLOTS:
    // Generates 80 demo calls with empty WAV files and points both server folders at them. It
    // defines two users, "pw" with mask 8191 and "limited" with mask 4111. Port 0 lets the server
    // pick a free port, which the tests read back through port().
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        demo::DemoOptions o;
        o.outDir = m_dir.filePath(QStringLiteral("data"));
        o.calls = 80;
        o.wavMode = demo::WavMode::Empty;
        demo::generateDemoData(o);
        sim::SimConfig c;
        c.port = 0;
        c.folders.master = o.outDir + QStringLiteral("/master");
        c.folders.slave = o.outDir + QStringLiteral("/slave");
        c.users = sim::SimUsers::parse(QStringLiteral("pw;Kovács Anna;8191\nlimited;Szabó Péter;4111\n"));
        c.logToStderr = false;
        c.liveWavMode = demo::WavMode::Empty;
        m_server = std::make_unique<sim::RecorderServer>(std::move(c));
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
    }

    void loginListAndModeChange() {
        Client c(m_server->port());
        c.send("user,pw");
        // Once the login's two replies have been processed, the sink holds the access section, the
        // device state and the line data, all checked against the server's own device.
        QTRY_COMPARE(c.replies, 2);
        QCOMPARE(c.sink.mask, 8191u);
        QCOMPARE(c.sink.user, QStringLiteral("Kovács Anna"));
        QCOMPARE(c.sink.accessSection.pathMaster, m_dir.filePath(QStringLiteral("data/master")));
        QCOMPARE(c.sink.accessSection.pathSlave, m_dir.filePath(QStringLiteral("data/slave")));
        QCOMPARE(c.sink.device.timeBand, m_server->device().timeBand);
        QVERIFY(c.sink.device.devStatus());
        QCOMPARE(c.sink.telNums, m_server->device().telNums);
        QCOMPARE(c.sink.modes, m_server->device().mode);
        QCOMPARE(c.sink.actMsd, m_server->device().actMsd);

        // The list request is answered by one more reply; it asks for one list build and delivers
        // one start and one end per generated call (80). Only 70 WAVs are required.
        c.send("getlist");
        QTRY_COMPARE(c.replies, 3);
        QCOMPARE(c.sink.buildRequests, 1);
        QCOMPARE(c.sink.starts.size(), 80);
        QCOMPARE(c.sink.ends.size(), 80);
        QVERIFY(c.sink.wavs.size() >= 70);

        // Line 2 to forwarding, to the third number, in the current band.
        c.send("newmode,1,3,2");
        QTRY_COMPARE(c.replies, 4);
        // The two tables are indexed in opposite orders: modes[band][line] but actMsd[line][band].
        // "newmode,1,3,2" is line index 1, mode 3 and number index 2, so modes[band][1] == 3 and
        // actMsd[1][band] == 2.
        const int band = c.sink.device.currentTz();
        QCOMPARE(c.sink.modes[size_t(band)][1], 3);
        QCOMPARE(c.sink.actMsd[1][size_t(band)], 2);
    }

    // An unknown password gets a single reply, which the processor turns into one exit() call, and
    // no access mask is ever applied.
    void rejectedLogin() {
        Client c(m_server->port());
        c.send("user,nope");
        QTRY_COMPARE(c.replies, 1);
        QCOMPARE(c.sink.exits, 1);
        QCOMPARE(c.sink.mask, 0u);
    }

    // Five live steps are driven by hand rather than by a timer. They must yield four new calls
    // and one lost call. Each call is checked for its date, a port from 1 to 8, an operator
    // extension from 11 to 14, and a recording file that exists. There must be one caller section
    // per incoming call.
    void liveTrafficReachesTheClient() {
        Client c(m_server->port());
        c.send("user,pw");
        QTRY_COMPARE(c.replies, 2);
        // Four calls and a lost call, dated by the server's clock: the day the steps start,
        // or the next one should midnight pass meanwhile.
        const QDate before = QDate::currentDate();
        for (int i = 0; i < 5; ++i)
            m_server->liveStep();
        const QDate after = QDate::currentDate();
        QTRY_COMPARE(c.sink.newcalls.size(), 4);
        QCOMPARE(c.sink.lostCalls.size(), 1);
        int incoming = 0;
        for (const link::NewCallRow& row : c.sink.newcalls) {
            QVERIFY2(row.date == demo::formatRecordDate(before) || row.date == demo::formatRecordDate(after),
                     qPrintable(row.date));
            QVERIFY(row.port.toInt() >= 1 && row.port.toInt() <= 8);
            QVERIFY(row.operatorExt.toInt() >= 11 && row.operatorExt.toInt() <= 14);
            // The recording the client will look for is the one the server wrote.
            QVERIFY2(QFileInfo::exists(paths::toNative(row.filePath)), qPrintable(row.filePath));
            // The comparison yields a bool, which adds 0 or 1 to the incoming count.
            incoming += row.direction == QStringLiteral("Bejövö");
        }
        QCOMPARE(c.sink.callers.size(), incoming);
    }
};

QTEST_GUILESS_MAIN(TestSimClient)
#include "tst_simclient.moc"
