/*
 * Connects to the serial port server through a QTcpSocket and passes each received chunk through
 * remote_line. remote_line splits the chunk into the device's bytes, kept in deviceBytes until
 * read(), and protocol answers, written back at once. Everything written is also kept in written.
 * When the server closes the connection with an in_use end, reconnect() builds a fresh line and
 * connects again, and onConnected() sends all of written again. serverClosed, reconnecting,
 * reconnectFailed and refusedAtClose record how the connection ended, and refused() combines them.
 */
#include "dimming/engine/server_connection.h"

#include "dimming/engine/port_output.h"

#include "network/remote_line.hpp"

#include <QDebug>
#include <QSignalBlocker>

#include <string>

ServerConnection::ServerConnection(const vistrel::network::port_url &url, int bound, QObject *parent)
    : QObject(parent)
    , host(QString::fromStdString(url.host))
    , port(url.port)
    , scheme(url.scheme)
    , connectBound(bound)
    , line(std::make_unique<vistrel::network::remote_line>(url.scheme))
{
    // Single shot: each refusal arms one retry, and a further refusal arms it again from
    // onServerClosed.
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(retryPause);
    connect(&retryTimer, &QTimer::timeout, this, &ServerConnection::reconnect);
    connect(&socket, &QTcpSocket::connected, this, &ServerConnection::onConnected);
    connect(&socket, &QTcpSocket::readyRead, this, &ServerConnection::takeFromServer);
    // disconnected and errorOccurred can both fire for one close; the guards at the start of
    // onServerClosed make the second call return at once.
    connect(&socket, &QTcpSocket::disconnected, this, &ServerConnection::onServerClosed);
    connect(&socket, &QTcpSocket::errorOccurred, this, &ServerConnection::onServerClosed);
}

ServerConnection::~ServerConnection()
{
    close();
}

bool ServerConnection::open()
{
    if (!line->problem().empty()) {
        qDebug().noquote() << QString::fromStdString(line->problem());
        return false;
    }
    // This one deadline bounds every later retry, not only this connect.
    retryDeadline.setRemainingTime(connectBound);
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(connectBound)) {
        qDebug() << "cannot connect to" << host << port << socket.errorString();
        // Blocked so that the abort's signals do not reach onServerClosed and mark a connection
        // that never existed as closed by the server.
        const QSignalBlocker quiet(socket);
        socket.abort();
        return false;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

void ServerConnection::close()
{
    if (closing)
        return;
    closing = true;
    retryTimer.stop();
    // Closed while a refused connection was being made again: the server's port was never had.
    if (reconnecting)
        reconnectFailed = true;
    // One deadline covers both the write wait and the read wait, so close() waits about the
    // connect bound in all.
    QDeadlineTimer deadline(connectBound);
    if (socket.state() == QAbstractSocket::ConnectedState && !serverClosed) {
        socket.flush();
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime())))
            ;
        if (endSending(socket)) {
            // What comes goes through the connection's layer, so that a refusal still shows;
            // the device's bytes are dropped.
            while (socket.state() == QAbstractSocket::ConnectedState
                && socket.waitForReadyRead(int(deadline.remainingTime())))
                takeFromServer();
            takeFromServer();
            // The line ended for a reason other than a plain drop, so the server refused, and this
            // showed only now.
            if (socket.state() != QAbstractSocket::ConnectedState
                && line->closed().what != vistrel::network::connection_end::kind::dropped)
                refusedAtClose = true;
        }
    }
    deviceBytes.clear();
    const QSignalBlocker quiet(socket);
    socket.abort();
    serverClosed = true;
}

void ServerConnection::takeFromServer()
{
    // A closed socket has nothing left: Qt hands over what came before the close first.
    if (lineBroken || !socket.isOpen())
        return;
    const QByteArray received = socket.readAll();
    if (received.isEmpty())
        return;
    std::string device;
    std::string answers;
    // On failure, lineBroken stops all further reading, but the device bytes split off before the
    // failure are still kept.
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

void ServerConnection::onServerClosed()
{
    if (serverClosed || closing || retryTimer.isActive())
        return;
    // Takes what came before the close, so that line->closed() judges the whole exchange.
    takeFromServer();
    if (reconnecting) {
        reconnectFailed = true;
        serverClosed = true;
        qDebug() << "cannot connect again to" << host << port << socket.errorString();
        return;
    }
    const vistrel::network::connection_end end = line->closed();
    // Retries only while the pause still fits. For example, with a 1000 ms bound and a refusal 30
    // ms after open(), 970 ms remain, which is more than 20, so a retry follows. At 990 ms only 10
    // remain, so the connection ends as refused.
    if (end.what == vistrel::network::connection_end::kind::in_use && retryDeadline.remainingTime() > retryPause) {
        reconnecting = true;
        retryTimer.start();
        return;
    }
    serverClosed = true;
    if (end.what != vistrel::network::connection_end::kind::dropped)
        qDebug().noquote() << "the server refused the connection -" << QString::fromStdString(end.text);
}

void ServerConnection::reconnect()
{
    // A fresh line, since the old one's state belongs to the refused connection.
    line = std::make_unique<vistrel::network::remote_line>(scheme);
    {
        // The refused connection is gone already: its end is no news.
        const QSignalBlocker quiet(socket);
        socket.abort();
    }
    socket.connectToHost(host, port);
    // The connect is bounded as the first one was.
    QTimer::singleShot(int(qMax<qint64>(retryDeadline.remainingTime(), 0)), &socket, [this] {
        if (!reconnecting || socket.state() == QAbstractSocket::ConnectedState)
            return;
        const QSignalBlocker quiet(socket);
        socket.abort();
        reconnectFailed = true;
        serverClosed = true;
        qDebug() << "cannot connect again to" << host << port << "within the connect bound";
    });
}

void ServerConnection::onConnected()
{
    if (!reconnecting)
        return;
    reconnecting = false;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    std::string out;
    // Sends again all that was written since open(), since the refused connection never reached
    // the device.
    line->send(written.constData(), std::size_t(written.size()), out);
    socket.write(out.data(), qint64(out.size()));
    socket.flush();
}

bool ServerConnection::write(const QByteArray &data)
{
    if (serverClosed || lineBroken)
        return false;
    // Kept before the reconnect check, so onConnected() can send it later.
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

bool ServerConnection::read(QByteArray &data)
{
    takeFromServer();
    data.append(deviceBytes);
    deviceBytes.clear();
    // Bytes are handed over even when false is returned.
    return !serverClosed && !lineBroken;
}

bool ServerConnection::outputWaiting() const
{
    return reconnecting || socket.bytesToWrite() > 0;
}

bool ServerConnection::refused() const
{
    // A plain drop counts only if a retry failed, or if the refusal showed at close().
    return refusedAtClose
        || (serverClosed
            && (reconnectFailed || line->closed().what != vistrel::network::connection_end::kind::dropped));
}
