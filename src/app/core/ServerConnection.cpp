/*
 * Keeps one QTcpSocket at a time and tracks it with two flags: idle, opening (m_opening) and open
 * (m_open). A single-shot timer limits how long the opening phase may last. open() resolves the
 * port text, creates the socket and wires its signals, and those signals move the state on. Every
 * path that ends an attempt or a connection goes through failConnect() or onDisconnected(), which
 * release the socket and emit closed(). Incoming bytes go to the line framer, and repliesReady()
 * follows once it holds a complete reply; error codes are the socket's error number plus 10000.
 */
#include "app/core/ServerConnection.h"

#include <QNetworkInterface>
#include <QTcpSocket>

#include <netdb.h>

namespace drevan {

// A text that parses as a decimal number decides alone: " 23 " gives 23, while "0" or "70000" give
// no port and never reach the service lookup. Any other text is looked up among the system's TCP
// services, whose port comes back in network byte order. "telnet" is still accepted when the
// system's list lacks it.
std::optional<quint16> resolvePort(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    if (ok) return (n >= 1 && n <= 65535) ? std::optional<quint16>(quint16(n)) : std::nullopt;
    const QByteArray name = t.toLatin1();
    if (const servent* s = ::getservbyname(name.constData(), "tcp"))
        return quint16(ntohs(quint16(s->s_port)));
    if (t.compare(QLatin1String("telnet"), Qt::CaseInsensitive) == 0) return quint16(23);
    return std::nullopt;
}

ServerConnection::ServerConnection(QObject* parent) : QObject(parent) {
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // The timer fails only an attempt that is still opening, and it takes the same path as a
        // socket error, with 10000 plus the timeout error number as the code.
        if (m_opening) failConnect(int(QAbstractSocket::SocketTimeoutError) + 10000);
    });
}

ServerConnection::~ServerConnection() {
    if (m_socket) {
        // Signals are cut before the abort so that the abort's error or disconnected signals
        // cannot run handlers on an object being destroyed; the socket is a child of this object
        // and is deleted with it.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool ServerConnection::isIdle() const {
    return !m_opening && !m_open;
}
bool ServerConnection::isConnected() const {
    return m_open && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ServerConnection::open(const QString& host, const QString& portText) {
    if (!isIdle()) {
        // The old attempt's closed steps run before the new attempt starts. An attempt
        // with a port text that names no port has no socket yet.
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        m_opening = m_open = false;
        m_connectTimer.stop();
        m_framer.reset();
        Q_EMIT closed();
    }
    const auto port = resolvePort(portText);
    m_opening = true;
    // Each attempt gets a fresh number, and the queued check below compares against it, so a
    // bad-port report from an attempt that open() has since replaced is dropped.
    const quint64 attempt = ++m_attempt;
    if (!port) {
        // Report on the next turn of the loop, like a real connect failure; a later
        // attempt that has started meanwhile is not this one's to fail.
        QMetaObject::invokeMethod(
            this,
            [this, attempt] {
                if (attempt == m_attempt) failConnect(BadPortError);
            },
            Qt::QueuedConnection);
        return;
    }
    m_socket = new QTcpSocket(this);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 0);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        m_opening = false;
        m_open = true;
        Q_EMIT connected();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // Errors count only while opening; a refused connection, for example, reports 10000 plus
        // ConnectionRefusedError's number, which is 0, giving 10000. Errors after the connection
        // is up end through onDisconnected instead.
        if (m_opening) failConnect(int(e) + 10000);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ServerConnection::onDisconnected);
    // The timer starts before connectToHost, so the time limit covers the whole attempt, host
    // lookup included.
    m_connectTimer.start();
    m_socket->connectToHost(host.trimmed(), *port);
}

void ServerConnection::failConnect(int code) {
    // The guard keeps failConnect to once per attempt, whichever of the timer, a socket error or
    // close() reaches it first.
    if (!m_opening) return;
    m_opening = false;
    m_connectTimer.stop();
    if (m_socket) {
        // The socket is cut off before the abort so the abort cannot re-enter these handlers, and
        // deleteLater is used because this may be running inside one of the socket's own signals;
        // connectFailed always comes before closed.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    Q_EMIT connectFailed(code);
    m_framer.reset();
    Q_EMIT closed();
}

void ServerConnection::close() {
    if (m_opening) {
        failConnect(int(QAbstractSocket::OperationError) + 10000);
        return;
    }
    if (m_open && m_socket) m_socket->disconnectFromHost();
    // If disconnectFromHost emitted disconnected at once, onDisconnected has already cleared
    // m_open and this check fails; if the socket is unconnected without that signal, the closing
    // steps run here, and the m_open guard keeps them to once.
    if (m_open && m_socket && m_socket->state() == QAbstractSocket::UnconnectedState) onDisconnected();
}

void ServerConnection::onDisconnected() {
    if (!m_open) return;
    m_open = false;
    if (m_socket) {
        // Whatever was still buffered belongs to the stream too.
        if (m_socket->bytesAvailable() > 0) feed(m_socket->readAll());
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_framer.reset();
    if (m_framer.hasReply()) Q_EMIT repliesReady();
    Q_EMIT closed();
}

void ServerConnection::onReadyRead() {
    if (!m_socket) return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty()) return;
    feed(bytes);
    if (m_framer.hasReply()) Q_EMIT repliesReady();
}

void ServerConnection::feed(QByteArrayView bytes) {
    m_framer.feed(bytes);
    if (const int dropped = m_framer.takeDroppedFrames()) Q_EMIT repliesDropped(dropped);
}

void ServerConnection::write(const QByteArray& line) {
    // Lines written while not connected are dropped without notice.
    if (isConnected()) m_socket->write(line);
}

QHostAddress ServerConnection::peerAddress() const {
    if (!m_socket) return {};
    QHostAddress a = m_socket->peerAddress();
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : a;
}

QString ServerConnection::peerAddressText() const {
    return peerAddress().toString();
}

bool ServerConnection::peerIsThisMachine() const {
    const QHostAddress a = peerAddress();
    if (a.isNull()) return false;
    if (a.isLoopback()) return true;
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        if (own.isEqual(a, QHostAddress::TolerantConversion)) return true;
    return false;
}

} // namespace drevan
