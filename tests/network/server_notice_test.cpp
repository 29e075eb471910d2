/*
 * server_notice_filter passes incoming bytes through to the device output and holds back only a
 * prefix that could still become a server refusal line. refusal reports the line's text when the
 * whole stream was one known refusal ending in CR LF. means_in_use tells which refusals mean the
 * port is busy. Each input is fed in two pieces at every cut, so the outcome must not depend on
 * where the stream was split.
 */
#include "network/server_notice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using vistrel::network::means_in_use;
using vistrel::network::server_notice_filter;

struct outcome {
    std::string device;
    std::optional<std::string> refusal;
};

// The bytes fed in two pieces, cut at `cut`.
outcome feed_cut(const std::string& bytes, std::size_t cut)
{
    server_notice_filter filter;
    outcome result;
    filter.feed(bytes.data(), cut, result.device);
    filter.feed(bytes.data() + cut, bytes.size() - cut, result.device);
    result.refusal = filter.refusal();
    return result;
}

TEST(server_notice, takes_each_refusal_of_ser2net_whatever_the_pieces)
{
    const std::pair<std::string, bool> refusals[] = {
        {"Port already in use", true},
        {"Port's device already in use", true},
        {"Port disabled", false},
        {"Device open failure: Value or file not found", false},
    };
    for (const auto& [text, in_use] : refusals) {
        const std::string bytes = text + "\r\n";
        // The cut runs from 0 to the size inclusive: "Port disabled\r\n" is 15 bytes and gets 16
        // splits.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(text + " cut at " + std::to_string(cut));
            const outcome result = feed_cut(bytes, cut);
            EXPECT_EQ(result.device, "");
            EXPECT_EQ(result.refusal, text);
        }
        // Only the two "in use" lines mean the port is busy; the disabled port and the open
        // failure do not.
        EXPECT_EQ(means_in_use(text), in_use);
    }
}

TEST(server_notice, passes_the_device_bytes_unchanged_whatever_the_pieces)
{
    // Each case starts like a refusal or looks like one but breaks the rule somewhere: a different
    // word, a bare LF, more bytes after the line, or an empty reason.
    const std::string cases[] = {
        "{\"category\":\"system\"}\r\n",
        "  \t{\"a\":1}\n",
        "\r\n{\"a\":1}\r\n",
        "[1]\n",
        "Pong\r\n",  // begins like a refusal, then is none
        "Port already in use, says the device\r\n",
        "Port already in use\n",  // ser2net ends its lines with CR LF
        "Port already in use\r\n{\"a\":1}\r\n",  // more after the line: no refusal
        "Device open failure: \r\n",  // the reason is missing
        "garbage\r\n",
        std::string("\0\xff\x01", 3),
    };
    for (const std::string& bytes : cases) {
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(bytes) + " cut at " + std::to_string(cut));
            const outcome result = feed_cut(bytes, cut);
            EXPECT_EQ(result.device, bytes);
            EXPECT_EQ(result.refusal, std::nullopt);
        }
    }
}

// "Port alr" could still be a refusal, so it is held, and refusal stays empty because the line is
// incomplete. The "x" rules the refusal out and releases the held bytes ahead of it, in order.
TEST(server_notice, holds_only_what_may_still_be_a_refusal)
{
    server_notice_filter filter;
    std::string device;
    filter.feed("Port alr", 8, device);
    EXPECT_EQ(device, "");
    EXPECT_EQ(filter.refusal(), std::nullopt);  // cut short: no refusal said
    filter.feed("x", 1, device);
    EXPECT_EQ(device, "Port alrx");
}

// A 300-character reason is longer than anything the filter holds back, so the line goes to the
// device and no refusal is reported.
TEST(server_notice, a_reason_longer_than_any_notice_is_passed_on)
{
    const std::string bytes = "Device open failure: " + std::string(300, 'x') + "\r\n";
    const outcome result = feed_cut(bytes, bytes.size());
    EXPECT_EQ(result.device, bytes);
    EXPECT_EQ(result.refusal, std::nullopt);
}

TEST(server_notice, nothing_received_is_no_refusal)
{
    EXPECT_EQ(server_notice_filter().refusal(), std::nullopt);
}

}  // namespace
