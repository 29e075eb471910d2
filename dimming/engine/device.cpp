#include "dimming/engine/device.h"

#include "dimming/engine/port_claim.h"
#include "dimming/engine/port_lister.h"
#include "dimming/engine/port_output.h"
#include "dimming/engine/server_connection.h"

#include "network/port_url.hpp"

#include <QDebug>

namespace {
vistrel::network::port_url_reading readName(const QString &name)
{
    return vistrel::network::read_port_url(name.toStdString());
}
}  // namespace

Device::Device(QObject *parent)
    : QObject(parent)
    , chunk(chunkSize, '\0')
{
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
    return connection || port.isOpen();
}

bool Device::serverRefused() const
{
    return connection && connection->refused();
}

void Device::setPortName(const QString &portName)
{
    name = portName;
}

bool Device::open()
{
    close();
    if (isServerPort()) {
        const vistrel::network::port_url_reading url = readName(name);
        if (url.what != vistrel::network::port_url_reading::outcome::url) {
            qDebug().noquote() << QString::fromStdString(
                vistrel::network::malformed_url_text(name.toStdString(), url.problem));
            return false;
        }
        connection = std::make_unique<ServerConnection>(url.url, connectBound);
        if (!connection->open())
            connection.reset();
        return connection != nullptr;
    }
    port.setPortName(name);
    // No line settings: the device is a USB virtual serial port.
    if (!port.open(QIODevice::ReadWrite))
        return false;
    if (claimPortOrClose(port))
        return true;
    qDebug() << "port in use by another program:" << name;
    return false;
}

void Device::close() noexcept
{
    try {
        connection.reset();
        closeDroppingOutput(port);
    } catch (...) {
    }
}

bool Device::finish()
{
    if (connection)
        connection->close();
    const bool reached = !serverRefused();
    close();
    return reached;
}

bool Device::outputWaiting()
{
    if (connection)
        return connection->outputWaiting();
    return ::outputWaiting(port);
}

bool Device::write(const QByteArray &data)
{
    if (connection)
        return connection->write(data);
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
    if (connection)
        return connection->read(data);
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
