// The connection to a serial port server (ser2net) that exports the device's port, for the
// windowed program's Device: a QTcpSocket through the connection's own layer (telnet on
// rfc2217://, the server's refusal), so that read() gives the device's bytes as the port itself
// would. The telnet negotiation is answered as it comes, while the engine waits.
//
// ser2net refuses a connection while it is still ending the one before: a refused connection
// never reached the device, so it is made again, and what was written on it written again,
// until the connect bound has passed since open().
#pragma once

#include "network/port_url.hpp"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace vistrel::network {
class remote_line;
}

class ServerConnection : public QObject
{
    Q_OBJECT

public:
    // The pause before a refused connection is made again.
    static constexpr int retryPause = 20;

    ServerConnection(const vistrel::network::port_url &url, int connectBound, QObject *parent = nullptr);
    ~ServerConnection() override;

    // Connects, waiting for at most the connect bound; false when the connection cannot be made
    // or this build cannot speak the URL's protocol.
    bool open();
    // Ends the connection as the server expects it to end: the request goes out, this side
    // stops sending, and the close waits, within the connect bound, until the server has passed
    // on what it has for the device and closed its side (ser2net takes milliseconds). A
    // connection closed at once may lose what the server has not passed on yet, and keeps the
    // server's port busy for the next connection a while longer. What the device sends meanwhile
    // is dropped, as a serial port drops it at its close.
    void close();
    bool write(const QByteArray &data);
    // Appends the device's bytes that have come; false once the server has closed the
    // connection or broken the telnet protocol.
    bool read(QByteArray &data);
    // True while the request has not gone to the server: in the socket's buffer, or waiting for
    // a connection being made again.
    bool outputWaiting() const;
    // Whether the server closed the connection in place of the device's first byte (another
    // user holds the port, or its device is gone), also when that showed only at close(), or the
    // connection could not be made again.
    bool refused() const;

private:
    void takeFromServer();
    void onServerClosed();
    void reconnect();
    void onConnected();

    QString host;
    quint16 port;
    vistrel::network::port_scheme scheme;
    int connectBound;
    QTcpSocket socket;
    std::unique_ptr<vistrel::network::remote_line> line;
    QByteArray deviceBytes;  // the device's bytes that came, not read yet
    QByteArray written;  // the device's bytes written since open()
    QDeadlineTimer retryDeadline;
    QTimer retryTimer;
    bool serverClosed = false;
    bool lineBroken = false;
    bool reconnecting = false;
    bool reconnectFailed = false;
    bool closing = false;
    bool refusedAtClose = false;
};
