// The bytes written to the port that the device has not taken yet. A device that stops reading
// (its firmware hangs, or nothing serves its port) leaves them with the system, and a plain
// close waits for them: on Linux up to the terminal's closing wait, 30 s by default, which
// would freeze the window.
#pragma once

#include <QSerialPort>
#include <QTcpSocket>

// True when bytes written to the open port still wait for the device: in the port's own
// buffer or, as far as the system tells, in the driver.
bool outputWaiting(QSerialPort &port);

// Closes the port at once: what the device has not taken is dropped, never waited for.
void closeDroppingOutput(QSerialPort &port);

// Stops sending on a connection to a serial port server, so that the server passes on what it
// has for the device and then closes its side; false when the system refuses.
bool endSending(QTcpSocket &socket);
