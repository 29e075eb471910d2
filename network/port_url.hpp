// A port reached through a serial port server (ser2net, an RFC 2217 server) rather than on
// this machine: "socket://HOST:PORT" for a raw TCP connection, "rfc2217://HOST:PORT" for a
// telnet connection with the serial port option. HOST is a name, an IPv4 address or an IPv6
// address in brackets. Any other port name is no such URL and is used as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel::network {

enum class port_scheme { socket, rfc2217 };

struct port_url {
    port_scheme scheme = port_scheme::socket;
    std::string host;  // an IPv6 address without its brackets
    std::uint16_t port = 0;
};

struct port_url_reading {
    enum class outcome { not_a_url, url, malformed };
    outcome what = outcome::not_a_url;
    port_url url;  // for url
    std::string problem;  // for malformed: what is wrong with it, e.g. "no port number"
};

// Reads a port name. A name that begins with "socket://" or "rfc2217://" (the scheme in any
// case) is a URL, or malformed when the rest is not HOST:PORT; any other name is not a URL.
port_url_reading read_port_url(std::string_view name);

// The failure text for a malformed URL: "invalid network port [NAME] - PROBLEM, expected
// socket://HOST:PORT or rfc2217://HOST:PORT".
std::string malformed_url_text(std::string_view name, std::string_view problem);

}  // namespace vistrel::network
