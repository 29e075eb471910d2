/*
 * Checks the glue that maps JSON members onto fields. A basic_json_data target registers one
 * key_handler per member name, giving the expected value type, the field's address and a store
 * function. parse_nested feeds a text to the target, calling try_accept for each stored value and
 * finish once at the end. Unknown keys surface as std::out_of_range and type mismatches as
 * std::runtime_error, while malformed text returns MINIJSON result codes. A parse_data_base
 * subclass shows which values reach a target at a chosen depth, and value_type_name supplies the
 * type names used in mismatch messages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/events/parse_glue.hpp"

namespace vistrel {
namespace {

// A target with two integer fields and a string, counting its accepted values and its
// finish calls.
class version_target : public basic_json_data {
public:
    // Each handler pairs the expected JSON type with a field address and the store function for
    // that field's width. Range checks therefore follow the field: int32 for major, uint32 for
    // minor, int64 for size.
    version_target()
        : basic_json_data(1,
                          {
                              {"major", key_handler{value_type::integer, &major, store_int32}},
                              {"minor", key_handler{value_type::integer, &minor, store_uint32}},
                              {"note", key_handler{value_type::string, &note, store_string}},
                              {"size", key_handler{value_type::integer, &size, store_int64}},
                          })
    {
    }
    // try_accept runs once per stored value, so a repeated key counts twice; finish runs once per
    // parse_nested call.
    void try_accept() override { ++accepted; }
    void finish() override { ++finished; }

    std::int32_t major = 0;
    std::uint32_t minor = 0;
    std::string note;
    std::int64_t size = 0;
    int accepted = 0;
    int finished = 0;
};

TEST(parse_glue, members_in_any_order)
{
    // The third text adds spaces around colons and commas, which must change neither keys nor
    // values.
    for (const char* text : {R"({"major":1,"minor":2,"note":"rc"})", R"({"note":"rc","minor":2,"major":1})",
                             R"({ "minor" : 2 , "note":"rc", "major":1 })"}) {
        version_target target;
        EXPECT_EQ(parse_nested(std::string_view(text), target), 0) << text;
        EXPECT_EQ(target.major, 1) << text;
        EXPECT_EQ(target.minor, 2U) << text;
        EXPECT_EQ(target.note, "rc") << text;
        EXPECT_EQ(target.accepted, 3) << text;
        EXPECT_EQ(target.finished, 1) << text;
    }
}

// A number that does not fit its field is not stored at all: never a part of it.
TEST(parse_glue, integers_are_stored_whole_or_not_at_all)
{
    struct number_case {
        const char* text;
        std::int32_t major;
        std::uint32_t minor;
        std::int64_t size;
    };
    // Fields start at 7, 8 and 9, so a number that was not stored shows as the old value. Row 1
    // holds the lowest int32 and the highest uint32, which are stored. Row 2 is one past int32 and
    // uint32 while size still fits. Rows 3 and 4 go out of range in both directions and leave
    // size, which is absent there, at 9. The lowest int32 is written as -2147483647 - 1 because
    // the literal 2147483648 alone does not fit an int.
    for (const number_case& c : std::vector<number_case>{
             {R"({"major":-2147483648,"minor":4294967295,"size":-9223372036854775807})", -2147483647 - 1, 4294967295U,
              -9223372036854775807LL},
             {R"({"major":2147483648,"minor":4294967296,"size":4294967299})", 7, 8U, 4294967299LL},
             {R"({"major":4294967297,"minor":-1})", 7, 8U, 9},
             {R"({"major":-2147483649,"minor":-4294967295})", 7, 8U, 9},
         }) {
        version_target target;
        target.major = 7;
        target.minor = 8;
        target.size = 9;
        EXPECT_EQ(parse_nested(std::string_view(c.text), target), 0) << c.text;
        EXPECT_EQ(target.major, c.major) << c.text;
        EXPECT_EQ(target.minor, c.minor) << c.text;
        EXPECT_EQ(target.size, c.size) << c.text;
    }
}

TEST(parse_glue, keys_and_strings_are_decoded)
{
    version_target target;
    EXPECT_EQ(parse_nested(std::string_view(R"({"m\u0061jor":5,"note":"a\"b\\c\u00e9\n"})"), target), 0);
    EXPECT_EQ(target.major, 5);
    EXPECT_EQ(target.note, "a\"b\\c\xC3\xA9\n");
}

TEST(parse_glue, a_repeated_key_is_stored_again)
{
    version_target target;
    // The later value overwrites the earlier one, and try_accept runs for both.
    EXPECT_EQ(parse_nested(std::string_view(R"({"major":1,"major":7})"), target), 0);
    EXPECT_EQ(target.major, 7);
    EXPECT_EQ(target.accepted, 2);
}

struct failure_case {
    const char* text;
    const char* message;
};

TEST(parse_glue, type_mismatch_names_both_types)
{
    // A number with a dot or an exponent is a float even when its value is whole, so 3.0 and 1e3
    // are refused for an integer field.
    const failure_case cases[] = {
        {R"({"major":3.0})", "inconsistent types ([float] vs [integer])"},
        {R"({"major":1e3})", "inconsistent types ([float] vs [integer])"},
        {R"({"note":null})", "inconsistent types ([bool/null] vs [string])"},
        {R"({"major":"1"})", "inconsistent types ([string] vs [integer])"},
        {R"({"note":{}})", "inconsistent types ([object] vs [string])"},
        {R"({"minor":[1]})", "inconsistent types ([array] vs [integer])"},
    };
    for (const auto& c : cases) {
        version_target target;
        try {
            parse_nested(std::string_view(c.text), target);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

TEST(parse_glue, unknown_and_keyless_values_are_out_of_range)
{
    // An unknown key, an array element without a key and an empty key all throw std::out_of_range
    // with the same message.
    for (const char* text : {R"({"major":1,"patch":2})", "[1]", R"({"":1})"}) {
        version_target target;
        try {
            parse_nested(std::string_view(text), target);
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid map<K, T> key") << text;
        }
    }

    // The values stored before the failure stay.
    version_target target;
    EXPECT_THROW(parse_nested(std::string_view(R"({"major":1,"patch":2,"minor":3})"), target), std::out_of_range);
    EXPECT_EQ(target.major, 1);
    // minor comes after the failing key, so it keeps its initial 0: parsing stops at the first
    // unknown key.
    EXPECT_EQ(target.minor, 0U);
}

TEST(parse_glue, parse_nested_results)
{
    struct result_case {
        const char* text;
        int result;
    };
    // An empty text and an empty object both succeed with nothing stored. A truncated text, a
    // mismatched bracket and a non-string key each return their own MINIJSON code instead of
    // throwing.
    const result_case cases[] = {
        {"", 0},
        {"{}", 0},
        {R"({"major":1)", MINIJSON_UNFINISHED},
        {R"({"major":1]})", MINIJSON_ILLEGAL_FORMAT},
        {R"({1:2})", MINIJSON_WRONG_KEY},
    };
    for (const auto& c : cases) {
        version_target target;
        EXPECT_EQ(parse_nested(std::string_view(c.text), target), c.result) << c.text;
        // finish runs exactly once even when parsing stops partway with an error code.
        EXPECT_EQ(target.finished, 1) << c.text;
    }
}

// Records what the parser reports, to show which values reach a target at its depth.
class recording_target : public parse_data_base {
public:
    // report_depth chooses the nesting level whose values are passed to on_value.
    explicit recording_target(std::uint64_t report_depth) : parse_data_base(report_depth) {}
    // Copies the parser's current type, length and count for each reported value, then returns 0
    // so parsing continues.
    int on_value(int kind) override
    {
        seen.push_back({kind, type, length, count});
        return 0;
    }
    struct report {
        int kind;
        std::uint32_t type;
        std::size_t length;
        std::size_t count;
        // The defaulted comparison lets EXPECT_EQ compare whole vectors of reports.
        bool operator==(const report&) const = default;
    };
    std::vector<report> seen;
};

TEST(parse_glue, deeper_values_arrive_as_raw_text_of_their_container)
{
    recording_target target(1);
    EXPECT_EQ(parse_nested(std::string_view(R"({"a":{"b":[1,2]},"c":"xy"})"), target), 0);
    // At depth 1, the object under a arrives once as a whole: length 11 is the text {"b":[1,2]}.
    // The string of c has length 2 for xy, without quotes, and count runs 1 then 2 across the
    // members.
    const std::vector<recording_target::report> expected{
        {MINIJSON_KIND_MEMBER, value_type::object, 11, 1},
        {MINIJSON_KIND_MEMBER, value_type::string, 2, 2},
    };
    EXPECT_EQ(target.seen, expected);

    recording_target elements(2);
    // At depth 2, the bare element 2 is not reported. Only the members inside the element objects
    // arrive: a as an integer and b as one array value.
    EXPECT_EQ(parse_nested(std::string_view(R"([{"a":1},2,{"b":[]}])"), elements), 0);
    ASSERT_EQ(elements.seen.size(), 2U);
    EXPECT_EQ(elements.seen[0].kind, MINIJSON_KIND_MEMBER);
    EXPECT_EQ(elements.seen[0].type, value_type::integer);
    EXPECT_EQ(elements.seen[1].type, value_type::array);
}

TEST(parse_glue, value_type_names)
{
    struct name_case {
        std::uint32_t type;
        const char* name;
    };
    // Known types are single bits from 1 to 32. Any other value, including a combination such as
    // 3, prints its number as a signed value, so 0xFFFFFFFF shows as -1.
    const name_case cases[] = {
        {1, "object"},
        {2, "array"},
        {4, "string"},
        {8, "integer"},
        {16, "float"},
        {32, "bool/null"},
        {0, "unrecognized - 0"},
        {3, "unrecognized - 3"},
        {64, "unrecognized - 64"},
        {0xFFFFFFFFU, "unrecognized - -1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_type_name(c.type), c.name) << c.type;
    }
}

}  // namespace
}  // namespace vistrel
