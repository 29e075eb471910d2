// vistrel on ports of a serial port server: what fails, and how, through real ser2net and
// through stand-ins that do what ser2net never does. The commands that succeed run through
// ser2net in the suites socket.* and rfc2217.* (the information and profile tests once more).
#include "run_vistrel.hpp"

#include "tests/support/ser2net_export.hpp"
#include "tests/support/sim_fixture.hpp"
#include "tests/support/tcp_test_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace vistrel::e2e {
namespace {

using test_support::port_route;
using test_support::ser2net_export;
using test_support::sim_process;
using test_support::tcp_connection;
using test_support::tcp_test_server;
using steady = std::chrono::steady_clock;
using namespace std::string_literals;

const std::string info_request = "{\"category\":\"system\",\"case\":\"get\",\"sort\":\"information\"}\n";
const std::string timed_out = "std::runtime_error - waiting for result timeouted\n";
const std::string in_use = "boost::system::system_error - port:1/open: Port is in use by another program [port:1]\n";

struct timed_result {
    test_support::process_result result;
    std::chrono::milliseconds took;
};

timed_result timed_run(const std::vector<std::string>& arguments)
{
    const auto start = steady::now();
    test_support::process_result result = run_vistrel(arguments);
    return {result, std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start)};
}

void expect_failure(const test_support::process_result& result, const std::string& error)
{
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error, error);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_FALSE(result.timed_out);
}

std::string url(const std::string& scheme, std::uint16_t port, const std::string& host = "127.0.0.1")
{
    return scheme + "://" + host + ":" + std::to_string(port);
}

const std::vector<std::string> schemes = {"socket", "rfc2217"};

TEST(network_port, a_malformed_url_fails_before_anything_is_sent)
{
    const std::string forms = ", expected socket://HOST:PORT or rfc2217://HOST:PORT\n";
    const std::pair<std::string, std::string> cases[] = {
        {"socket://bench7", "no port number"},
        {"rfc2217://bench7:0", "the port number is not a number from 1 to 65535"},
        {"socket://::1:3001", "an IPv6 address goes in brackets"},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        const std::string error = "std::runtime_error - invalid network port [" + name + "] - " + problem + forms;
        expect_failure(run_vistrel({"-c", name, "system", "information"}), error);
        expect_failure(run_vistrel({"-c", name, "profile", "reset", "1"}), error);
    }
}

TEST(network_port, a_name_that_does_not_resolve_fails_in_one_line)
{
    for (const std::string& scheme : schemes) {
        SCOPED_TRACE(scheme);
        const auto result = run_vistrel({"-c", scheme + "://nosuch.invalid:3001", "system", "information"});
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.exit_status, 1);
        // The name service answers "no such name", or "not now" where it cannot be asked.
        EXPECT_TRUE(result.standard_error
                        == "boost::system::system_error - asio.netdb:1/resolve: Host not found (authoritative) "
                           "[asio.netdb:1]\n"
                    || result.standard_error
                           == "boost::system::system_error - asio.netdb:2/resolve: Host not found "
                              "(non-authoritative), try again later [asio.netdb:2]\n")
            << result.standard_error;
    }
}

TEST(network_port, a_refused_connection_fails_in_one_line)
{
    const std::uint16_t port = test_support::closed_port();
    for (const std::string& scheme : schemes) {
        SCOPED_TRACE(scheme);
        expect_failure(run_vistrel({"-c", url(scheme, port), "profile", "list"}),
                       "boost::system::system_error - system:111/connect: Connection refused [system:111]\n");
    }
}

TEST(network_port, connecting_ends_with_the_time_out)
{
    const test_support::full_listener listener;
    for (const std::string& scheme : schemes) {
        SCOPED_TRACE(scheme);
        const timed_result run = timed_run({"-c", url(scheme, listener.port()), "system", "information", "-t", "1"});
        expect_failure(run.result,
                       "boost::system::system_error - system:110/connect: Connection timed out [system:110]\n");
        // Connecting may take the time-out of one second, and no longer.
        EXPECT_GE(run.took, std::chrono::milliseconds(1000));
        EXPECT_LT(run.took, std::chrono::milliseconds(1900));
    }
}

TEST(network_port, a_server_that_never_answers_fails_within_the_time_out_and_the_close)
{
    const tcp_test_server server([](tcp_connection& connection) {
        // Takes the request and says nothing, not even at the close.
        connection.read_until([](const std::string&) { return false; }, std::chrono::seconds(3));
    });
    for (const std::string& scheme : schemes) {
        SCOPED_TRACE(scheme);
        const timed_result run = timed_run({"-c", url(scheme, server.port()), "system", "information", "-t", "1"});
        expect_failure(run.result, timed_out);
        // The time-out, then at most the second that the close waits for the server.
        EXPECT_LT(run.took, std::chrono::milliseconds(2900));
    }
    EXPECT_EQ(server.received(), info_request + info_request);
}

TEST(network_port, a_second_user_is_refused_as_on_a_port_in_use)
{
    for (const port_route route : {port_route::socket, port_route::rfc2217}) {
        SCOPED_TRACE(test_support::scheme_of(route));
        // A simulator of its own per route: its first "port opened" is the first user's.
        const sim_process sim;
        const ser2net_export server(sim.port(), route);
        // The first user: ser2net keeps the port for it while it is connected.
        const test_support::tcp_client first(server.port());
        ASSERT_TRUE(first.connected());
        ASSERT_TRUE(sim.wait_for_note("port opened", std::chrono::seconds(5)));

        for (const std::vector<std::string>& command : {std::vector<std::string>{"system", "information", "-t", "1"},
                                                        std::vector<std::string>{"profile", "reset", "-t", "1", "1"}}) {
            std::vector<std::string> arguments{"-c", server.url()};
            arguments.insert(arguments.end(), command.begin(), command.end());
            const timed_result run = timed_run(arguments);
            expect_failure(run.result, in_use);
            // ser2net refuses at once; the connection is tried again until the time-out (1 s),
            // and the last one ends within the close's second.
            EXPECT_LT(run.took, std::chrono::milliseconds(2900));
        }
        EXPECT_EQ(sim.requests(), std::vector<std::string>{});
    }
}

TEST(network_port, a_refusal_that_shows_only_as_the_connection_ends_fails_the_command)
{
    // A server that takes the request in silence and refuses only at the end, as ser2net does
    // when its refusal comes late: the request never reached a device, so neither silence nor
    // a time-out is an answer.
    const tcp_test_server server([](tcp_connection& connection) {
        connection.read_until([](const std::string&) { return false; }, std::chrono::seconds(5));
        connection.write("Port already in use\r\n");
    });
    for (const std::string& scheme : schemes) {
        for (const std::vector<std::string>& command : {std::vector<std::string>{"profile", "reset", "-t", "0", "1"},
                                                        std::vector<std::string>{"system", "information", "-t", "1"}}) {
            SCOPED_TRACE(scheme + " " + command[1]);
            std::vector<std::string> arguments{"-c", url(scheme, server.port())};
            arguments.insert(arguments.end(), command.begin(), command.end());
            expect_failure(run_vistrel(arguments), in_use);
        }
    }
}

TEST(network_port, a_connection_the_server_drops_amid_the_exchange_fails_the_command)
{
    for (const port_route route : {port_route::socket, port_route::rfc2217}) {
        for (const std::vector<std::string>& command : {std::vector<std::string>{"system", "information", "-t", "5"},
                                                        std::vector<std::string>{"profile", "reset", "-t", "5", "1"}}) {
            SCOPED_TRACE(test_support::scheme_of(route) + " " + command[1]);
            sim_process sim(std::vector<std::string>{"--fault", R"({"delay_ms":3000})"});
            const ser2net_export server(sim.port(), route);
            std::vector<std::string> arguments{"-c", server.url()};
            arguments.insert(arguments.end(), command.begin(), command.end());
            // The device goes once it has the request: ser2net then closes the connection.
            auto unplug = std::async(std::launch::async, [&sim] {
                sim.wait_for_requests(1, std::chrono::seconds(5));
                sim.stop();
            });
            const timed_result run = timed_run(arguments);
            unplug.get();
            expect_failure(run.result,
                           "boost::system::system_error - asio.misc:2/read_some: End of file [asio.misc:2]\n");
            EXPECT_LT(run.took, std::chrono::milliseconds(4000));
        }
    }
}

TEST(network_port, a_connection_reset_amid_the_exchange_ends_as_one_closed)
{
    const tcp_test_server server([](tcp_connection& connection) {
        connection.read_until([](const std::string& bytes) { return bytes.find('\n') != std::string::npos; },
                              std::chrono::seconds(5));
        connection.reset_at_close();
    });
    for (const std::string& scheme : schemes) {
        SCOPED_TRACE(scheme);
        expect_failure(run_vistrel({"-c", url(scheme, server.port()), "profile", "list", "-t", "5"}),
                       "boost::system::system_error - asio.misc:2/read_some: End of file [asio.misc:2]\n");
    }
}

TEST(network_port, a_refusal_of_the_server_is_shown_as_it_said_it)
{
    for (const port_route route : {port_route::socket, port_route::rfc2217}) {
        SCOPED_TRACE(test_support::scheme_of(route));
        const ser2net_export server("/dev/vistrel-no-such-device", route);
        expect_failure(
            run_vistrel({"-c", server.url(), "profile", "list"}),
            "std::runtime_error - the server refused the connection - Device open failure: Value or file not found\n");
    }
}

TEST(network_port, telnet_answers_only_what_the_server_asks_and_carries_every_byte)
{
    // ser2net's opening on a telnet(rfc2217) port, then a reply whose schema URL holds the byte
    // 255, doubled as telnet wants it.
    const std::string opening = "\xff\xfb\x03\xff\xfd\x03\xff\xfb\x01\xff\xfe\x01\xff\xfd\x00\xff\xfb\x00\xff\xfd\x2c"s;
    const std::string reply_head =
        "{\"category\":\"system\",\"case\":\"state\",\"sort\":\"information\",\"data\":[{\"item\":\"hardware\","
        "\"version\":{\"major\":1,\"minor\":3,\"note\":\"B\"}},{\"item\":\"firmware\",\"version\":{\"major\":2,"
        "\"minor\":7}},{\"item\":\"JSON schema\",\"version\":{\"major\":1,\"minor\":1},\"url\":\"https://x/";
    const std::string reply_tail = "\"}]}\r\n";
    const tcp_test_server server([&](tcp_connection& connection) {
        connection.write(opening);
        connection.read_until([](const std::string& bytes) { return bytes.find('\n') != std::string::npos; },
                              std::chrono::seconds(5));
        connection.write(reply_head + "\xff\xff" + reply_tail);
        // Until the client ends the connection.
        connection.read_until([](const std::string&) { return false; }, std::chrono::seconds(5));
    });
    const auto result = run_vistrel({"-c", url("rfc2217", server.port()), "system", "information"});
    EXPECT_EQ(result.standard_output,
              "system information:\nhardware version: 1.3.B\nfirmware version: 2.7\njson schema version: "
              "1.1\nschema url: https://x/\xff\n");
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    // No suppress-go-ahead, no echo; binary both ways; the serial port option agreed to, and
    // none of its commands sent. The request as it is, IAC free.
    const std::string answers = "\xff\xfe\x03\xff\xfc\x03\xff\xfe\x01\xff\xfb\x00\xff\xfd\x00\xff\xfb\x2c"s;
    const std::string received = server.received();
    EXPECT_EQ(received.size(), answers.size() + info_request.size());
    EXPECT_NE(received.find(info_request), std::string::npos);
    std::string without_request = received;
    without_request.erase(received.find(info_request), info_request.size());
    EXPECT_EQ(without_request, answers);
}

TEST(network_port, an_ipv6_address_in_brackets_reaches_the_server)
{
    const sim_process sim;
    const ser2net_export server(sim.port(), port_route::socket, "::1");
    ASSERT_EQ(server.url().rfind("socket://[::1]:", 0), 0U);
    const auto result = run_vistrel({"-c", server.url(), "system", "information"});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output.rfind("system information:\nhardware version: 1.3.B\n", 0), 0U);
}

}  // namespace
}  // namespace vistrel::e2e
