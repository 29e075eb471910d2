// The device's serial port on an existing terminal device, e.g. the gadget side of a USB
// CDC-ACM function (/dev/ttyGS0): the simulator opens it raw and the host sits at its far end.
//
// The host cannot be seen from here; it counts as present while the device is open. When the
// device hangs up (a USB gadget that is unbound reads the end of the file or fails with EIO),
// the connection has gone: the descriptor is closed and the device opened again, at once but
// never sooner than one retry interval after the last open, and then every retry interval
// while it cannot be opened. Each open begins a new session, so that nothing meant for the old
// connection reaches the new one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim/sim_port.hpp"

namespace vistrel::sim {

class serial_device_port : public sim_port {
public:
    // The shortest time between two opens of the device.
    static constexpr std::chrono::milliseconds retry_interval{100};

    // Opens the device; throws std::system_error when it cannot be opened or is no terminal.
    explicit serial_device_port(std::string path);
    ~serial_device_port() override;

    const std::string& path() const override { return path_; }
    int read_fd() const override { return fd_; }
    int watch_fd() const override { return -1; }
    // While the device is closed: when to try to open it again.
    std::optional<clock::time_point> next_retry() const override;
    // Opens the device again once it is time; reopened when that worked.
    std::vector<change> refresh() override;

    bool host_present() const override { return fd_ >= 0; }
    // Counts up with each open of the device.
    std::uint64_t session() const override { return session_; }
    // Drops what waits in the device's queues.
    void forget_host() override;

    // Closes the hung-up descriptor; the device is opened again at once, or one retry
    // interval after the last open when that was sooner.
    void lost() override;
    // A real device's far end cannot be hung up from here: closes the descriptor instead and
    // opens the device again one retry interval later. Returns true.
    bool hang_up() override;

private:
    void close_device(clock::time_point reopen_at);

    std::string path_;
    int fd_ = -1;
    std::uint64_t session_ = 0;
    clock::time_point opened_at_{};
    clock::time_point reopen_at_{};
};

}  // namespace vistrel::sim
