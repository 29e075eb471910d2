// The device's serial port as the server sees it: where requests are read from and replies
// written to, and how the hosts come and go.
//
// A session is one stretch of connection to a host; bytes meant for a session that has ended
// are never written. The pseudo-terminal (pty_port) follows the opens and closes of its hosts;
// a served serial device (serial_device_port) cannot see its host, and its sessions end when
// the device hangs up.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::sim {

class sim_port {
public:
    using clock = std::chrono::steady_clock;

    enum class change {
        opened,  // a host has opened the port
        closed,  // a host has closed the port
        session_ended,  // the last host has gone
        reopened,  // the port has been opened again after a hang-up: a new session
    };

    sim_port() = default;
    sim_port(const sim_port&) = delete;
    sim_port& operator=(const sim_port&) = delete;
    virtual ~sim_port() = default;

    // The path the host opens, printed as the first line of standard output.
    virtual const std::string& path() const = 0;
    // Requests are read from here and replies written here (non-blocking); -1 while the
    // port is closed.
    virtual int read_fd() const = 0;
    // Readable when refresh() has news; -1 when there is nothing to watch.
    virtual int watch_fd() const = 0;
    // When refresh() has work to do although no descriptor has become readable (a reopen to
    // try); nothing when it has none.
    virtual std::optional<clock::time_point> next_retry() const = 0;
    // Takes in what has happened so far (never blocks), in order.
    virtual std::vector<change> refresh() = 0;

    // Replies can be written: a host has the port open, as far as the port can tell.
    virtual bool host_present() const = 0;
    // Counts up with each new session.
    virtual std::uint64_t session() const = 0;
    // After the last host has gone: drops what it has not read.
    virtual void forget_host() = 0;

    // Writes as much as read_fd() takes now; returns the count, or -1 with errno set (EIO while
    // the port is closed).
    long write_some(std::string_view bytes);

    // The connection is gone: read_fd() read the end of the file or failed, or poll() found it
    // hung up. Closes the descriptor to open it again later (see next_retry()), or throws
    // std::runtime_error when the port cannot go on.
    virtual void lost() = 0;
    // Hangs up under the host, for a fault rule. Returns true when the port opens again by
    // itself and serving goes on, false when it stays closed and the simulator ends.
    virtual bool hang_up() = 0;
};

}  // namespace vistrel::sim
