/*
 * remote_line takes what a network port sends, according to its scheme. receive splits those bytes
 * into data for the device and answers to send back to the server, and closed then says why the
 * connection ended: dropped, in use or refused, with the server's own line. For rfc2217 the
 * negotiation is answered and stripped first, while for socket the bytes pass unchanged both ways.
 * The cases show that a server line only counts when it is all that arrived after any negotiation.
 */
#include "network/remote_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vistrel::network::connection_end;
using vistrel::network::port_scheme;
using vistrel::network::remote_line;

struct received {
    std::string device;
    std::string answers;
};

// It expects receive to return true, so each test fails when the bytes are not taken.
received receive(remote_line& line, const std::string& bytes)
{
    received result;
    EXPECT_TRUE(line.receive(bytes.data(), bytes.size(), result.device, result.answers));
    return result;
}

// DO BINARY, WILL BINARY, DO COM-PORT-OPTION.
const std::string negotiation("\xff\xfd\x00\xff\xfb\x00\xff\xfd\x2c", 9);

// The refusal line reaches neither the device nor the answers, and closed returns it without its
// CR LF.
TEST(remote_line, reads_a_refusal_after_the_telnet_negotiation_as_in_use)
{
    remote_line line(port_scheme::rfc2217);
    const received result = receive(line, negotiation + "Port already in use\r\n");
    EXPECT_EQ(result.device, "");
    EXPECT_EQ(result.answers, std::string("\xff\xfb\x00\xff\xfd\x00\xff\xfb\x2c", 9));
    const connection_end end = line.closed();
    EXPECT_EQ(end.what, connection_end::kind::in_use);
    EXPECT_EQ(end.text, "Port already in use");
}

TEST(remote_line, tells_a_dropped_connection_from_a_refused_one)
{
    struct end_case {
        port_scheme scheme;
        std::string received;
        connection_end::kind what;
        std::string text;
    };
    // Device bytes before a refusal line, or a partial reply, mean the connection was dropped.
    // Only a complete line of its own is read as in use or refused, and negotiation alone is
    // dropped.
    const end_case cases[] = {
        {port_scheme::socket, "", connection_end::kind::dropped, ""},
        {port_scheme::socket, "{\"category\":", connection_end::kind::dropped, ""},
        {port_scheme::socket, "{}\r\nPort already in use\r\n", connection_end::kind::dropped, ""},
        {port_scheme::socket, "Port's device already in use\r\n", connection_end::kind::in_use,
         "Port's device already in use"},
        {port_scheme::socket, "Device open failure: Value or file not found\r\n", connection_end::kind::refused,
         "Device open failure: Value or file not found"},
        {port_scheme::rfc2217, negotiation, connection_end::kind::dropped, ""},
        {port_scheme::rfc2217, negotiation + "Port disabled\r\n", connection_end::kind::refused, "Port disabled"},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.received));
        remote_line line(c.scheme);
        receive(line, c.received);
        // closed is called twice per case, so it must give the same end each time.
        EXPECT_EQ(line.closed().what, c.what);
        EXPECT_EQ(line.closed().text, c.text);
    }
}

TEST(remote_line, carries_raw_bytes_unchanged_both_ways)
{
    remote_line line(port_scheme::socket);
    // The bytes hold 0xff, which the socket scheme passes as it is, so data in and out is
    // unchanged.
    const std::string bytes("{\"a\":\"\xff\xfe\"}\r\n", 13);
    const received result = receive(line, bytes);
    EXPECT_EQ(result.device, bytes);
    EXPECT_EQ(result.answers, "");
    std::string out;
    line.send(bytes.data(), bytes.size(), out);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(line.problem(), "");
}

}  // namespace
