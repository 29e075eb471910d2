#include "dimming/engine/device.h"

#include "dimming/engine/port_claim.h"
#include "dimming/engine/port_lister.h"
#include "dimming/engine/port_output.h"

#include "network/port_url.hpp"
#include "network/remote_line.hpp"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSignalBlocker>

#include <string>

namespace {
// The pause before a refused connection is made again.
constexpr int retryPause = 20;

vistrel::network::port_url_reading readName(const QString &name)
{
    return vistrel::network::read_port_url(name.toStdString());
}
}  // namespace

Device::Device(QObject *parent)
    : QObject(parent)
    , chunk(chunkSize, '\0')
{
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(retryPause);
    connect(&retryTimer, &QTimer::timeout, this, &Device::reconnect);
    connect(&socket, &QTcpSocket::connected, this, &Device::onConnected);
    connect(&socket, &QTcpSocket::readyRead, this, &Device::takeFromServer);
    connect(&socket, &QTcpSocket::disconnected, this, &Device::onServerClosed);
    connect(&socket, &QTcpSocket::errorOccurred, this, &Device::onServerClosed);
}

Device::~Device()
{
    close();
}

bool Device::isServerPort() const
{
    return readName(name).what != vistrel::network::port_url_reading::outcome::not_a_url;
}

bool Device::isOpen() const
{
    return line ? socket.isOpen() || serverClosed : port.isOpen();
}

void Device::setPortName(const QString &portName)
{
    name = portName;
}

bool Device::open()
{
    close();
    if (isServerPort())
        return openServerPort();
    port.setPortName(name);
    // No line settings: the device is a USB virtual serial port.
    if (!port.open(QIODevice::ReadWrite))
        return false;
    if (claimPortOrClose(port))
        return true;
    qDebug() << "port in use by another program:" << name;
    return false;
}

bool Device::openServerPort()
{
    const vistrel::network::port_url_reading url = readName(name);
    if (url.what != vistrel::network::port_url_reading::outcome::url) {
        qDebug().noquote() << QString::fromStdString(
            vistrel::network::malformed_url_text(name.toStdString(), url.problem));
        return false;
    }
    line = std::make_unique<vistrel::network::remote_line>(url.url.scheme);
    serverHost = QString::fromStdString(url.url.host);
    serverPort = url.url.port;
    serverScheme = int(url.url.scheme);
    retryDeadline.setRemainingTime(connectBound);
    written.clear();
    if (!line->problem().empty()) {
        qDebug().noquote() << QString::fromStdString(line->problem());
        line.reset();
        return false;
    }
    socket.connectToHost(serverHost, serverPort);
    if (!socket.waitForConnected(connectBound)) {
        qDebug() << "cannot connect to" << name << socket.errorString();
        close();
        return false;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

void Device::takeFromServer()
{
    // A closed socket has nothing left: Qt hands over what came before the close first.
    if (!line || lineBroken || !socket.isOpen())
        return;
    const QByteArray received = socket.readAll();
    if (received.isEmpty())
        return;
    std::string device;
    std::string answers;
    if (!line->receive(received.constData(), std::size_t(received.size()), device, answers)) {
        qDebug().noquote() << QString::fromStdString(line->problem());
        lineBroken = true;
    }
    deviceBytes.append(device.data(), qsizetype(device.size()));
    if (!answers.empty()) {
        socket.write(answers.data(), qint64(answers.size()));
        socket.flush();
    }
}

void Device::onServerClosed()
{
    if (!line || serverClosed || retryTimer.isActive())
        return;
    takeFromServer();
    if (reconnecting) {
        // The connection could not be made again.
        reconnectFailed = true;
        serverClosed = true;
        qDebug() << "cannot connect again to" << name << socket.errorString();
        return;
    }
    if (line->closed().what == vistrel::network::connection_end::kind::in_use
        && retryDeadline.remainingTime() > retryPause) {
        reconnecting = true;
        retryTimer.start();
        return;
    }
    serverClosed = true;
    const vistrel::network::connection_end end = line->closed();
    if (end.what != vistrel::network::connection_end::kind::dropped)
        qDebug().noquote() << "the server refused the connection -" << QString::fromStdString(end.text);
}

void Device::reconnect()
{
    line = std::make_unique<vistrel::network::remote_line>(vistrel::network::port_scheme(serverScheme));
    {
        // The refused connection is gone already: its end is no news.
        const QSignalBlocker quiet(socket);
        socket.abort();
    }
    socket.connectToHost(serverHost, serverPort);
    // The connect is bounded as the first one was.
    const qint64 left = retryDeadline.remainingTime();
    QTimer::singleShot(int(qMax<qint64>(left, 0)), &socket, [this] {
        if (!reconnecting || socket.state() == QAbstractSocket::ConnectedState)
            return;
        const QSignalBlocker quiet(socket);
        socket.abort();
        reconnectFailed = true;
        serverClosed = true;
        qDebug() << "cannot connect again to" << name << "within the connect bound";
    });
}

void Device::onConnected()
{
    if (!reconnecting || !line)
        return;
    reconnecting = false;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    std::string out;
    line->send(written.constData(), std::size_t(written.size()), out);
    socket.write(out.data(), qint64(out.size()));
    socket.flush();
}

bool Device::serverRefused() const
{
    return line && serverClosed
        && (reconnectFailed || line->closed().what != vistrel::network::connection_end::kind::dropped);
}

void Device::closeConnection()
{
    // Ends the connection as the server expects it to end: the request goes out, this side
    // stops sending, and the close waits, within the connect bound, until the server has passed
    // on what it has for the device and closed its side (ser2net takes milliseconds). A
    // connection closed at once may lose what the server has not passed on yet, and keeps the
    // server's port busy for the next connection a while longer. What the device sends
    // meanwhile is dropped, as a serial port drops it at its close.
    QDeadlineTimer deadline(connectBound);
    if (socket.state() == QAbstractSocket::ConnectedState && !serverClosed) {
        socket.flush();
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime())))
            ;
        if (endSending(socket)) {
            while (socket.state() == QAbstractSocket::ConnectedState
                && socket.waitForReadyRead(int(deadline.remainingTime())))
                socket.readAll();
        }
    }
    // Set before the abort, whose disconnected signal then finds nothing to do.
    serverClosed = true;
    socket.abort();
    line.reset();
}

void Device::close() noexcept
{
    try {
        if (line)
            closeConnection();
        serverClosed = false;
        lineBroken = false;
        reconnecting = false;
        reconnectFailed = false;
        retryTimer.stop();
        deviceBytes.clear();
        closeDroppingOutput(port);
    } catch (...) {
    }
}

bool Device::outputWaiting()
{
    // A connection being made again has not passed the request on yet.
    if (line)
        return reconnecting || socket.bytesToWrite() > 0;
    return ::outputWaiting(port);
}

bool Device::write(const QByteArray &data)
{
    if (line) {
        if (serverClosed || lineBroken)
            return false;
        written.append(data);
        if (reconnecting)
            return true;  // written when the connection has been made again
        std::string out;
        line->send(data.constData(), std::size_t(data.size()), out);
        if (socket.write(out.data(), qint64(out.size())) != qint64(out.size()))
            return false;
        socket.flush();
        return true;
    }
    qsizetype taken = 0;
    while (taken < data.size()) {
        const qint64 result = port.write(data.constData() + taken, data.size() - taken);
        // A call that takes nothing would never finish the loop; it counts as a failure.
        if (result <= 0)
            return false;
        taken += static_cast<qsizetype>(result);
    }
    // The port writes from its buffer only when the event loop runs again; closing it before
    // that (an exchange with a wait of 0 ms) drops what is still there. The bytes go to the
    // system now, without waiting; what it cannot take at once still leaves from the buffer.
    port.flush();
    return true;
}

bool Device::lineFailed() const
{
    // Once the device has hung up, the port reads nothing and never fails a read call: the
    // failure shows only in its error, which the next open clears.
    const QSerialPort::SerialPortError error = port.error();
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
}

bool Device::read(QByteArray &data)
{
    if (line) {
        takeFromServer();
        data.append(deviceBytes);
        deviceBytes.clear();
        return !serverClosed && !lineBroken;
    }
    for (;;) {
        const qint64 result = port.read(chunk.data(), chunk.size());
        if (result < 0)
            return false;
        if (result == 0)
            return !lineFailed();
        data.append(chunk.constData(), static_cast<qsizetype>(result));
    }
}

QStringList Device::availablePorts(quint16 vendorId, quint16 productId)
{
    QStringList names;
    const auto ports = portLister()();
    for (const PortDescription &port : ports) {
        if (port.vendorIdentifier == vendorId && port.productIdentifier == productId) {
            names.append(port.portName);
            qDebug() << "appending " << port.portName;
        } else {
            qDebug() << Qt::hex << "name: " << port.portName << "description " << port.description << "manufacturer "
                     << port.manufacturer << "productIdentifier" << port.productIdentifier.value_or(0) << "serialNumber"
                     << port.serialNumber << "systemLocation " << port.systemLocation << "vendorIdentifier "
                     << port.vendorIdentifier.value_or(0);
        }
    }
    return names;
}
