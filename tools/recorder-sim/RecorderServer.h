#pragma once
// The recorder's server as the client meets it: a TCP server that answers "user,",
// "getlist" and "newmode,%d,%d,%d" with framed replies, and, with live traffic on, logs
// new calls into the data folders and announces them.
//
// Everything runs on the thread that owns the server (the main thread); the sockets'
// signals drive it.
#include "DemoData.h"
#include "SimDevice.h"
#include "SimListing.h"
#include "SimUsers.h"

#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace drevan::sim {

struct SimConfig {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8023; // 0: any free port
    SimFolders folders;
    PathPresenter presenter;
    SimUsers users;
    int liveIntervalSec = 0; // 0: no live traffic
    // Above liveIntervalSec: each gap between live steps is drawn anew from
    // [liveIntervalSec, liveIntervalMaxSec], as calls come at a switchboard.
    int liveIntervalMaxSec = 0;
    std::uint64_t liveSeed = 1;
    drevan::demo::WavMode liveWavMode = drevan::demo::WavMode::Real;
    QString logFile; // empty: none
    bool logToStderr = true;
};

// Longest command line accepted; anything longer is dropped up to its line end.
inline constexpr qsizetype kMaxCommandLine = 4096;
// Connections beyond this are closed at once: a demo server, not a switchboard.
inline constexpr int kMaxSessions = 64;
// A getlist is ignored while more than this is still waiting to be sent to that client.
inline constexpr qsizetype kMaxPendingOutput = 8 * 1024 * 1024;

class RecorderServer : public QObject {
    Q_OBJECT
  public:
    explicit RecorderServer(SimConfig config, QObject* parent = nullptr);
    ~RecorderServer() override;

    // Validates the configuration, opens the log and starts listening. False with the
    // reason on failure.
    bool start(QString* error);
    quint16 port() const;
    int sessionCount() const { return int(m_sessions.size()); }
    SimDevice& device() { return m_device; }

    // One step of live traffic now (the timer calls it too): a new call, or now and then
    // a lost call. Returns what it did, for the log.
    QString liveStep();
    // The gap before the next live step, in seconds.
    int nextLiveGapSec();

    // Runs `bytes` as the input of one client that has no socket (its replies go
    // nowhere): the command parser on its own, for fuzzing.
    void consumeWithoutSocket(QByteArrayView bytes);

  Q_SIGNALS:
    // Every line written to the log, so that tests can follow the server.
    void logged(const QString& line);

  private:
    struct Session;
    void onNewConnection();
    void onReadyRead(Session* s);
    void consumeInput(Session* s, QByteArrayView bytes);
    void onDisconnected(Session* s);
    void handleLine(Session* s, QByteArray line);
    void handleCommand(Session* s, const QString& command);
    void sendFrame(Session* s, const QStringList& lines);
    void sendChunks(Session* s, QByteArrayList chunks);
    void pump(Session* s);
    void broadcast(const QStringList& lines); // to every logged-in session
    void log(const QString& text, const Session* s = nullptr);
    QStringList accessSection(const SimUser& user) const;
    void liveCall();
    void liveLost();

    SimConfig m_config;
    SimDevice m_device;
    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Session>> m_sessions;
    QFile m_log;
    QTimer m_liveTimer;
    std::unique_ptr<drevan::demo::CallFactory> m_factory;
    drevan::demo::DemoRandom m_gapRng{1};
    int m_liveSteps = 0;
    QStringList m_presentedFolders; // program, system, master, slave, lost
};

} // namespace drevan::sim
