// Windows: ClearCommError tells what the driver still holds; QSerialPort::clear drops the
// port's buffer and purges the pending write, after which the close has nothing to wait for.
// Only then: a port whose bytes have all gone on keeps them, and a purge of a virtual port
// (Wine's COM port on a pseudo-terminal, for one) would drop what the other side has not read
// yet.
#include "dimming/engine/port_output.h"

#include <winsock2.h>
#include <windows.h>

bool outputWaiting(QSerialPort &port)
{
    if (!port.isOpen())
        return false;
    if (port.bytesToWrite() > 0)
        return true;
    DWORD errors = 0;
    COMSTAT status {};
    return ClearCommError(port.handle(), &errors, &status) != 0 && status.cbOutQue > 0;
}

void closeDroppingOutput(QSerialPort &port)
{
    if (!port.isOpen())
        return;
    if (outputWaiting(port))
        port.clear(QSerialPort::Output);
    port.close();
}

bool endSending(QTcpSocket &socket)
{
    return ::shutdown(SOCKET(socket.socketDescriptor()), SD_SEND) == 0;
}
