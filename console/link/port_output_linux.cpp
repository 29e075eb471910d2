// Linux: TIOCOUTQ tells what the driver still holds, tcflush drops what can be dropped. A USB CDC-ACM port keeps the write it has handed to the device beyond any flush, and
// the last close waits for it for the terminal's closing wait, which only a privileged process
// may shorten. That wait ends when a signal comes: while the close runs, this thread is sent one
// again and again, with a handler that does nothing, until the close has returned.
#include "console/link/port_output.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <linux/sockios.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace vistrel {

namespace {

void ignore_wake_up(int) {}

// The signal that wakes a waiting close; its handler is installed once. SA_RESTART: any other
// call of the thread that it meets goes on as if nothing came.
int wake_up_signal()
{
    static const int number = [] {
        const int chosen = SIGRTMIN + 3;
        struct sigaction action {};
        action.sa_handler = ignore_wake_up;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(chosen, &action, nullptr);
        return chosen;
    }();
    return number;
}

}  // namespace

bool output_waiting(port_handle handle)
{
    int count = 0;
    return ::ioctl(handle, TIOCOUTQ, &count) == 0 && count > 0;
}

bool connection_output_waiting(boost::asio::ip::tcp::socket::native_handle_type socket)
{
    int count = 0;  // sent and not acknowledged yet, or not sent
    return ::ioctl(socket, SIOCOUTQ, &count) == 0 && count > 0;
}

void close_dropping_output(port_handle handle, const std::function<void()>& close)
{
    // Nothing waiting: a plain close. A pseudo-terminal never holds output on this side, and a
    // flush there would drop what the other side has not read yet.
    if (!output_waiting(handle)) {
        close();
        return;
    }
    ::tcflush(handle, TCOFLUSH);
    const int signal = wake_up_signal();
    const pthread_t closing_thread = ::pthread_self();
    std::atomic<bool> closed{false};
    std::thread waker;
    try {
        waker = std::thread([&] {
            while (!closed.load()) {
                ::pthread_kill(closing_thread, signal);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    } catch (...) {
        // Without a thread the close waits as the system has it.
    }
    close();
    closed = true;
    // Every signal sent is delivered by the time the join returns: none is left for a later call.
    if (waker.joinable()) {
        waker.join();
    }
}

}  // namespace vistrel
