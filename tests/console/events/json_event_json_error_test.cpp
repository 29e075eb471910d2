/*
 * Checks how a JSON-category reply with case error becomes a json_event_json_error. For such a
 * reply the constructor throws the event itself, carrying the message text, the error number and
 * the position. A malformed reply or one with another case throws a different std::exception
 * instead. Replies are wrapped by envelope_of, fed to the constructor, and the thrown event is
 * caught by type. The last test copies a caught event and parses new data through the copy to show
 * that its fields are wired to the copy itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "console/events/json_event_json_error.hpp"
#include "console/events/parse_glue.hpp"
#include "tests/console/events/reply_feed.hpp"

namespace vistrel {
namespace {

using test::envelope_of;

// Plain copy of the values a thrown event carries, so they outlive the catch block that sees the
// event.
struct thrown_error {
    std::string text;
    std::int32_t number;
    std::uint32_t position;
};

// Builds the event from the reply and returns what it threw. If the reply does not throw, a
// failure is added and a value-initialized record (empty text, number 0, position 0) comes back,
// so the caller's field checks fail as well. Other exception types leave this function and end the
// test.
thrown_error thrown_by(const std::string& reply)
{
    try {
        json_event_json_error event(envelope_of(reply));
    } catch (const json_event_json_error& error) {
        EXPECT_EQ(error.event_case, case_code::error) << reply;
        return {error.text, error.number, error.position};
    }
    ADD_FAILURE() << reply << " did not throw the event";
    return {};
}

TEST(json_error_event, replies)
{
    struct reply_case {
        const char* reply;
        const char* text;
        std::int32_t number;
        std::uint32_t position;
    };
    // A position of 4294967295, the largest 32-bit value, is what the event reports when no usable
    // position arrived. Number -1 is expected whenever sort is a plain string or absent; a string
    // sort then becomes the text.
    const reply_case cases[] = {
        {R"({"category":"JSON","case":"error","sort":{"number":1,"message":"syntax"},"data":{"position":17}})",
         "syntax", 1, 17},
        {R"({"category":"JSON","case":"error","sort":{"number":1,"message":"syntax"}})", "syntax", 1, 4294967295U},
        {R"({"category":"JSON","case":"error","sort":"bad request","data":{"position":0}})", "bad request", -1, 0},
        {R"({"category":"JSON","case":"error","data":[]})", "", -1, 4294967295U},
        {R"({"category":"JSON","case":"error","data":{}})", "", -1, 4294967295U},
        // A position outside 32 bits is none, never a part of the number.
        {R"({"category":"JSON","case":"error","data":{"position":-2}})", "", -1, 4294967295U},
        {R"({"category":"JSON","case":"error","data":{"position":4294967313}})", "", -1, 4294967295U},
        {R"({"category":"JSON","case":"error","data":{"position":4294967294}})", "", -1, 4294967294U},
    };
    for (const auto& c : cases) {
        const thrown_error error = thrown_by(c.reply);
        EXPECT_EQ(error.text, c.text) << c.reply;
        EXPECT_EQ(error.number, c.number) << c.reply;
        EXPECT_EQ(error.position, c.position) << c.reply;
    }
}

TEST(json_error_event, failures_replace_the_event)
{
    struct failure_case {
        const char* reply;
        const char* message;
    };
    const failure_case cases[] = {
        {R"({"category":"JSON","case":"error","data":[1]})", "invalid map<K, T> key"},
        {R"({"category":"JSON","case":"error","data":{"offset":1}})", "invalid map<K, T> key"},
        {R"({"category":"JSON","case":"error","data":{"position":1.5}})", "inconsistent types ([float] vs [integer])"},
        {R"({"category":"JSON","case":"error","data":{"position":"1"}})", "inconsistent types ([string] vs [integer])"},
        {R"({"category":"JSON","case":"error","data":{"position":null}})",
         "inconsistent types ([bool/null] vs [integer])"},
        {R"({"category":"JSON","case":"state","data":{"position":1}})",
         "inconsistent case [status] from {error, error}"},
        {R"({"category":"JSON"})", "inconsistent case [<unknown case>] from {error, error}"},
    };
    for (const auto& c : cases) {
        // The catch order matters: catching the event type first keeps the broader std::exception
        // handler from hiding a wrongly thrown event. The expected messages show that case state
        // is reported as [status], and that a reply without a case is reported as <unknown case>.
        try {
            json_event_json_error event(envelope_of(c.reply));
            ADD_FAILURE() << c.reply << " returned";
        } catch (const json_event_json_error&) {
            ADD_FAILURE() << c.reply << " threw the event";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.message) << c.reply;
        }
    }
}

TEST(json_error_event, a_copy_reads_into_its_own_position)
{
    // The optional holds a copy made from the caught exception, so it lives on after the thrown
    // object is destroyed.
    std::optional<json_event_json_error> kept;
    try {
        json_event_json_error event(envelope_of(R"({"category":"JSON","case":"error","data":{"position":3}})"));
    } catch (const json_event_json_error& thrown) {
        kept.emplace(thrown);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->position, 3U);
    // Parsing through the copy's normal-data target moves the copy's position from 3 to 8. This
    // shows the copy's target refers to the copy's own fields and not to those of the destroyed
    // original.
    EXPECT_EQ(parse_nested(std::string_view(R"({"position":8})"), kept->get_normal_data()), 0);
    EXPECT_EQ(kept->position, 8U);
}

}  // namespace
}  // namespace vistrel
