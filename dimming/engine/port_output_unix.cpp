// Unix: TIOCOUTQ tells what the driver still holds; QSerialPort::clear drops the port's buffer
// and what the system lets a flush drop. A USB CDC-ACM port keeps the write it has handed to
// the device beyond any flush, and the last close waits for it for the terminal's closing wait,
// which only a privileged process may shorten. That wait ends when a signal comes: while the
// close runs, this thread is sent one again and again, with a handler that does nothing, until
// the close has returned.
#include "dimming/engine/port_output.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

void ignoreWakeUp(int) { }

// The signal that wakes a waiting close; its handler is installed once. SA_RESTART: any other
// call of the thread that it meets goes on as if nothing came.
int wakeUpSignal()
{
    static const int number = [] {
        const int chosen = SIGRTMIN + 3;
        struct sigaction action
        {
        };
        action.sa_handler = ignoreWakeUp;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(chosen, &action, nullptr);
        return chosen;
    }();
    return number;
}

}  // namespace

bool outputWaiting(QSerialPort &port)
{
    if (!port.isOpen())
        return false;
    if (port.bytesToWrite() > 0)
        return true;
    int count = 0;
    return ::ioctl(port.handle(), TIOCOUTQ, &count) == 0 && count > 0;
}

void closeDroppingOutput(QSerialPort &port)
{
    if (!port.isOpen())
        return;
    // Nothing waiting: a plain close. A pseudo-terminal never holds output on this side, and a
    // flush there would drop what the other side has not read yet.
    if (!outputWaiting(port)) {
        port.close();
        return;
    }
    port.clear(QSerialPort::Output);

    const int signal = wakeUpSignal();
    const pthread_t closingThread = ::pthread_self();
    std::atomic<bool> closed {false};
    std::thread waker;
    try {
        waker = std::thread([&] {
            while (!closed.load()) {
                ::pthread_kill(closingThread, signal);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    } catch (...) {
        // Without a thread the close waits as the system has it.
    }
    port.close();
    closed = true;
    // Every signal sent is delivered by the time the join returns: none is left for a later call.
    if (waker.joinable())
        waker.join();
}

bool endSending(QTcpSocket &socket)
{
    return ::shutdown(int(socket.socketDescriptor()), SHUT_WR) == 0;
}
