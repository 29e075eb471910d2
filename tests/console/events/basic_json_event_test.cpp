/*
 * Converting a parsed reply envelope into the typed events json_event_sysinfo, json_event_profiles
 * and json_event_json_error is checked here, along with the messages of every way it can fail. A
 * reply of another category fails with a transform_error that names both categories. A reply of
 * the JSON category is diverted by throwing a json_event_json_error. An error reply is thrown as
 * the event itself, carrying its number, text and data. A case, sort or data text that is not
 * accepted raises a runtime_error with a fixed message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "console/events/basic_json_event.hpp"
#include "console/events/json_event_json_error.hpp"
#include "console/events/json_event_profiles.hpp"
#include "console/events/json_event_sysinfo.hpp"
#include "console/events/parse_glue.hpp"
#include "tests/console/events/edid_builder.hpp"
#include "tests/console/events/reply_feed.hpp"

namespace vistrel {
namespace {

// The Base64 text of an EDID base block of zeros.
std::string some_edid_text()
{
    // Only the block's length matters here, since the profiles tests check edid_size and never the
    // bytes.
    const edid_bytes block{};
    return test::base64_of(block.data(), edid_block_size);
}

using test::envelope_of;

// The message of the exception of type E that converting `envelope` into Event throws.
template <class Event, class E>
std::string failure_of(const json_event_base& envelope)
{
    // Exceptions of the expected type give their message, others are marked with a prefix, and "no
    // exception" marks a conversion that succeeded, so the three outcomes never compare equal.
    try {
        Event event(envelope);
    } catch (const E& error) {
        return error.what();
    } catch (const std::exception& other) {
        return std::string("other exception: ") + other.what();
    }
    return "no exception";
}

TEST(conversion, other_categories_are_transform_errors)
{
    struct category_case {
        const char* reply;
        const char* sysinfo_message;
        const char* profiles_message;
    };
    // A null message marks the event's own category, which is not a failure here; the message
    // names categories by their own labels, so "HID" shows as [HMI] and a reply with no category
    // shows as <unknown category>.
    const category_case cases[] = {
        {R"({"category":"user profiles","case":"state","sort":"download"})",
         "inconsistent category [User profiles] with [System]", nullptr},
        {R"({"category":"system","case":"state","sort":"information"})", nullptr,
         "inconsistent category [System] with [User profiles]"},
        {R"({"category":"HID","case":"state"})", "inconsistent category [HMI] with [System]",
         "inconsistent category [HMI] with [User profiles]"},
        {R"({"category":"CAN","case":"error","sort":{"number":1}})", "inconsistent category [CAN] with [System]",
         "inconsistent category [CAN] with [User profiles]"},
        {"{}", "inconsistent category [<unknown category>] with [System]",
         "inconsistent category [<unknown category>] with [User profiles]"},
    };
    for (const auto& c : cases) {
        const json_event_base envelope = envelope_of(c.reply);
        if (c.sysinfo_message != nullptr) {
            // The extra parentheses keep the comma between the template arguments from splitting
            // the macro's arguments.
            EXPECT_EQ((failure_of<json_event_sysinfo, transform_error>(envelope)), c.sysinfo_message) << c.reply;
        }
        if (c.profiles_message != nullptr) {
            EXPECT_EQ((failure_of<json_event_profiles, transform_error>(envelope)), c.profiles_message) << c.reply;
        }
    }
    // The JSON error event checks its category too, so a system reply cannot pass as a JSON error.
    EXPECT_EQ((failure_of<json_event_json_error, transform_error>(envelope_of(R"({"category":"system"})"))),
              "inconsistent category [System] with [JSON]");
}

TEST(conversion, json_errors_are_diverted)
{
    const json_event_base envelope =
        envelope_of(R"({"category":"JSON","case":"error","sort":{"number":2,"message":"bad"},"data":{"position":12}})");
    // Both event types divert the same JSON reply, so each is tried in turn.
    for (int event = 0; event < 2; ++event) {
        try {
            if (event == 0) {
                json_event_sysinfo converted(envelope);
            } else {
                json_event_profiles converted(envelope);
            }
            ADD_FAILURE() << "no exception";
        } catch (const json_event_json_error& error) {
            EXPECT_EQ(error.event_case, case_code::error);
            EXPECT_EQ(error.text, "bad");
            EXPECT_EQ(error.number, 2);
            // The position comes from the reply's data object, while the number and text come from
            // its sort object.
            EXPECT_EQ(error.position, 12U);
        }
    }
}

TEST(conversion, error_replies_are_thrown_as_the_event)
{
    struct error_case {
        const char* details;
        std::int32_t number;
        const char* text;
    };
    // The sort may be an object with its keys in either order or a plain string, which becomes the
    // text with no number, shown as -1.
    const error_case cases[] = {
        {R"({"number":261,"message":"busy"})", 261, "busy"},
        {R"({"message":"busy","number":7})", 7, "busy"},
        {R"({"number":7})", 7, ""},
        // An error number that does not fit 32 bits is none, never a part of it.
        {R"({"number":4294967557,"message":"busy"})", -1, "busy"},
        {R"({"number":-2147483648,"message":"low"})", -2147483647 - 1, "low"},
        {R"({})", -1, ""},
        {R"("plain")", -1, "plain"},
    };
    for (const auto& c : cases) {
        const std::string reply = std::string(R"({"category":"system","case":"error","sort":)") + c.details + "}";
        try {
            json_event_sysinfo event(envelope_of(reply));
            ADD_FAILURE() << reply << " was returned";
        } catch (const json_event_sysinfo& event) {
            EXPECT_EQ(event.event_case, case_code::error) << reply;
            EXPECT_EQ(event.number, c.number) << reply;
            EXPECT_EQ(event.text, c.text) << reply;
        }
    }

    // The error reply's data is read without the sort check.
    try {
        json_event_profiles event(envelope_of(
            R"({"category":"user profiles","case":"error","sort":{"number":1025,"message":"slot"},"data":[{"profile":1,"edid":")"
            + some_edid_text() + "\"}]}"));
        ADD_FAILURE() << "no exception";
    } catch (const json_event_profiles& event) {
        EXPECT_EQ(event.number, 1025);
        EXPECT_EQ(event.text, "slot");
        ASSERT_EQ(event.profiles.size(), 1U);
        EXPECT_EQ(event.profiles[0].id, 1);
    }
}

TEST(conversion, error_details_failures)
{
    // An unknown key in the sort object and a number given as a string fail in different ways: the
    // first with the map's out_of_range, the second with a runtime_error naming both types.
    const json_event_base unknown_key =
        envelope_of(R"({"category":"system","case":"error","sort":{"number":1,"code":2}})");
    EXPECT_EQ((failure_of<json_event_sysinfo, std::out_of_range>(unknown_key)), "invalid map<K, T> key");
    const json_event_base wrong_type = envelope_of(R"({"category":"system","case":"error","sort":{"number":"1"}})");
    EXPECT_EQ((failure_of<json_event_sysinfo, std::runtime_error>(wrong_type)),
              "inconsistent types ([string] vs [integer])");
}

TEST(conversion, cases_outside_the_accepted_ones)
{
    struct case_case {
        const char* reply;
        const char* message;
    };
    // A missing case is reported as <unknown case>, and the accepted words "update" and "state"
    // are checked at the end.
    const case_case sysinfo_cases[] = {
        {R"({"category":"system","case":"get","sort":"information"})",
         "inconsistent case [get] from {change, status, error}"},
        {R"({"category":"system","case":"set","sort":"information"})",
         "inconsistent case [set] from {change, status, error}"},
        {R"({"category":"system","sort":"information"})",
         "inconsistent case [<unknown case>] from {change, status, error}"},
    };
    for (const auto& c : sysinfo_cases) {
        EXPECT_EQ((failure_of<json_event_sysinfo, std::runtime_error>(envelope_of(c.reply))), c.message) << c.reply;
    }
    EXPECT_EQ((failure_of<json_event_profiles, std::runtime_error>(
                  envelope_of(R"({"category":"user profiles","case":"set","sort":"upload"})"))),
              "inconsistent case [set] from {change, status, error}");

    // An accepted case takes its text from the sort word and keeps -1 as its number.
    for (const char* accepted : {"update", "state"}) {
        const std::string reply =
            std::string(R"({"category":"system","sort":"information","case":")") + accepted + "\"}";
        const json_event_sysinfo event(envelope_of(reply));
        EXPECT_EQ(event.text, "information");
        EXPECT_EQ(event.number, -1);
    }
}

TEST(conversion, unrecognized_sort)
{
    struct sort_case {
        const char* reply;
        const char* message;
    };
    // The sort word must match exactly, with case and trailing spaces counted, and a missing sort
    // is reported with empty brackets.
    const sort_case cases[] = {
        {R"({"category":"system","case":"state","sort":"info"})", "unrecognized type [info]"},
        {R"({"category":"system","case":"state","sort":"Information"})", "unrecognized type [Information]"},
        {R"({"category":"system","case":"state","sort":"information "})", "unrecognized type [information ]"},
        {R"({"category":"system","case":"state"})", "unrecognized type []"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((failure_of<json_event_sysinfo, std::runtime_error>(envelope_of(c.reply))), c.message) << c.reply;
    }
    EXPECT_EQ((failure_of<json_event_profiles, std::runtime_error>(
                  envelope_of(R"({"category":"user profiles","case":"update","sort":"upload"})"))),
              "unrecognized type [upload]");
}

TEST(conversion, data_that_does_not_parse)
{
    struct fill_case {
        const char* data;
        const char* message;
    };
    // Each kind of malformed data text has its own message, including nesting that is too deep.
    const fill_case cases[] = {
        {"[{\"item\":\"hardware\"}", "basic_json_event::fill() - unfinished"},
        {"[}", "basic_json_event::fill() - illegal format"},
        {"[{\"item\":tru}]", "basic_json_event::fill() - wrong value"},
        {"[{item:1}]", "basic_json_event::fill() - wrong key"},
        {"[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]", "basic_json_event::fill() - too deep"},
    };
    for (const auto& c : cases) {
        // The envelope's data text is replaced after parsing, so each failure comes from the
        // event's own fill step.
        json_event_base envelope = envelope_of(R"({"category":"system","case":"state","sort":"information"})");
        const std::string data = c.data;
        envelope.data_text.assign(data.begin(), data.end());
        EXPECT_EQ((failure_of<json_event_sysinfo, std::runtime_error>(envelope)), c.message) << c.data;
    }
}

TEST(conversion, an_event_without_a_data_target)
{
    using bare_event = basic_json_event<category_code::can, case_code::state>;
    bare_event event(envelope_of(R"({"category":"CAN","case":"state"})"));
    try {
        event.fill(envelope_of("{}"));
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "basic_json_event::get_normal_data() called - not implemented");
    }
}

// A thrown event is a copy; its reader must fill the copy's own record, not the record of
// the event it was copied from, which is gone by the time the copy is caught.
TEST(conversion, a_thrown_copy_owns_its_record)
{
    std::optional<json_event_sysinfo> kept;
    try {
        json_event_sysinfo event(envelope_of(R"({"category":"system","case":"error","sort":"busy"})"));
    } catch (const json_event_sysinfo& thrown) {
        kept.emplace(thrown);
    }
    ASSERT_TRUE(kept);
    // The kept copy's error reader writes the firmware version into the copy itself, and a result
    // of 0 is what the test expects.
    EXPECT_EQ(parse_nested(std::string_view(R"([{"item":"firmware","version":{"major":3,"minor":4}}])"),
                           kept->get_error_data()),
              0);
    EXPECT_EQ(kept->firmware.major, 3U);
    EXPECT_EQ(kept->firmware.minor, 4U);

    std::optional<json_event_profiles> profiles;
    try {
        json_event_profiles event(
            envelope_of(R"({"category":"user profiles","case":"error","sort":"full","data":[{"profile":2}]})"));
    } catch (const json_event_profiles& thrown) {
        profiles.emplace(thrown);
    }
    ASSERT_TRUE(profiles);
    // The copy appends to its own list.
    EXPECT_EQ(parse_nested(R"([{"edid":")" + some_edid_text() + R"(","profile":2}])", profiles->get_error_data()), 0);
    ASSERT_EQ(profiles->profiles.size(), 1U);
    EXPECT_EQ(profiles->profiles[0].id, 2);
    // 128 is the size of the base block decoded from the Base64 text.
    EXPECT_EQ(profiles->profiles[0].edid_size, 128U);
}

}  // namespace
}  // namespace vistrel
