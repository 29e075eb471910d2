// The handlers of -c and -t: which words they accept and what they store.
#include "console/cli/system_commands.hpp"
#include "console/cli/command_context.hpp"
#include "console/cli/console_device.hpp"
#include "tests/console/cli/argument_list.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vistrel {
namespace {

// The word is stored exactly as given, without any check, even when it is empty, looks like an
// option or holds bytes that are not valid text.
TEST(set_port, stores_the_word_as_given_and_consumes_it)
{
    for (const char* word : {"COM3", "/dev/ttyACM0", "", "-t", "\xff\xfe"}) {
        // A different earlier name makes sure every case really replaces the stored one.
        set_port_name("earlier");
        argument_list args({word, "rest"});
        arg_cursor cursor = args.first();
        set_port(cursor, args.end());
        EXPECT_EQ(port_name(), word);
        EXPECT_EQ(cursor, args.first() + 1);
    }
}

TEST(set_port, without_a_word_fails_with_its_message)
{
    // A failing call must leave the earlier name in place.
    set_port_name("kept");
    argument_list args({});
    arg_cursor cursor = args.first();
    try {
        set_port(cursor, args.end());
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "incorrectly specified COM port");
    }
    EXPECT_EQ(port_name(), "kept");
    EXPECT_EQ(cursor, 0);
}

class set_timeout_test : public ::testing::Test {
protected:
    // set_timeout writes through current_command_context, so each test points it at the fixture's
    // own context and clears it afterwards.
    void SetUp() override { current_command_context = &context; }
    void TearDown() override { current_command_context = nullptr; }
    command_context context;
};

TEST_F(set_timeout_test, reads_whole_decimal_numbers_of_seconds)
{
    const struct {
        const char* word;
        std::int64_t timeout;
    } cases[] = {
        {"5", 5}, {"0", 0}, {"007", 7}, {"2147483647", 2147483647}, {"00000000002147483647", 2147483647},
    };
    for (const auto& c : cases) {
        // Reset each time so a case that stores 2 cannot pass unnoticed behind an earlier value.
        context.timeout = 2;
        argument_list args({c.word});
        arg_cursor cursor = args.first();
        set_timeout(cursor, args.end());
        EXPECT_EQ(context.timeout, c.timeout) << c.word;
        EXPECT_EQ(cursor, 0) << c.word;
    }
}

// Words that std::stol would have read as another time-out (0.5 as 0, 5abc as 5) and words
// it refuses: each is refused with a line that quotes it, and the time-out stays.
TEST_F(set_timeout_test, refuses_every_other_word_by_quoting_it)
{
    // 2147483648 is one past the limit, and 4294967297 is 2^32 + 1, which 32-bit wrapping would
    // read as 1.
    for (const char* word : {"0.5", "0x10", "5abc", "1e1", "+3", "-1", "-0", " 7", "7 ", "abc", "", "-", "2147483648",
                             "4294967297", "99999999999999999999"}) {
        argument_list args({word});
        arg_cursor cursor = args.first();
        try {
            set_timeout(cursor, args.end());
            ADD_FAILURE() << word << " was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(),
                      "Time-out \"" + std::string(word) + "\" is not a whole number of seconds from 0 to 2147483647.");
        }
        EXPECT_EQ(cursor, args.first()) << word;
    }
    // No refused word changed the default time-out of 2.
    EXPECT_EQ(context.timeout, 2);
}

TEST_F(set_timeout_test, without_a_word_fails_with_its_message)
{
    argument_list args({});
    arg_cursor cursor = args.first();
    try {
        set_timeout(cursor, args.end());
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // A missing word has its own message, separate from the quoted refusal of a bad word.
        EXPECT_STREQ(error.what(), "incorrectly specified timeout");
    }
}

}  // namespace
}  // namespace vistrel
