/*
 * read_port_url sorts a port name into one of three outcomes: a URL with scheme, host and port, a
 * name that is not a URL at all, or a malformed URL with a problem text. The tables show that an
 * upper case scheme is accepted, that an IPv6 host comes back without its brackets and that
 * leading zeros in a port are read. A name is only taken as a URL when a known scheme and "://"
 * start it. malformed_url_text then wraps a problem into the message the user sees.
 */
#include "network/port_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vistrel::network::port_scheme;
using vistrel::network::port_url_reading;
using vistrel::network::read_port_url;

// The name is both the input and the label that SCOPED_TRACE shows for a failing case.
struct url_case {
    std::string name;
    port_scheme scheme;
    std::string host;
    std::uint16_t port;
};

TEST(port_url, reads_host_names_and_addresses_of_both_schemes)
{
    // Ports 1 and 65535 are the two ends of the accepted range, and "00080" must read as 80.
    const url_case cases[] = {
        {"socket://bench7:3001", port_scheme::socket, "bench7", 3001},
        {"rfc2217://rack-04.lab.example:4001", port_scheme::rfc2217, "rack-04.lab.example", 4001},
        {"socket://192.168.7.21:1", port_scheme::socket, "192.168.7.21", 1},
        {"rfc2217://[::1]:65535", port_scheme::rfc2217, "::1", 65535},
        {"socket://[fe80::1:2]:3002", port_scheme::socket, "fe80::1:2", 3002},
        {"SOCKET://Bench_7:3001", port_scheme::socket, "Bench_7", 3001},
        {"RFC2217://h:00080", port_scheme::rfc2217, "h", 80},
    };
    for (const url_case& c : cases) {
        SCOPED_TRACE(c.name);
        const port_url_reading reading = read_port_url(c.name);
        // ASSERT ends this case at once and streams the problem text, so the field checks below
        // never read an empty reading.
        ASSERT_EQ(reading.what, port_url_reading::outcome::url) << reading.problem;
        EXPECT_EQ(reading.url.scheme, c.scheme);
        EXPECT_EQ(reading.url.host, c.host);
        EXPECT_EQ(reading.url.port, c.port);
    }
}

TEST(port_url, leaves_every_other_port_name_alone)
{
    // Empty names, a single slash after the scheme, unknown schemes and a leading space all count
    // as not a URL rather than as malformed ones.
    for (const char* name : {"/dev/ttyACM0", "COM7", "\\\\.\\COM12", "", "socket:/bench7:3001", "socket:bench7:3001",
                             "tcp://bench7:3001", "telnet://bench7:3001", " socket://bench7:3001", "./socket://x:1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_port_url(name).what, port_url_reading::outcome::not_a_url);
    }
}

TEST(port_url, says_what_is_wrong_with_a_malformed_one)
{
    // A port is followed by nothing: a trailing "/" or query fails as the port number. Given these
    // cases, "bench7/x:3001" is read with the host ending at the last colon, a bare "::1" host
    // must be bracketed, and the brackets must hold an IPv6 address, not a name.
    const std::pair<std::string, std::string> cases[] = {
        {"socket://", "no host"},
        {"socket://:3001", "no host"},
        {"socket://bench7", "no port number"},
        {"socket://bench7:", "the port number is not a number from 1 to 65535"},
        {"socket://bench7:0", "the port number is not a number from 1 to 65535"},
        {"socket://bench7:65536", "the port number is not a number from 1 to 65535"},
        {"socket://bench7:123456", "the port number is not a number from 1 to 65535"},
        {"socket://bench7:-1", "the port number is not a number from 1 to 65535"},
        {"socket://bench7:+1", "the port number is not a number from 1 to 65535"},
        {"socket://bench7:30x1", "the port number is not a number from 1 to 65535"},
        {"socket://bench7:3001/", "the port number is not a number from 1 to 65535"},
        {"rfc2217://bench7:3001?logging=debug", "the port number is not a number from 1 to 65535"},
        {"socket://::1:3001", "an IPv6 address goes in brackets"},
        {"socket://[::1:3001", "no \"]\" after the IPv6 address"},
        {"socket://[]:3001", "no IPv6 address in the brackets"},
        {"socket://[bench7]:3001", "no IPv6 address in the brackets"},
        {"socket://[::1]3001", "no port number"},
        {"socket://bench 7:3001", "the host holds a character that no host name or address has"},
        {"socket://user@bench7:3001", "the host holds a character that no host name or address has"},
        {"socket://bench7/x:3001", "the host holds a character that no host name or address has"},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        const port_url_reading reading = read_port_url(name);
        EXPECT_EQ(reading.what, port_url_reading::outcome::malformed);
        EXPECT_EQ(reading.problem, problem);
    }
}

// The message holds the port name, the problem and the two accepted forms.
TEST(port_url, failure_text_names_the_port_and_the_forms)
{
    EXPECT_EQ(vistrel::network::malformed_url_text("socket://bench7", "no port number"),
              "invalid network port [socket://bench7] - no port number, expected socket://HOST:PORT or "
              "rfc2217://HOST:PORT");
}

}  // namespace
