/*
 * Checks how a user profiles download reply becomes a json_event_profiles. Each data element with
 * a slot (profile) and a Base64 EDID text yields a record with id, edid_size and the decoded
 * bytes. Invalid, short or over-long EDIDs and out-of-range slots yield no record. Data strings
 * come from templates whose marks with_edids replaces with generated Base64 blocks; convert wraps
 * them into a full reply, and summary reduces the result to one comparable line. Refused slots, a
 * full 256-byte round trip and member type failures have their own tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/events/json_event_profiles.hpp"
#include "tests/console/events/edid_builder.hpp"
#include "tests/console/events/reply_feed.hpp"

namespace vistrel {
namespace {

using test::base64_of;
using test::envelope_of;

// Wraps the data array into a user profiles state reply with sort download. The data text is
// inserted unquoted, so it must be valid JSON on its own.
json_event_profiles convert(const std::string& data)
{
    return json_event_profiles(
        envelope_of(R"({"category":"user profiles","case":"state","sort":"download","data":)" + data + "}"));
}

// "slot:size:first byte" for each record.
std::string summary(const json_event_profiles& event)
{
    // An event with no records gives an empty string, which is how the cases below spell "nothing
    // kept".
    std::string text;
    for (const profile& record : event.profiles) {
        text += std::to_string(record.id) + ":" + std::to_string(record.edid_size) + ":"
            + std::to_string(record.edid[0]) + " ";
    }
    return text;
}

// The Base64 text of `size` bytes whose first byte is `first`, with or without its padding.
std::string block_text(std::size_t size, std::uint8_t first, bool padded = true)
{
    // Every byte after the first is filler 0x5A; only the size and the first byte show up in the
    // summary.
    std::vector<std::uint8_t> bytes(size, 0x5A);
    bytes[0] = first;
    std::string text = base64_of(bytes.data(), bytes.size());
    // Only trailing '=' is removed. For example, 128 bytes encode to 172 characters ending in one
    // '=', and 130 bytes to 176 characters ending in '=='.
    while (!padded && !text.empty() && text.back() == '=') {
        text.pop_back();
    }
    return text;
}

// The case's data with its EDID marks replaced: <0> and <1> are padded 128-byte blocks
// that begin with 00 and 01, <F~> 130 bytes beginning with FF and <1~> 128 bytes beginning
// with 01, both without their padding.
std::string with_edids(std::string data)
{
    const std::pair<std::string, std::string> marks[] = {
        {"<0>", block_text(128, 0)},
        {"<1>", block_text(128, 1)},
        {"<F~>", block_text(130, 0xFF, false)},
        {"<1~>", block_text(128, 1, false)},
    };
    for (const auto& [mark, text] : marks) {
        // The search restarts from the beginning after each replacement. This terminates because
        // Base64 text never contains '<', so a replacement cannot create a new mark.
        for (std::size_t at = data.find(mark); at != std::string::npos; at = data.find(mark)) {
            data.replace(at, mark.size(), text);
        }
    }
    return data;
}

// One table row: a name for failure messages, the data array with EDID marks, and the expected
// summary.
struct profiles_case {
    const char* name;
    const char* data;
    const char* records;
};

TEST(profiles_event, records)
{
    // Rules read from these cases: a slot and an EDID pair up only inside one object, in either
    // member order. A later profile in the same object replaces a pending one. An empty or invalid
    // EDID text is dropped without using up the slot, so a later valid text in the same object
    // still fills it. Slots 0 to 254 are taken, and numbers outside 32 bits are refused whole
    // rather than by their low bits.
    const profiles_case cases[] = {
        {"usual order", R"([{"profile":0,"edid":"<0>"},{"profile":7,"edid":"<1>"}])", "0:128:0 7:128:1 "},
        {"edid before profile", R"([{"edid":"<0>","profile":0},{"edid":"<1>","profile":7}])", "0:128:0 7:128:1 "},
        {"a profile split over two items is none", R"([{"profile":3},{"edid":"<1>"}])", ""},
        {"edid first, slot in the next item is none", R"([{"edid":"<1>"},{"profile":4}])", ""},
        {"missing padding", R"([{"profile":1,"edid":"<F~>"},{"profile":2,"edid":"<1~>"}])", "1:130:255 2:128:1 "},
        {"invalid Base64 is dropped, the slot stays for its own item", R"([{"profile":1,"edid":"A A=","edid":"<1>"}])",
         "1:128:1 "},
        {"invalid Base64 lends its slot to no other item", R"([{"profile":1,"edid":"A A="},{"edid":"<1>"}])", ""},
        {"invalid Base64 first lends its slot to no other item",
         R"([{"edid":"A A=","profile":1},{"edid":"<1>","profile":2}])", "2:128:1 "},
        {"a lone character is invalid", R"([{"profile":1,"edid":"A"}])", ""},
        {"an empty text waits for a real one in its item", R"([{"profile":5,"edid":"","edid":"<1>"}])", "5:128:1 "},
        {"an empty text first lends its slot to no other item",
         R"([{"edid":"","profile":5},{"edid":"<1>","profile":6}])", "6:128:1 "},
        {"an empty text takes no EDID of another item", R"([{"profile":5,"edid":""},{"edid":"<1>"}])", ""},
        {"slot 254 is the last", R"([{"profile":254,"edid":"<1>"}])", "254:128:1 "},
        {"slot 255 is never taken", R"([{"profile":255,"edid":"<1>"},{"profile":6}])", ""},
        {"after slot 255 a valid slot of the item takes the EDID", R"([{"profile":255,"edid":"<1>","profile":6}])",
         "6:128:1 "},
        {"negative slots are never taken", R"([{"profile":-1,"edid":"<1>"}])", ""},
        {"a slot above 32 bits is never taken, nor a part of it", R"([{"profile":4294967299,"edid":"<1>"}])", ""},
        {"a slot of 2^32 + 255 is never taken", R"([{"profile":4294967551,"edid":"<1>"}])", ""},
        {"a negative slot is never taken as its low bits", R"([{"profile":-4294967293,"edid":"<1>"}])", ""},
        {"a later slot of the item replaces a pending one", R"([{"profile":1,"profile":2,"edid":"<1>"}])", "2:128:1 "},
        {"pending slots end with their items", R"([{"profile":1},{"profile":2},{"edid":"<1>"}])", ""},
        {"elements that are not objects", R"([3,"AQ==",{"profile":1,"edid":"<1>"}])", "1:128:1 "},
        {"empty data", "[]", ""},
    };
    for (const auto& c : cases) {
        // with_edids runs before convert, so the JSON that is parsed already holds real Base64
        // texts in place of the marks.
        EXPECT_EQ(summary(convert(with_edids(c.data))), c.records) << c.name;
    }
}

// An EDID shorter than its base block is no EDID: no record, but the slot is noted with the
// reason, whichever member comes first. A block and more is whole enough to be kept.
TEST(profiles_event, an_edid_shorter_than_a_block_is_refused_with_its_size)
{
    struct size_case {
        std::size_t size;
        const char* records;
        const char* refused;
    };
    // Sizes 1 and 2 check the singular and plural wording. 127 is the largest refused size and 128
    // the smallest kept one, while 255 lies between one block and the full 256 bytes.
    const size_case cases[] = {
        {1, "", "3: its EDID of 1 byte is shorter than an EDID block (128 bytes)"},
        {2, "", "3: its EDID of 2 bytes is shorter than an EDID block (128 bytes)"},
        {127, "", "3: its EDID of 127 bytes is shorter than an EDID block (128 bytes)"},
        {128, "3:128:1 ", ""},
        {255, "3:255:1 ", ""},
    };
    for (const auto& c : cases) {
        const std::string text = block_text(c.size, 1);
        // Each size is tried with the slot both before and after the EDID member, because the
        // refusal must name slot 3 in either order.
        for (const std::string& item :
             {R"({"profile":3,"edid":")" + text + "\"}", R"({"edid":")" + text + R"(","profile":3})"}) {
            const json_event_profiles event = convert("[" + item + "]");
            std::string refused;
            for (const refused_profile& slot : event.refused) {
                // Refusals are joined without a separator, so a second refusal would run into the
                // first and fail the comparison.
                refused += std::to_string(slot.id) + ": " + slot.reason;
            }
            EXPECT_EQ(summary(event), c.records) << item;
            EXPECT_EQ(refused, c.refused) << item;
            // A copy, as the exchange hands it on, keeps both lists.
            const json_event_profiles copy(event);
            EXPECT_EQ(copy.refused.size(), event.refused.size());
        }
    }
}

TEST(profiles_event, a_whole_edid_round_trips)
{
    // Byte i holds i*7+3 modulo 256 (3, 10, 17, ...), so neighbouring bytes differ and any shift
    // or cut in decoding would show.
    edid_bytes edid{};
    for (std::size_t i = 0; i < edid.size(); ++i) {
        edid[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    const std::string text = base64_of(edid.data(), edid.size());
    // 256 bytes are 85 full groups of three plus one byte, giving 86 groups of four characters:
    // 344 characters including two '=' of padding.
    ASSERT_EQ(text.size(), 344U);
    const json_event_profiles event = convert(R"([{"profile":2,"edid":")" + text + "\"}]");
    ASSERT_EQ(event.profiles.size(), 1U);
    EXPECT_EQ(event.profiles[0].edid_size, 256U);
    EXPECT_EQ(event.profiles[0].edid, edid);
}

// A text that decodes to more than the 256 bytes of a profile is rejected like invalid
// Base64, whether it is padded or not, so no record ever holds a cut EDID.
TEST(profiles_event, an_over_long_edid_is_rejected)
{
    // One 300-byte buffer serves every count, since base64_of encodes only the first count bytes.
    const std::vector<std::uint8_t> bytes(300, 0xAB);
    // 257 is one byte over the limit and its text ends in one '='; 258 and 300 are multiples of
    // three and have no padding.
    for (const std::size_t count : {257U, 258U, 300U}) {
        std::string text = base64_of(bytes.data(), count);
        // The unpadded pass strips the same text in place, so it has to run after the padded pass
        // for each count.
        for (const bool padded : {true, false}) {
            if (!padded) {
                while (!text.empty() && text.back() == '=') {
                    text.pop_back();
                }
            }
            const json_event_profiles event =
                convert(with_edids(R"([{"profile":1,"edid":")" + text + R"(","edid":"<1>"}])"));
            EXPECT_EQ(summary(event), "1:128:1 ") << count << (padded ? " padded" : " unpadded");
        }
    }
}

TEST(profiles_event, member_failures)
{
    struct failure_case {
        const char* data;
        const char* message;
    };
    // Unknown member names fail as a missing map key, and wrong JSON types name the received type
    // first and the expected one second. All of these leave the event constructor as exceptions.
    const failure_case cases[] = {
        {R"([{"profile":1,"name":"x"}])", "invalid map<K, T> key"},
        {R"([{"profile":"1"}])", "inconsistent types ([string] vs [integer])"},
        {R"([{"profile":1.0}])", "inconsistent types ([float] vs [integer])"},
        {R"([{"edid":[0,1]}])", "inconsistent types ([array] vs [string])"},
    };
    for (const auto& c : cases) {
        try {
            convert(c.data);
            ADD_FAILURE() << c.data << " was accepted";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.message) << c.data;
        }
    }
}

}  // namespace
}  // namespace vistrel
