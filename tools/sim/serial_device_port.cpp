#include "tools/sim/serial_device_port.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vistrel::sim {
namespace {

enum class open_step { open, terminal, settings };

// Opens the device raw and non-blocking; -1 with errno set (and the step that failed) when
// it cannot. A file that is no terminal fails at the terminal step with ENOTTY.
int open_raw(const std::string& path, open_step& failed)
{
    failed = open_step::open;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    termios settings{};
    failed = open_step::terminal;
    bool ready = ::tcgetattr(fd, &settings) == 0;
    if (ready) {
        failed = open_step::settings;
        ::cfmakeraw(&settings);
        // No modem lines to wait for: the device is ready as soon as it is open.
        settings.c_cflag |= CLOCAL | CREAD;
        ready = ::tcsetattr(fd, TCSANOW, &settings) == 0;
    }
    if (!ready) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

serial_device_port::serial_device_port(std::string path) : path_(std::move(path))
{
    open_step failed = open_step::open;
    fd_ = open_raw(path_, failed);
    if (fd_ < 0) {
        const int error = errno;
        if (failed == open_step::open) {
            throw std::system_error(error, std::generic_category(), "cannot open serial port [" + path_ + "]");
        }
        if (failed == open_step::terminal && error == ENOTTY) {
            throw std::system_error(error, std::generic_category(), "serial port [" + path_ + "] is not a terminal");
        }
        throw std::system_error(error, std::generic_category(), "cannot put serial port [" + path_ + "] in raw mode");
    }
    session_ = 1;
    opened_at_ = clock::now();
}

serial_device_port::~serial_device_port()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<sim_port::clock::time_point> serial_device_port::next_retry() const
{
    if (fd_ >= 0) {
        return std::nullopt;
    }
    return reopen_at_;
}

std::vector<sim_port::change> serial_device_port::refresh()
{
    if (fd_ >= 0) {
        return {};
    }
    const auto now = clock::now();
    if (now < reopen_at_) {
        return {};
    }
    open_step failed = open_step::open;
    fd_ = open_raw(path_, failed);
    if (fd_ < 0) {
        reopen_at_ = now + retry_interval;
        return {};
    }
    ++session_;
    opened_at_ = now;
    return {change::reopened};
}

void serial_device_port::forget_host()
{
    if (fd_ >= 0) {
        ::tcflush(fd_, TCIOFLUSH);
    }
}

void serial_device_port::lost()
{
    close_device(std::max(clock::now(), opened_at_ + retry_interval));
}

bool serial_device_port::hang_up()
{
    close_device(clock::now() + retry_interval);
    return true;
}

void serial_device_port::close_device(clock::time_point reopen_at)
{
    // What the kernel still holds for the old connection is dropped: flushed here where the
    // driver lets a flush drop it, freed by the close of a device that has hung up. (A USB
    // gadget that is still bound lets its host read what it holds before the close ends.)
    if (fd_ >= 0) {
        ::tcflush(fd_, TCIOFLUSH);
        ::close(fd_);
        fd_ = -1;
    }
    reopen_at_ = reopen_at;
}

}  // namespace vistrel::sim
