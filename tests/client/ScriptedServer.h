#pragma once
// A server that says exactly what a test tells it to, when it is told: replies cut into
// segments of any size, a connection closed in the middle of a reply, a request that is
// never answered. Commands received are kept, one line each, without CR LF.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>

namespace drevan::testing {

class ScriptedServer : public QObject {
  public:
    // Called for every command line; the test answers through send() and closeWhenSent().
    std::function<void(const QByteArray& line)> onLine;
    QList<QByteArray> received;
    int connections = 0;

    ScriptedServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                if (m_socket) m_socket->abort();
                m_socket = s;
                m_input.clear();
                m_output.clear();
                m_closeWhenSent = false;
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readLines(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_pump.setInterval(0);
        QObject::connect(&m_pump, &QTimer::timeout, this, [this] { pumpOnce(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    bool hasClient() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    int count(const QByteArray& command) const { return int(received.count(command)); }

    // Proves a command was NOT sent: `write` (the client's own connection) sends a marker
    // line after everything the client has written so far, and the server waits for it.
    // One socket keeps its order, so any earlier command is in `received` by then, however
    // late it travelled; a fixed wait would pass when it was merely slow. The marker is
    // taken out of `received` again: it is not the client's.
    template <typename Write> bool barrier(Write write, int timeoutMs) {
        static const QByteArray marker = QByteArrayLiteral("-- barrier --");
        write(marker + QByteArrayLiteral("\r\n"));
        QDeadlineTimer deadline(timeoutMs);
        while (count(marker) == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return received.removeAll(marker) > 0;
    }

    // `chunk` 0 writes the bytes at once; otherwise `chunk` bytes per turn of the event
    // loop, each flushed on its own, so that the client reads them in separate segments.
    void send(const QByteArray& bytes, int chunk = 0) {
        if (chunk <= 0) {
            m_output.push_back(bytes);
        } else {
            for (qsizetype i = 0; i < bytes.size(); i += chunk)
                m_output.push_back(bytes.mid(i, chunk));
        }
        if (!m_pump.isActive()) m_pump.start();
    }
    // Closes the connection once everything queued has been written.
    void closeWhenSent() {
        m_closeWhenSent = true;
        if (!m_pump.isActive()) m_pump.start();
    }

  private:
    void readLines(QTcpSocket* s) {
        m_input += s->readAll();
        qsizetype end;
        while ((end = m_input.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_input.left(end);
            m_input.remove(0, end + 2);
            received.append(line);
            if (onLine) onLine(line);
        }
    }

    void pumpOnce() {
        if (!m_socket) {
            m_pump.stop();
            return;
        }
        if (!m_output.empty()) {
            m_socket->write(m_output.front());
            m_socket->flush();
            m_output.pop_front();
            return;
        }
        m_pump.stop();
        if (m_closeWhenSent) {
            m_closeWhenSent = false;
            m_socket->disconnectFromHost(); // writes what is still buffered first
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_input;
    std::deque<QByteArray> m_output;
    bool m_closeWhenSent = false;
    QTimer m_pump;
};

} // namespace drevan::testing
