#pragma once
// The client side of the recorder's protocol for the simulator's tests, with a framing of
// its own (not the client's), so that the two sides are checked apart.
#include "platform/Codec.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>

// A client of the recorder's protocol: sends command lines, collects framed replies.
class ProtocolClient : public QObject {
  public:
    explicit ProtocolClient(quint16 port) {
        connect(&socket, &QTcpSocket::readyRead, this, [this] { read(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() {
        return socket.state() == QAbstractSocket::ConnectedState || socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes) { socket.write(bytes); }
    void command(const QString& line) { send(drevan::codec::toAnsi(line) + "\r\n"); }

    QList<QStringList> frames;

  private:
    void read() {
        buffer += socket.readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n")) >= 0) {
            const QString line = drevan::codec::fromAnsi(buffer.left(end));
            buffer.remove(0, end + 2);
            if (!inFrame) {
                inFrame = line.compare(QLatin1String("data:"), Qt::CaseInsensitive) == 0;
                if (inFrame) current.clear();
            } else if (line.compare(QLatin1String(":end"), Qt::CaseInsensitive) == 0) {
                inFrame = false;
                frames.append(current);
            } else {
                current.append(line);
            }
        }
    }

  public:
    QTcpSocket socket;

  private:
    QByteArray buffer;
    bool inFrame = false;
    QStringList current;
};
