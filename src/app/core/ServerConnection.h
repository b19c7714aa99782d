#pragma once
// The TCP link to the recorder's server: opens and closes the connection, feeds the
// byte stream to the line framer and writes command lines.
#include "link/Commands.h"
#include "link/LineFramer.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <optional>

class QTcpSocket;

namespace drevan {

// The port text: a number from 1 to 65535, a service name known to the system, or
// "telnet"; nothing else.
std::optional<quint16> resolvePort(const QString& text);

class ServerConnection : public QObject, public link::CommandWriter {
    Q_OBJECT
  public:
    // A connect attempt that has not succeeded by then takes the failure path.
    static constexpr int ConnectTimeoutMs = 20000;
    // Error code reported when the port text names no port.
    static constexpr int BadPortError = 10022;

    explicit ServerConnection(QObject* parent = nullptr);
    ~ServerConnection() override;

    // Starts connecting; the outcome arrives as connected() or as connectFailed() then
    // closed(). A socket that is not idle is aborted first (its closed() comes first).
    void open(const QString& host, const QString& portText);
    void close(); // closed() follows when a connection was open or opening
    bool isIdle() const;
    bool isConnected() const override;
    void write(const QByteArray& line) override;

    QHostAddress peerAddress() const;
    QString peerAddressText() const; // dotted IPv4 (mapped addresses shown plain)
    bool peerIsThisMachine() const;

    link::LineFramer& framer() { return m_framer; }

  Q_SIGNALS:
    void connected();
    void connectFailed(int errorCode);
    void closed();
    void repliesReady(); // the framer holds at least one complete reply
    // Replies over the framer's limits were dropped (each counted once).
    void repliesDropped(int count);

  private:
    void onReadyRead();
    void onDisconnected();
    void failConnect(int code);
    void feed(QByteArrayView bytes);

    QTcpSocket* m_socket = nullptr;
    QTimer m_connectTimer;
    link::LineFramer m_framer;
    bool m_opening = false;
    bool m_open = false;
    quint64 m_attempt = 0; // numbers the connect attempts
};

} // namespace drevan
