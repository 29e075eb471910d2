// The four exchanges against a scripted device: what goes on the wire, how replies split
// into reads are taken, the waits, and the one diagnostic line of every failure.
#include "console/link/device_failure.hpp"
#include "console/link/exchange.hpp"
#include "console/link/failure_report.hpp"
#include "console/link/serial_channel.hpp"
#include "tests/console/link/scripted_device.hpp"
#include "tests/support/pseudo_terminal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace vistrel::link_test {
namespace {

using namespace std::chrono_literals;

// The exact bytes request_system_information must put on the wire, newline included;
// device.finish() is compared against it after each information exchange.
const std::string information_request = "{\"category\":\"system\",\"case\":\"get\",\"sort\":\"information\"}\n";
// Carries no line end, so each case below chooses how it is terminated or split; the firmware
// version's note is what turns the expected text into "3.4.rc1" rather than "3.4".
const std::string information_reply =
    "{\"category\":\"system\",\"case\":\"state\",\"sort\":\"information\",\"data\":["
    "{\"item\":\"hardware\",\"version\":{\"major\":1,\"minor\":2}},"
    "{\"item\":\"firmware\",\"version\":{\"major\":3,\"minor\":4,\"note\":\"rc1\"}},"
    "{\"item\":\"JSON schema\",\"version\":{\"major\":1,\"minor\":0},"
    "\"url\":\"https://schema.invalid/v1\"}]}";
// A complete message of another category, ended by CR LF, that an exchange waiting for its own
// reply has to skip.
const std::string notification = "{\"category\":\"CAN\",\"case\":\"state\",\"sort\":\"signal\",\"data\":[]}\r\n";

// What run() gathers from one exchange, whether it succeeded or threw.
struct outcome {
    bool failed = false;  // the failure signal was thrown
    // Everything written to standard error during the exchange, followed by the caught failure's
    // text as its own line.
    std::string diagnostics;
    // Measured on the steady clock so the time-out bounds are not disturbed by changes to the wall
    // clock.
    std::chrono::steady_clock::duration elapsed{};
};

class exchange_on_device : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the channel at the scripted device's port, so the exchange under test talks to
        // the script.
        channel.set_port_name(device.port());
        // Standard error is redirected into the diagnostics stream; TearDown puts the saved buffer
        // back before the fixture's stream is destroyed, so later output never goes to a dead
        // buffer.
        saved_error = std::cerr.rdbuf(diagnostics.rdbuf());
    }
    void TearDown() override
    {
        // Restored first so that anything printed while the device finishes reaches the real
        // standard error.
        std::cerr.rdbuf(saved_error);
        // Called for every test, including those that never call finish themselves.
        device.finish();
    }

    // Runs one exchange, catching only device_failure; any other exception escapes to the test
    // framework and fails the test.
    outcome run(const std::function<void()>& exchange)
    {
        outcome result;
        const auto started = std::chrono::steady_clock::now();
        try {
            // The exchange is timed from just before it starts, so elapsed covers the port being
            // opened, the request, and every wait.
            exchange();
        } catch (const device_failure& failure) {
            result.failed = true;
            // Appending the thrown text lets a test compare the whole failure, both what was
            // printed and what was thrown, as a single string.
            diagnostics << failure.what() << '\n';
        }
        result.elapsed = std::chrono::steady_clock::now() - started;
        result.diagnostics = diagnostics.str();
        // Clearing the stream means a second run() in the same test sees only its own output.
        diagnostics.str({});
        // Every exchange, whether it succeeds or fails, must leave the channel closed.
        EXPECT_FALSE(channel.is_open());
        return result;
    }

    scripted_device device;
    serial_channel channel;
    // Holds the time-out and trace switch; tests that do not set them use its defaults.
    exchange_settings context;
    std::ostringstream diagnostics;
    std::streambuf* saved_error = nullptr;
};

struct information_case {
    const char* name;
    // Each element is delivered to the channel as a separate write by the device.
    std::vector<std::string> pieces;
};

class information_reply_in_pieces : public exchange_on_device,
                                    public ::testing::WithParamInterface<information_case> {};

TEST_P(information_reply_in_pieces, is_taken_once_complete)
{
    // The pieces become the device's answer to the next request it receives.
    device.answer_next({GetParam().pieces});
    system_information information;
    const outcome result = run([&] { information = request_system_information(channel, context); });
    // Exactly one request line must have been written, with nothing resent or added.
    EXPECT_EQ(device.finish(), information_request);
    ASSERT_FALSE(result.failed) << result.diagnostics;
    EXPECT_EQ(result.diagnostics, "");
    // Versions print as major.minor, with the note appended after one more dot when one is
    // present.
    EXPECT_EQ(to_string(information.hardware), "1.2");
    EXPECT_EQ(to_string(information.firmware), "3.4.rc1");
    EXPECT_EQ(to_string(information.json_schema), "1.0");
    EXPECT_EQ(information.schema_url, "https://schema.invalid/v1");
    // The reply is taken as soon as it is complete, not after the time-out.
    EXPECT_LT(result.elapsed, 1500ms);
}

// Every case delivers the same reply; they differ only in how it is cut into writes, and in what
// comes before it. For example, split_inside_strings cuts at bytes 30 and 110, so at least one
// boundary falls inside quoted text. The name field becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    framing, information_reply_in_pieces,
    ::testing::Values(information_case{"one_write", {information_reply + "\n"}},
                      information_case{"split_inside_strings",
                                       {information_reply.substr(0, 30), information_reply.substr(30, 80),
                                        information_reply.substr(110) + "\r\n"}},
                      information_case{"line_end_after_the_closing_brace", {information_reply, "\r\n"}},
                      information_case{"notification_first_in_its_own_write", {notification, information_reply + "\n"}},
                      information_case{"notification_first_in_the_same_write",
                                       {notification + information_reply + "\n"}},
                      information_case{"empty_lines_first", {"\r\n\n", information_reply + "\n"}}),
    [](const ::testing::TestParamInfo<information_case>& tested) { return std::string(tested.param.name); });

struct failure_case {
    const char* name;
    device_answer answer;
    // The complete expected standard-error text, ending in a newline.
    std::string line;  // on standard error
};

class information_failure : public exchange_on_device, public ::testing::WithParamInterface<failure_case> {};

TEST_P(information_failure, prints_one_line_and_throws_the_failure_signal)
{
    // One second keeps the silent cases short, and the 2500ms bound below leaves room for the port
    // to be opened and closed.
    context.timeout = 1s;
    device.answer_next(GetParam().answer);
    const outcome result = run([&] { request_system_information(channel, context); });
    EXPECT_TRUE(result.failed);
    // The text passes through test_support::hang_up_as_end_of_file before it is compared, and the
    // hang-up case's expected line is written against that result.
    EXPECT_EQ(test_support::hang_up_as_end_of_file(result.diagnostics), GetParam().line);
    EXPECT_LT(result.elapsed, 2500ms);
}

// How failure lines quote the request: inside JSON <...>, with the trailing newline dropped.
const std::string shown_information_request =
    "JSON <{\"category\":\"system\",\"case\":\"get\",\"sort\":\"information\"}>";

// A device error's number is shown as its low byte only when its second byte matches the reply's
// category. For example, 261 is 0x0105 under system, so it shows (5), while 1029 is 0x0405 and is
// shown whole. A missing position prints as 4294967295, which is -1 read as an unsigned 32-bit
// value. The hang-up case sends only the first 50 bytes of the reply, so the read ends with End of
// file instead of a time-out.
INSTANTIATE_TEST_SUITE_P(
    replies, information_failure,
    ::testing::Values(failure_case{"silence", {}, "std::runtime_error - waiting for result timeouted\n"},
                      failure_case{"only_other_categories",
                                   {{notification, notification}},
                                   "std::runtime_error - waiting for result timeouted\n"},
                      failure_case{"line_end_inside_an_object",
                                   {{"{\"category\":\"system\",\n\"case\":\"state\"}\n"}},
                                   "std::runtime_error - JSON parse error - illegal format\n"},
                      failure_case{"not_json", {{"hello\n"}}, "std::runtime_error - JSON parse error - wrong value\n"},
                      failure_case{"device_error_with_its_category_code",
                                   {{"{\"category\":\"system\",\"case\":\"error\","
                                     "\"sort\":{\"number\":261,\"message\":\"busy\"}}\n"}},
                                   "error in " + shown_information_request + " - [System/error - busy (5)]\n"},
                      failure_case{"device_error_of_another_code",
                                   {{"{\"category\":\"system\",\"case\":\"error\","
                                     "\"sort\":{\"number\":1029,\"message\":\"busy\"}}\n"}},
                                   "error in " + shown_information_request + " - [System/error - busy (1029)]\n"},
                      failure_case{"device_error_without_number",
                                   {{"{\"category\":\"system\",\"case\":\"error\",\"sort\":\"busy\"}\n"}},
                                   "error in " + shown_information_request + " - [System/error - busy ]\n"},
                      failure_case{"json_error_with_position",
                                   {{"{\"category\":\"JSON\",\"case\":\"error\",\"sort\":{\"number\":1,"
                                     "\"message\":\"bad request\"},\"data\":{\"position\":12}}\n"}},
                                   shown_information_request + " - JSON error <bad request> at position 12\n"},
                      failure_case{"json_error_without_position",
                                   {{"{\"category\":\"JSON\",\"case\":\"error\",\"sort\":\"bad request\"}\n"}},
                                   shown_information_request + " - JSON error <bad request> at position 4294967295\n"},
                      failure_case{"hang_up_in_the_middle_of_a_reply",
                                   {{information_reply.substr(0, 50)}, 40ms, true},
                                   "boost::system::system_error - asio.misc:2/read_some: End of file "
                                   "[asio.misc:2]\n"}),
    [](const ::testing::TestParamInfo<failure_case>& tested) { return std::string(tested.param.name); });

// Runs after SetUp has set a real port, so the name is cleared here; run() still checks that the
// channel ends up closed.
TEST_F(exchange_on_device, empty_port_name_fails_before_anything_is_written)
{
    channel.set_port_name("");
    const outcome result = run([&] { request_system_information(channel, context); });
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.diagnostics, "std::runtime_error - COM port name not specified.\n");
}

TEST_F(exchange_on_device, zero_time_out_gives_up_at_once_on_a_silent_device)
{
    // With a zero time-out the wait must give up almost at once, well under half a second, instead
    // of blocking.
    context.timeout = 0s;
    device.answer_next({});
    const outcome result = run([&] { request_system_information(channel, context); });
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.diagnostics, "std::runtime_error - waiting for result timeouted\n");
    EXPECT_LT(result.elapsed, 500ms);
}

TEST_F(exchange_on_device, trace_shows_the_request_and_the_bytes_of_each_message)
{
    // With trace on, the sent request and each received message are written to standard error.
    context.trace = true;
    // Short enough to arrive in one read.
    const std::string reply = "{\"category\":\"system\",\"case\":\"state\",\"sort\":\"information\"}\n";
    // Both messages arrive in one write, so both are already in the buffer when the first one
    // completes.
    device.answer_next({{notification + reply}});
    const outcome result = run([&] { request_system_information(channel, context); });
    ASSERT_FALSE(result.failed) << result.diagnostics;
    // Each trace shows every byte that was buffered when its message completed.
    EXPECT_EQ(result.diagnostics,
              "sending  JSON <" + information_request + ">\n" + "received JSON <" + notification + reply + ">\n"
                  + "received JSON <" + reply + ">\n");
}

// A three-byte EDID, 01 02 03, which base64 encodes to "AQID" in upload_request.
profile small_profile(std::uint8_t id)
{
    profile record;
    record.id = id;
    record.edid[0] = 1;
    record.edid[1] = 2;
    record.edid[2] = 3;
    record.edid_size = 3;
    return record;
}

// The upload sends the profiles in the order they were given: 1, then 6.
const std::string upload_request =
    "{\"category\":\"user profiles\",\"case\":\"set\",\"sort\":\"upload\",\"data\":["
    "{\"profile\":1,\"edid\":\"AQID\"},{\"profile\":6,\"edid\":\"AQID\"}]}\n";
// The request as failure lines quote it, without its final newline.
const std::string shown_upload_request = "JSON <" + upload_request.substr(0, upload_request.size() - 1) + ">";

struct silence_case {
    const char* name;
    device_answer answer;
    // An empty line means the upload must succeed and print nothing.
    std::string line;  // empty: the upload succeeds
};

class upload_answer : public exchange_on_device, public ::testing::WithParamInterface<silence_case> {};

// An upload succeeds only when nothing of its own category arrives within the time-out, so success
// cannot come before the time-out runs out.
TEST_P(upload_answer, fails_on_an_answer_of_its_category_and_succeeds_on_silence)
{
    context.timeout = 1s;
    device.answer_next(GetParam().answer);
    const outcome result = run([&] { upload_profiles({small_profile(1), small_profile(6)}, channel, context); });
    EXPECT_EQ(device.finish(), upload_request);
    // The exchange fails exactly when a line is expected.
    EXPECT_EQ(result.failed, !GetParam().line.empty());
    EXPECT_EQ(result.diagnostics, GetParam().line);
    if (GetParam().line.empty()) {
        // Success takes the whole time-out, and not much more.
        EXPECT_GE(result.elapsed, 1s);
        EXPECT_LT(result.elapsed, 2s);
    }
}

// The case of the answer appears in brackets under its own label: state as status, set as set,
// update as change. For 261 under user profiles, the second byte 0x01 does not match that
// category, so the number is shown whole; 1027 is 0x0403 and is shown as (3). A notification
// placed before the error does not hide it.
INSTANTIATE_TEST_SUITE_P(
    answers, upload_answer,
    ::testing::Values(silence_case{"silence", {}, ""},
                      silence_case{"other_categories_only", {{notification, "\n"}}, ""},
                      silence_case{"answer_of_case_state",
                                   {{"{\"category\":\"user profiles\",\"case\":\"state\",\"sort\":\"download\"}\n"}},
                                   "error in " + shown_upload_request + " - [User profiles/status - download ]\n"},
                      // Answers that a download reply would not accept are reported as they came.
                      silence_case{"answer_of_case_set",
                                   {{"{\"category\":\"user profiles\",\"case\":\"set\",\"sort\":\"upload\"}\n"}},
                                   "error in " + shown_upload_request + " - [User profiles/set - upload ]\n"},
                      silence_case{"answer_of_case_state_with_another_sort",
                                   {{"{\"category\":\"user profiles\",\"case\":\"update\",\"sort\":\"upload\","
                                     "\"data\":[{\"slot\":1}]}\n"}},
                                   "error in " + shown_upload_request + " - [User profiles/change - upload ]\n"},
                      silence_case{"error_with_a_system_code",
                                   {{notification
                                     + "{\"category\":\"user profiles\",\"case\":\"error\","
                                       "\"sort\":{\"number\":261,\"message\":\"busy\"}}\n"}},
                                   "error in " + shown_upload_request + " - [User profiles/error - busy (261)]\n"},
                      silence_case{"error_with_its_category_code",
                                   {{"{\"category\":\"user profiles\",\"case\":\"error\","
                                     "\"sort\":{\"number\":1027,\"message\":\"slot\"}}\n"}},
                                   "error in " + shown_upload_request + " - [User profiles/error - slot (3)]\n"},
                      silence_case{"json_error",
                                   {{"{\"category\":\"JSON\",\"case\":\"error\",\"sort\":\"bad\","
                                     "\"data\":{\"position\":3}}\n"}},
                                   shown_upload_request + " - JSON error <bad> at position 3\n"}),
    [](const ::testing::TestParamInfo<silence_case>& tested) { return std::string(tested.param.name); });

// A reply whose first bytes came before the deadline is waited for to its line end (one more
// time-out at most) and judged: a refusal that ends late is a refusal, never silence.
struct begun_case {
    const char* name;
    device_answer answer;
    std::string line;  // empty: the upload succeeds
    // Lower bound on elapsed: the point in the script at which the outcome can first be known.
    std::chrono::milliseconds at_least;
};

class begun_reply : public exchange_on_device, public ::testing::WithParamInterface<begun_case> {};

TEST_P(begun_reply, is_judged_whole_after_the_deadline)
{
    // With a one-second deadline, a reply that has begun may extend the wait to two seconds at
    // most.
    context.timeout = 1s;
    device.answer_next(GetParam().answer);
    const outcome result = run([&] { upload_profiles({small_profile(1), small_profile(6)}, channel, context); });
    EXPECT_EQ(device.finish(), upload_request);
    EXPECT_EQ(result.diagnostics, GetParam().line);
    EXPECT_EQ(result.failed, !GetParam().line.empty());
    EXPECT_GE(result.elapsed, GetParam().at_least);
    // The second time-out is the bound: the wait never goes on past it.
    EXPECT_LT(result.elapsed, 2s + 500ms);
}

// A refusal from the upload's own category; 261 is shown whole under it, as in the upload cases.
const std::string busy_refusal =
    "{\"category\":\"user profiles\",\"case\":\"error\",\"sort\":{\"number\":261,\"message\":\"busy\"}}\n";

// Only the first 20 bytes arrive before the deadline, and the rest comes in a later write with
// 1500ms given in the answer, so the result cannot be known sooner. A refusal missing only its
// newline is already complete at its closing brace, so its bound is 0ms. A refusal that never ends
// runs out both time-outs, at least 2s. A late notification of another category ends in success,
// and blank bytes do not start a reply, so silence succeeds after the plain 1s.
INSTANTIATE_TEST_SUITE_P(
    answers, begun_reply,
    ::testing::Values(begun_case{"refusal_ending_after_the_deadline",
                                 {{busy_refusal.substr(0, 20), busy_refusal.substr(20)}, 1500ms},
                                 "error in " + shown_upload_request + " - [User profiles/error - busy (261)]\n",
                                 1500ms},
                      // The closing brace ends a message; its line end may come later.
                      begun_case{"refusal_whose_line_end_comes_late",
                                 {{busy_refusal.substr(0, busy_refusal.size() - 1), "\n"}, 1500ms},
                                 "error in " + shown_upload_request + " - [User profiles/error - busy (261)]\n",
                                 0ms},
                      begun_case{"refusal_that_never_ends",
                                 {{busy_refusal.substr(0, 20)}},
                                 "std::runtime_error - waiting for the end of a reply timeouted\n",
                                 2s},
                      begun_case{"unrelated_notification_ending_after_the_deadline",
                                 {{notification.substr(0, 10), notification.substr(10)}, 1500ms},
                                 "",
                                 1500ms},
                      begun_case{"blank_bytes_begin_nothing", {{"\r\n \t"}}, "", 1s}),
    [](const ::testing::TestParamInfo<begun_case>& tested) { return std::string(tested.param.name); });

TEST_F(exchange_on_device, reset_sends_the_numbers_and_succeeds_on_silence)
{
    // Like an upload, a reset succeeds on silence, so it lasts at least the full time-out.
    context.timeout = 1s;
    device.answer_next({});
    // The profile numbers are sent in the order given, each as its own object.
    const outcome result = run([&] { reset_profiles({2, 5}, channel, context); });
    EXPECT_FALSE(result.failed) << result.diagnostics;
    EXPECT_EQ(device.finish(),
              "{\"category\":\"user profiles\",\"case\":\"set\",\"sort\":\"reset\",\"data\":["
              "{\"profile\":2},{\"profile\":5}]}\n");
    EXPECT_GE(result.elapsed, 1s);
}

TEST_F(exchange_on_device, download_returns_the_profiles_in_the_order_of_the_reply)
{
    // 01 02 03 and 125 zeros; 04 05 and 128 zeros.
    device.answer_next(
        {{"{\"category\":\"user profiles\",\"case\":\"state\",\"sort\":\"download\",\"data\":["
          "{\"profile\":3,\"edid\":\"AQIDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\"},"
          "{\"edid\":\"BAUAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\",\"profile\":0}]}\r\n"}});
    std::vector<profile> profiles;
    // Only the profiles field of the download result is kept.
    const outcome result = run([&] { profiles = download_profiles({3, 0}, channel, context).profiles; });
    ASSERT_FALSE(result.failed) << result.diagnostics;
    // The request lists the profile numbers in the order asked, 3 and then 0.
    EXPECT_EQ(device.finish(),
              "{\"category\":\"user profiles\",\"case\":\"get\",\"sort\":\"download\",\"data\":["
              "{\"profile\":3},{\"profile\":0}]}\n");
    // The result follows the reply's order, and is read correctly even when edid comes before
    // profile inside an object.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].id, 3);
    // The size is taken from the decoded bytes: 3 plus 125 zeros gives 128, and 2 plus 128 zeros
    // gives 130.
    EXPECT_EQ(profiles[0].edid_size, 128u);
    EXPECT_EQ(profiles[0].edid[2], 3);
    EXPECT_EQ(profiles[1].id, 0);
    EXPECT_EQ(profiles[1].edid_size, 130u);
    EXPECT_EQ(profiles[1].edid[1], 5);
}

}  // namespace
}  // namespace vistrel::link_test
