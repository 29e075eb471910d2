// The windowed program's handle on the device's serial port: remembers the chosen
// port name, opens and closes the port, writes a whole request and drains what has
// arrived. It connects no signal of a serial port and never waits on it.
//
// A name "socket://HOST:PORT" or "rfc2217://HOST:PORT" is a port exported by a serial port
// server (ser2net): open() connects to it, waiting for at most the connect bound, and the
// connection's own layer (telnet, the server's refusal) is taken off as its bytes come, so that
// read() gives the device's bytes as the port itself would (server_connection.h).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <memory>

class ServerConnection;

class Device : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype chunkSize = 1024;

    explicit Device(QObject *parent = nullptr);
    ~Device() override;

    const QString &portName() const { return name; }
    // Takes effect at the next open; an open port is not touched.
    void setPortName(const QString &portName);

    // Closes the port if open, then opens it under the stored name for reading and writing,
    // for this process alone: false also when another program holds the port. A server's port
    // is connected within the connect bound; false when it cannot be, or the URL is malformed.
    bool open();
    // How long open() may wait for a server's port to connect.
    void setConnectBound(int milliseconds) { connectBound = milliseconds; }
    // Whether the stored name is a server's port (a socket:// or rfc2217:// URL, well formed
    // or not): such a port is not searched for among the USB devices.
    bool isServerPort() const;
    // Whether the server closed the connection in place of the device's first byte: it
    // refused it (another user holds the port, or its device is gone).
    bool serverRefused() const;
    // Closes the port at once: what the device has not taken is dropped, never waited for. A
    // server's port is closed as ServerConnection::close() tells.
    void close() noexcept;
    // Closes the port; false when it was a server's port whose server turned out, as the
    // connection ended, to have refused it: the request never reached the device.
    bool finish();
    // True while bytes written still wait for the device to take them.
    bool outputWaiting();
    // Writes every byte and hands them to the system at once; false as soon as a write call fails.
    bool write(const QByteArray &data);
    // Appends every byte that can be read now; false if a read call fails or the port has
    // failed to read since it was opened (the device has hung up).
    bool read(QByteArray &data);
    bool isOpen() const;

    // Names of the ports whose USB identifiers match, in the order the port lister gives them.
    static QStringList availablePorts(quint16 vendorId, quint16 productId);

private:
    bool lineFailed() const;

    QSerialPort port;
    QString name;
    QByteArray chunk;
    std::unique_ptr<ServerConnection> connection;  // while a server's port is open
    int connectBound = 500;
};
