// A serial port server, Debian's ser2net, that exports a pseudo-terminal on the loopback
// address for a test, raw (socket://) or with telnet and the serial port option (rfc2217://),
// with ser2net's defaults otherwise: one connection at a time, the device opened for each.
//
// The program: the environment variable VISTREL_SER2NET, else /usr/sbin/ser2net.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace vistrel::test_support {

// How the end-to-end tests reach a simulator: on its port itself, or through ser2net.
enum class port_route { direct, socket, rfc2217 };

// The route of this run: the environment variable VISTREL_E2E_PORT_ROUTE, "socket" or
// "rfc2217"; unset, empty or "direct" for the port itself.
port_route current_port_route();

// The URL scheme of a route through ser2net, "socket" or "rfc2217".
std::string scheme_of(port_route route);

class ser2net_export {
public:
    // Starts ser2net exporting `device` on `address` (an IPv4 or IPv6 address) and a port that
    // the system chooses, and waits (bounded) until it listens. Throws std::runtime_error when
    // it cannot start; the message carries what ser2net said.
    ser2net_export(const std::string& device, port_route route, const std::string& address = "127.0.0.1");
    ser2net_export(const ser2net_export&) = delete;
    ser2net_export& operator=(const ser2net_export&) = delete;
    // Stops ser2net and removes its configuration.
    ~ser2net_export();

    // "socket://127.0.0.1:PORT", "rfc2217://[::1]:PORT", ...
    const std::string& url() const { return url_; }
    std::uint16_t port() const { return port_; }
    // What ser2net wrote to its standard output and error so far.
    std::string output() const;

private:
    void stop();

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string url_;
    std::string folder_;
};

// The program that ser2net_export runs.
std::string ser2net_program();

}  // namespace vistrel::test_support
