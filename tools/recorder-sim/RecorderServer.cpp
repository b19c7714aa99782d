/*
 * Plays a call recorder on TCP for clients. Each connection gets a Session: incoming bytes are
 * split into lines, decoded from the 8-bit code page and run as commands (user login, getlist,
 * newmode). Replies are framed and queued in the session's output, and pump hands them to the
 * socket in slices as it drains. start must succeed before anything else: it fills the folder
 * defaults, checks that each shown folder fits the code page, opens the log and listens. With a
 * live interval a single-shot timer repeatedly makes a call or lost call, writes it to disk and
 * broadcasts it to every logged-in session. Sessions are removed through a queued call, never
 * inside their own handlers.
 */
#include "RecorderServer.h"

#include "platform/Codec.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

namespace drevan::sim {

using drevan::AppError;
namespace demo = drevan::demo;

// One client: input holds bytes after the last line end, output the unsent chunks with
// outputOffset bytes of the front one already written, and user is set only after an accepted
// login.
struct RecorderServer::Session {
    // QPointer turns null once the socket is deleted, which the socket checks throughout rely on.
    QPointer<QTcpSocket> socket;
    QString peer;
    QByteArray input;
    bool discarding = false; // inside an overlong line, up to its line end
    bool closed = false;
    std::optional<SimUser> user;
    std::deque<QByteArray> output;
    qsizetype outputOffset = 0;
};

RecorderServer::RecorderServer(SimConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {
    m_liveTimer.setParent(this);
    m_liveTimer.setSingleShot(true);
    // Single-shot, restarted after each step, so every gap is drawn anew and the step always runs
    // before the next draw.
    connect(&m_liveTimer, &QTimer::timeout, this, [this] {
        liveStep();
        m_liveTimer.start(nextLiveGapSec() * 1000);
    });
    // A generator of its own, apart from the factory's, so drawing gaps does not change the
    // sequence of generated calls.
    m_gapRng = demo::DemoRandom(m_config.liveSeed ^ 0x6A9ull);
}

int RecorderServer::nextLiveGapSec() {
    const int low = m_config.liveIntervalSec;
    // With 10 and 30 a gap is uniform in 10-30 s; a maximum not above the minimum gives exactly
    // the minimum.
    return m_config.liveIntervalMaxSec > low ? m_gapRng.between(low, m_config.liveIntervalMaxSec) : low;
}

RecorderServer::~RecorderServer() {
    // Cut the sockets' signals so that a socket outliving this object no longer calls into it.
    for (auto& s : m_sessions)
        if (s->socket) s->socket->disconnect(this);
}

bool RecorderServer::start(QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    SimFolders& f = m_config.folders;
    // Only master is required; slave falls back to master, and program, system and lost fall back
    // to master as well.
    if (f.master.isEmpty() || !QFileInfo(f.master).isDir())
        return fail(QStringLiteral("The master data folder %1 does not exist").arg(f.master));
    if (f.slave.isEmpty()) f.slave = f.master;
    if (!QFileInfo(f.slave).isDir())
        return fail(QStringLiteral("The slave data folder %1 does not exist").arg(f.slave));
    for (QString* other : {&f.program, &f.system, &f.lost})
        if (other->isEmpty()) *other = f.master;
    try {
        m_presentedFolders.clear();
        // This order (program, system, master, slave, lost) is the order accessSection sends the
        // folders in.
        for (const QString& folder : {f.program, f.system, f.master, f.slave, f.lost}) {
            // present() may throw AppError, which ends start with its message.
            const QString shown = m_config.presenter.present(folder);
            // The client could not tell a folder apart from its look-alike with '?'s.
            if (!drevan::codec::canEncodeAnsi(shown))
                return fail(QStringLiteral("The folder %1 does not fit the 8-bit code page %2")
                                .arg(shown, drevan::codec::ansiCodePageName()));
            m_presentedFolders += shown;
        }
    } catch (const AppError& e) {
        return fail(e.message());
    }
    if (!m_config.logFile.isEmpty()) {
        m_log.setFileName(m_config.logFile);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return fail(
                QStringLiteral("Cannot open the log %1: %2").arg(m_config.logFile, m_log.errorString()));
    }
    m_server = new QTcpServer(this);
    // The pending queue is capped; onNewConnection also refuses anything beyond kMaxSessions live
    // sessions.
    m_server->setMaxPendingConnections(kMaxSessions);
    connect(m_server, &QTcpServer::newConnection, this, &RecorderServer::onNewConnection);
    if (!m_server->listen(m_config.listenAddress, m_config.port))
        return fail(QStringLiteral("Cannot listen on %1:%2: %3")
                        .arg(m_config.listenAddress.toString())
                        .arg(m_config.port)
                        .arg(m_server->errorString()));
    // Live traffic only with a positive interval; without it, liveStep can still be called and
    // makes its own factory.
    if (m_config.liveIntervalSec > 0) {
        m_factory = std::make_unique<demo::CallFactory>(m_config.liveSeed);
        // Far above the sequence numbers of a generated data set, so that live
        // recordings never take an existing name.
        m_factory->setSequence(900000);
        m_liveTimer.start(nextLiveGapSec() * 1000);
    }
    log(QStringLiteral("listening on %1:%2, %3 users, master %4, slave %5%6")
            .arg(m_server->serverAddress().toString())
            .arg(m_server->serverPort())
            .arg(m_config.users.all().size())
            .arg(f.master, f.slave == f.master ? QStringLiteral("(same as master)") : f.slave,
                 m_config.liveIntervalSec <= 0 ? QString()
                 : m_config.liveIntervalMaxSec > m_config.liveIntervalSec
                     ? QStringLiteral(", live traffic every %1-%2 s")
                           .arg(m_config.liveIntervalSec)
                           .arg(m_config.liveIntervalMaxSec)
                     : QStringLiteral(", live traffic every %1 s").arg(m_config.liveIntervalSec)));
    return true;
}

quint16 RecorderServer::port() const {
    return m_server ? m_server->serverPort() : 0;
}

// Each line is timestamped and carries the session's peer when there is one; stderr gets the local
// 8-bit encoding, the log file UTF-8, and the logged signal is emitted either way.
void RecorderServer::log(const QString& text, const Session* s) {
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                         (s ? s->peer + QLatin1Char(' ') : QString()) + text;
    if (m_config.logToStderr) {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        fflush(stderr);
    }
    if (m_log.isOpen()) {
        m_log.write(line.toUtf8() + '\n');
        m_log.flush();
    }
    Q_EMIT logged(line);
}

void RecorderServer::onNewConnection() {
    // One signal may stand for several connections, so all pending ones are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QString peer =
            socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
        // A refused socket gets no session: it is aborted and freed later.
        if (int(m_sessions.size()) >= kMaxSessions) {
            log(QStringLiteral("%1 refused: %2 connections already").arg(peer).arg(kMaxSessions));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto session = std::make_unique<Session>();
        Session* s = session.get();
        s->socket = socket;
        s->peer = peer;
        m_sessions.push_back(std::move(session));
        // The lambdas hold the raw session pointer; onDisconnected cuts these connections before
        // the session is erased.
        connect(socket, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, s] { pump(s); });
        connect(socket, &QTcpSocket::disconnected, this, [this, s] { onDisconnected(s); });
        // A reset by the peer shows up as an error; the disconnected signal follows.
        connect(socket, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                log(QStringLiteral("* socket error: %1")
                        .arg(s->socket ? s->socket->errorString() : QString()),
                    s);
        });
        log(QStringLiteral("* connected"), s);
        // A client that has already gone by now is closed at once.
        if (socket->state() != QAbstractSocket::ConnectedState) onDisconnected(s);
    }
}

void RecorderServer::onDisconnected(Session* s) {
    // closed makes a second call a no-op, for example when disconnected follows an abort.
    if (s->closed) return;
    s->closed = true;
    log(QStringLiteral("* disconnected"), s);
    if (s->socket) {
        s->socket->disconnect(this);
        s->socket->deleteLater();
    }
    // Erased later: this may run from inside a handler that still holds `s`.
    QMetaObject::invokeMethod(
        this,
        [this, s] {
            // Found by pointer; a session that is already gone is simply not found.
            for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
                if (it->get() == s) {
                    m_sessions.erase(it);
                    break;
                }
        },
        Qt::QueuedConnection);
}

void RecorderServer::onReadyRead(Session* s) {
    // Reads in 64 KiB pieces until nothing is left or a command closed the session.
    while (!s->closed && s->socket && s->socket->bytesAvailable() > 0)
        consumeInput(s, s->socket->read(64 * 1024));
}

void RecorderServer::consumeInput(Session* s, QByteArrayView bytes) {
    // Bytes are appended first and then split at '\n'; a partial line waits in input for the next
    // read.
    s->input += bytes;
    for (;;) {
        const qsizetype end = s->input.indexOf('\n');
        if (end < 0) {
            // With no line end and more than kMaxCommandLine bytes buffered, the bytes are dropped
            // and discarding skips everything up to the next '\n'; the message is logged once per
            // overlong line.
            if (s->input.size() > kMaxCommandLine) {
                if (!s->discarding) log(QStringLiteral("! overlong line dropped"), s);
                s->discarding = true;
                s->input.clear();
            }
            break;
        }
        QByteArray line = s->input.left(end);
        s->input.remove(0, end + 1);
        // The first line end after a discard closes the overlong line; its tail is thrown away.
        if (s->discarding) {
            s->discarding = false; // the tail of the overlong line
            continue;
        }
        if (line.size() > kMaxCommandLine) {
            log(QStringLiteral("! overlong line dropped"), s);
            continue;
        }
        handleLine(s, std::move(line));
        // Once a command has closed the session, the lines still buffered are not run.
        if (s->closed) return;
    }
}

void RecorderServer::consumeWithoutSocket(QByteArrayView bytes) {
    // A temporary session with no socket: commands run through the same parser, and replies only
    // queue in its output, because pump needs a socket, and go away with it.
    Session s;
    s.peer = QStringLiteral("in-process");
    consumeInput(&s, bytes);
}

void RecorderServer::handleLine(Session* s, QByteArray line) {
    // CRLF clients leave a '\r' that would break the matching of commands.
    if (line.endsWith('\r')) line.chop(1);
    // Anything after a NUL byte is ignored.
    const qsizetype zero = line.indexOf('\0');
    if (zero >= 0) line.truncate(zero);
    handleCommand(s, drevan::codec::fromAnsi(line));
}

void RecorderServer::handleCommand(Session* s, const QString& command) {
    const QString trimmed = command.trimmed();
    if (trimmed.isEmpty()) return;
    const QLatin1String userPrefix("user,");
    // The prefix is tried on the raw and the trimmed line so that leading blanks still log in;
    // when the raw line matches, the rest is taken untrimmed, so blanks at its end stay part of
    // what find() gets.
    if (command.startsWith(userPrefix, Qt::CaseInsensitive) ||
        trimmed.startsWith(userPrefix, Qt::CaseInsensitive)) {
        // The password never reaches the log.
        log(QStringLiteral("< %1***").arg(trimmed.left(5)), s);
        const QString rest =
            command.startsWith(userPrefix, Qt::CaseInsensitive) ? command.mid(5) : trimmed.mid(5);
        const SimUser* user = m_config.users.find(rest);
        if (!user) {
            // A rejected login also drops an earlier one on this session.
            s->user.reset();
            log(QStringLiteral("> exit (login rejected)"), s);
            sendFrame(s, {QStringLiteral("exit")});
            return;
        }
        s->user = *user;
        log(QStringLiteral("> access for %1, mask %2; state; Ldata").arg(user->name).arg(user->mask), s);
        // Two frames: access, then state and Ldata together.
        sendFrame(s, accessSection(*user));
        sendFrame(s, m_device.stateSection() + m_device.ldataSection());
        return;
    }
    log(QStringLiteral("< %1").arg(trimmed.left(200)), s);
    if (trimmed.compare(QLatin1String("getlist"), Qt::CaseInsensitive) == 0) {
        if (!s->user) {
            log(QStringLiteral("! getlist before a login: ignored"), s);
            return;
        }
        // Unsent bytes are the queued chunks less the part of the front one already written:
        // chunks of 300 and 200 with offset 100 leave 400.
        qsizetype pending = -s->outputOffset;
        for (const QByteArray& c : s->output)
            pending += c.size();
        // A client that asks again and again without reading would otherwise pile up
        // whole lists in memory.
        if (pending > kMaxPendingOutput) {
            log(QStringLiteral("! getlist while %1 bytes of earlier replies are unread: ignored")
                    .arg(pending),
                s);
            return;
        }
        try {
            // The list is rebuilt from the folders on each request, so it reflects the files as
            // they are now.
            ListReply reply = buildListReply(m_config.folders, m_config.presenter);
            for (const QString& skipped : reply.skipped)
                log(QStringLiteral("! cannot read %1").arg(skipped), s);
            qsizetype bytes = 0;
            for (const QByteArray& c : reply.chunks)
                bytes += c.size();
            log(QStringLiteral("> datfiles: %1 record lines, %2 recordings, %3 bytes")
                    .arg(reply.recordCount)
                    .arg(reply.recordingCount)
                    .arg(bytes),
                s);
            sendChunks(s, std::move(reply.chunks));
        } catch (const AppError& e) {
            log(QStringLiteral("! cannot build the list: %1").arg(e.message()), s);
        }
        return;
    }
    if (trimmed.startsWith(QLatin1String("newmode,"), Qt::CaseInsensitive)) {
        if (!s->user) {
            log(QStringLiteral("! newmode before a login: ignored"), s);
            return;
        }
        // "newmode,2,1,5" gives v = {2, 1, 5}; the line is zero-based here and logged as v[0] + 1.
        const QStringList parts = trimmed.mid(8).split(QLatin1Char(','));
        int v[3] = {0, 0, 0};
        bool ok = parts.size() == 3;
        for (int i = 0; ok && i < 3; ++i)
            v[i] = parts[i].trimmed().toInt(&ok);
        QString why;
        bool applied = false;
        // Mask bit 11 allows mode changes; bits 0 up to kDeviceLines - 1 allow each line.
        if (!ok)
            why = QStringLiteral("expected newmode,line,mode,number");
        else if (!(s->user->mask & (1u << 11)))
            why = QStringLiteral("the user may not change modes");
        else if (v[0] < 0 || v[0] >= kDeviceLines || !(s->user->mask & (1u << v[0])))
            why = QStringLiteral("the user may not use line %1").arg(v[0] + 1);
        else
            applied = m_device.applyNewMode(v[0], v[1], v[2], &why);
        if (applied) {
            log(QStringLiteral("> Ldata to every user (line %1 mode %2 number %3 in time band %4)")
                    .arg(v[0] + 1)
                    .arg(v[1])
                    .arg(v[2])
                    .arg(m_device.timeBand),
                s);
            // A change reaches every logged-in session, the sender included.
            broadcast(m_device.ldataSection());
        } else {
            // The unchanged tables tell the client what the device really holds.
            log(QStringLiteral("! newmode refused: %1; > Ldata unchanged").arg(why), s);
            sendFrame(s, m_device.ldataSection());
        }
        return;
    }
    log(QStringLiteral("! unknown command ignored"), s);
}

QStringList RecorderServer::accessSection(const SimUser& user) const {
    // Frame: "access", the mask, the name, then the five presented folders.
    return QStringList{QStringLiteral("access"), QString::number(user.mask), user.name} + m_presentedFolders;
}

void RecorderServer::sendFrame(Session* s, const QStringList& lines) {
    sendChunks(s, {frame(lines)});
}

void RecorderServer::sendChunks(Session* s, QByteArrayList chunks) {
    if (s->closed) return;
    // Empty chunks are not queued.
    for (QByteArray& c : chunks)
        if (!c.isEmpty()) s->output.push_back(std::move(c));
    pump(s);
}

void RecorderServer::pump(Session* s) {
    // Feed the socket a slice at a time, so that a list of a million calls never sits
    // twice in memory.
    constexpr qsizetype slice = 256 * 1024;
    // At most four slices (1 MiB) wait in the socket's buffer; each bytesWritten signal calls pump
    // again to add more.
    while (!s->closed && s->socket && !s->output.empty() && s->socket->bytesToWrite() < 4 * slice) {
        const QByteArray& front = s->output.front();
        // A 600 KiB chunk goes out as 256, 256 and 88 KiB.
        const qsizetype n = std::min(slice, front.size() - s->outputOffset);
        const qint64 written = s->socket->write(front.constData() + s->outputOffset, n);
        if (written < 0) {
            log(QStringLiteral("! write failed: %1").arg(s->socket->errorString()), s);
            // The abort leads to disconnected, and so to onDisconnected.
            s->socket->abort();
            return;
        }
        s->outputOffset += written;
        if (s->outputOffset >= front.size()) {
            s->output.pop_front();
            s->outputOffset = 0;
        }
    }
}

void RecorderServer::broadcast(const QStringList& lines) {
    // The frame is built once and the same bytes are queued for each session.
    const QByteArray bytes = frame(lines);
    // Copy the list: a failed write can close a session while we walk it.
    std::vector<Session*> targets;
    // Only sessions with a login receive broadcasts.
    for (auto& s : m_sessions)
        if (!s->closed && s->user) targets.push_back(s.get());
    for (Session* s : targets)
        sendChunks(s, {bytes});
}

// ---------------------------------------------------------------------------------------
// Live traffic

QString RecorderServer::liveStep() {
    // Covers calls to liveStep when start made no factory; the high sequence keeps live names
    // apart from generated ones.
    if (!m_factory) {
        m_factory = std::make_unique<demo::CallFactory>(m_config.liveSeed);
        m_factory->setSequence(900000);
    }
    ++m_liveSteps;
    try {
        // Steps 5, 10, 15 and so on make a lost call, the others a call; the return value names
        // what happened.
        if (m_liveSteps % 5 == 0) {
            liveLost();
            return QStringLiteral("lost");
        }
        liveCall();
        return QStringLiteral("newcall");
    } catch (const AppError& e) {
        log(QStringLiteral("! live traffic: %1").arg(e.message()));
        return QStringLiteral("error");
    }
}

void RecorderServer::liveCall() {
    const QDateTime now = QDateTime::currentDateTime();
    demo::DemoCall call = m_factory->makeCall(now.date(), now.time());
    call.sequence = m_factory->nextSequence();
    // Live calls talk at most 90 s.
    call.durationSec = std::min(call.durationSec, 90);
    // The call has just ended: it started its ring and talk time ago (not before midnight).
    const int startSec =
        std::max(0, now.time().msecsSinceStartOfDay() / 1000 - call.ringSec - call.durationSec);
    // Just after midnight the start is clamped: at 00:01:00 with 20 s of ringing and 90 s of talk,
    // 60 - 110 is negative, so the call starts at 00:00:00.
    call.start = QTime(0, 0).addSecs(startSec);
    // The client names a live call's recording with a lower-case extension.
    call.recordingExtension = QStringLiteral(".wav");

    // Only incoming calls get a caller notice ahead of the newcall line.
    if (!call.outgoing)
        broadcast({QStringLiteral("caller"), QString::number(call.sequence), call.number,
                   QString::number(call.line)});

    const QString unit = call.onSlave() ? m_config.folders.slave : m_config.folders.master;
    // If no Voicelogs folder is found it is created under the unit's folder.
    QString voicelogs = findChildFolder(unit, QStringLiteral("Voicelogs"));
    if (voicelogs.isEmpty()) {
        voicelogs = QDir(unit).filePath(QStringLiteral("Voicelogs"));
        QDir().mkpath(voicelogs);
    }
    // The recording is written before the record lines, so a record never points to a file that is
    // not there yet.
    demo::writeRecording(voicelogs, call, m_config.liveWavMode);
    demo::appendCallRecord(unit, call);
    log(QStringLiteral("> live call %1 on line %2 (%3)")
            .arg(call.recordingName())
            .arg(call.line)
            .arg(call.outgoing ? QStringLiteral("outgoing") : QStringLiteral("incoming")));
    // The recorder announces the call once it has logged it; give the caller notice a
    // moment of its own first.
    const int delayMs =
        std::min(2000, m_config.liveIntervalSec > 0 ? m_config.liveIntervalSec * 500 : 0); // the shortest gap
    // The newcall delay is half the shortest gap in milliseconds, capped at 2 s: 3 s gives 1500 ms
    // and 10 s gives 2000 ms. Outgoing calls had no caller notice and are announced at once. The
    // record line is captured now, when the timer is set.
    QTimer::singleShot(call.outgoing ? 0 : delayMs, this, [this, line = demo::newcallLine(call)] {
        broadcast({QStringLiteral("newcall"), line});
    });
}

void RecorderServer::liveLost() {
    const QDateTime now = QDateTime::currentDateTime();
    const demo::LostCall lost = m_factory->makeLost(now.date(), now.time());
    // Defaults to lost.csv, but an existing file whose name differs only in case is used instead.
    QString file = QDir(m_config.folders.lost).filePath(QStringLiteral("lost.csv"));
    for (const QString& name : QDir(m_config.folders.lost).entryList(QDir::Files))
        if (name.compare(QLatin1String("lost.csv"), Qt::CaseInsensitive) == 0)
            file = QDir(m_config.folders.lost).filePath(name);
    demo::appendLostCall(file, lost);
    log(QStringLiteral("> live lost call from %1 on line %2").arg(lost.number).arg(lost.line));
    // The time is sent as hh:mm:ss with zero padding.
    broadcast({QStringLiteral("lost"), demo::formatRecordDate(lost.date),
               QString::asprintf("%02d:%02d:%02d", lost.time.hour(), lost.time.minute(), lost.time.second()),
               lost.number, QString::number(lost.line)});
}

} // namespace drevan::sim
