// The command line of vistrel as a user meets it: usage, option help, option errors and exit
// statuses, compared byte for byte.
#include "tests/e2e/expected_help.hpp"
#include "tests/e2e/run_vistrel.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace vistrel::e2e {
namespace {

const std::string no_devices = "Found devices:\n\n";

// Builds the exact standard error line for a refused time-out, quoting the word as the user gave
// it; with "-t=-1" the quoted word is "-1", the text after the equals sign.
std::string timeout_refusal(const std::string& word)
{
    return "std::runtime_error - Time-out \"" + word + "\" is not a whole number of seconds from 0 to 2147483647.\n";
}

// Builds the exact standard error line for a refused profile number; the accepted range is 0 to
// 255, so "256" and "-1" are both quoted back unchanged.
std::string slot_refusal(const std::string& word)
{
    return "std::runtime_error - Profile number \"" + word + "\" is not a whole number from 0 to 255.\n";
}

// One run of the program: the arguments after argv[0], and the exact standard output, standard
// error and exit status it must produce.
struct command_line_case {
    std::vector<std::string> arguments;
    std::string standard_output;
    std::string standard_error;
    int exit_status;
};

// Names a case by its arguments, shortened, with bytes outside printable ASCII as \xNN.
void PrintTo(const command_line_case& c, std::ostream* out)
{
    *out << "vistrel";
    for (const auto& argument : c.arguments) {
        *out << " [";
        // Stops after 40 bytes, so the 100000-byte words of the unusual_words cases print as 40
        // letters followed by "...]" rather than flooding the test name.
        for (std::size_t i = 0; i < argument.size() && i < 40; ++i) {
            // Casting to unsigned char keeps bytes from 0x80 up non-negative; for 0xff, byte >> 4
            // is 15 and byte & 0xf is 15, so both digits are 'f' and "\xff" is printed.
            const auto byte = static_cast<unsigned char>(argument[i]);
            // Only 0x20 to 0x7e pass through as they are; a tab and a newline print as \x09 and
            // \x0a.
            if (byte >= 0x20 && byte < 0x7f) {
                *out << argument[i];
            } else {
                const char* digits = "0123456789abcdef";
                *out << "\\x" << digits[byte >> 4] << digits[byte & 0xf];
            }
        }
        *out << (argument.size() > 40 ? "...]" : "]");
    }
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs, not just the first.
// The last check requires that the process ended by itself, so an exit status is only accepted
// when no signal stopped the program.
void expect_run(const command_line_case& c)
{
    const auto result = run_vistrel(c.arguments);
    EXPECT_EQ(result.standard_output, c.standard_output);
    EXPECT_EQ(result.standard_error, c.standard_error);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.killed_by_signal, 0);
}

// Both instantiations below share this fixture and its single test, each case becoming one
// parameter.
class usage_and_help : public ::testing::TestWithParam<command_line_case> {};

TEST_P(usage_and_help, prints_exactly)
{
    // When the helper gives a reason why this platform cannot pass these arguments to a process,
    // the case is skipped with that reason instead of run.
    if (const auto reason = test_support::words_the_platform_cannot_pass(GetParam().arguments)) {
        GTEST_SKIP() << *reason;
    }
    expect_run(GetParam());
}

// As the cases show, options before the group may repeat, and "-c=" is accepted as well as "-c"
// followed by a word, but "-cCOM3" is not. The usage or help names the first word it did not take,
// or "<empty>" when no word is to blame. Group and command words must match in case, as "SYSTEM"
// and "LIST" show.
INSTANTIATE_TEST_SUITE_P(
    registry, usage_and_help,
    ::testing::Values(
        // No command group: the usage, exit status 1.
        command_line_case{{}, "", usage_text("<empty>"), 1},
        command_line_case{{"-c", "COM3"}, "", usage_text("<empty>"), 1},
        command_line_case{{"-c=COM3"}, "", usage_text("<empty>"), 1},
        command_line_case{{"-c", "COM3", "-c", "COM4"}, "", usage_text("<empty>"), 1},
        command_line_case{{"-cCOM3", "system", "information"}, "", usage_text("-cCOM3"), 1},
        command_line_case{{"SYSTEM", "information"}, "", usage_text("SYSTEM"), 1},
        command_line_case{{"-x"}, "", usage_text("-x"), 1},
        command_line_case{{"-C", "COM3", "system"}, "", usage_text("-C"), 1},
        command_line_case{{"information"}, "", usage_text("information"), 1},
        command_line_case{{"_SERVICE"}, "", usage_text("_SERVICE"), 1},
        command_line_case{{"system=information"}, "", usage_text("system=information"), 1},
        // A group alone: its option help, exit status 0; the hidden group has none.
        command_line_case{{"system"}, "", system_help("<empty>"), 0},
        command_line_case{{"profile"}, "", profile_help("<empty>"), 0}, command_line_case{{"_service"}, "", "", 0},
        command_line_case{{"-c", "COM3", "system"}, "", system_help("<empty>"), 0},
        command_line_case{{"-c=COM3", "profile"}, "", profile_help("<empty>"), 0},
        // Words the group does not know: its option help naming the first of them, exit 1.
        command_line_case{{"profile", "-t", "5", "list"}, "", profile_help("-t"), 1},
        command_line_case{{"system", "-t=5", "information"}, "", system_help("-t=5"), 1},
        command_line_case{{"system", "info"}, "", system_help("info"), 1},
        command_line_case{{"profile", "LIST"}, "", profile_help("LIST"), 1},
        command_line_case{{"system", "-c", "COM3"}, "", system_help("-c"), 1},
        command_line_case{{"_service", "-t", "5"}, "", service_help("-t"), 1},
        command_line_case{{"_service", "information"}, "", service_help("information"), 1},
        // A word left over after a command, or a command without its slots: the whole command
        // line is refused before anything runs (here there is no port at all).
        command_line_case{{"system", "information", "extra"}, "", system_help("extra"), 1},
        command_line_case{{"profile", "list", "x"}, "", profile_help("x"), 1},
        command_line_case{{"profile", "reset"}, "", profile_help("<empty>"), 1},
        command_line_case{{"profile", "reset", "-t", "1"}, "", profile_help("<empty>"), 1},
        command_line_case{{"profile", "upload"}, "", profile_help("<empty>"), 1},
        command_line_case{{"profile", "download", "-h"}, "", profile_help("-h"), 1},
        command_line_case{{"profile", "reset", "all", "3"}, "", profile_help("3"), 1},
        command_line_case{{"profile", "download", "3", "c.bin", "x", "4", "d.bin"}, "", profile_help("x"), 1},
        command_line_case{{"profile", "download", "3", "a.bin", "-t", "1", "4", "b.bin"}, "", profile_help("-t"), 1},
        // Option values missing or unreadable.
        command_line_case{{"-c"}, "", "std::runtime_error - incorrectly specified COM port\n", 1},
        command_line_case{{"-c", "COM3", "-c"}, "", "std::runtime_error - incorrectly specified COM port\n", 1},
        command_line_case{
            {"system", "information", "-t"}, "", "std::runtime_error - incorrectly specified timeout\n", 1},
        command_line_case{{"profile", "list", "-t"}, "", "std::runtime_error - incorrectly specified timeout\n", 1},
        command_line_case{{"system", "information", "-t", "abc"}, "", timeout_refusal("abc"), 1},
        command_line_case{{"system", "information", "-t=abc"}, "", timeout_refusal("abc"), 1},
        command_line_case{{"system", "information", "-t", "2147483648"}, "", timeout_refusal("2147483648"), 1},
        command_line_case{{"system", "information", "-t", "-2147483649"}, "", timeout_refusal("-2147483649"), 1},
        command_line_case{{"profile", "upload", "-t", ""}, "", timeout_refusal(""), 1},
        command_line_case{{"system", "information", "-t", "0.5"}, "", timeout_refusal("0.5"), 1},
        command_line_case{{"system", "information", "-t", "0x10"}, "", timeout_refusal("0x10"), 1},
        command_line_case{{"profile", "list", "-t", "5abc"}, "", timeout_refusal("5abc"), 1},
        command_line_case{{"profile", "list", "-t=-1"}, "", timeout_refusal("-1"), 1},
        // Slot words are whole decimal numbers: anything else is quoted and refused.
        command_line_case{{"profile", "reset", "0x7"}, "", slot_refusal("0x7"), 1},
        command_line_case{{"profile", "upload", "1e1", "f.bin"}, "", slot_refusal("1e1"), 1},
        command_line_case{{"profile", "download", "3.9", "f.bin"}, "", slot_refusal("3.9"), 1},
        command_line_case{{"profile", "reset", "3abc"}, "", slot_refusal("3abc"), 1},
        command_line_case{{"profile", "reset", "+3"}, "", slot_refusal("+3"), 1},
        command_line_case{{"profile", "reset", "abc"}, "", slot_refusal("abc"), 1},
        command_line_case{{"profile", "reset", "256"}, "", slot_refusal("256"), 1},
        command_line_case{{"profile", "reset", "-1"}, "", slot_refusal("-1"), 1},
        command_line_case{{"profile", "reset", ""}, "", slot_refusal(""), 1},
        command_line_case{{"profile", "reset", "2", "0x7"}, "", slot_refusal("0x7"), 1},
        // The device listing (no USB bus here) and what follows it.
        command_line_case{{"-l"}, no_devices, "", 0}, command_line_case{{"-c", "COM3", "-l"}, no_devices, "", 0},
        command_line_case{{"-l", "-c=COM3"}, no_devices, "", 0},
        command_line_case{{"-l", "-l"}, no_devices + no_devices, "", 0},
        command_line_case{{"-l", "system"}, no_devices, system_help("<empty>"), 0},
        command_line_case{{"-l", "_service"}, no_devices, "", 0},
        // A command line that does not match lists nothing either.
        command_line_case{{"-l", "bogus"}, "", usage_text("bogus"), 1},
        command_line_case{{"-l", "system", "info"}, "", system_help("info"), 1},
        command_line_case{{"-l", "-c"}, "", "std::runtime_error - incorrectly specified COM port\n", 1}));

// Whatever the words hold, the rules above decide: no crash, exit status 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    unusual_words, usage_and_help,
    ::testing::Values(command_line_case{{""}, "", usage_text(""), 1}, command_line_case{{"="}, "", usage_text("="), 1},
                      command_line_case{{"=="}, "", usage_text("=="), 1},
                      command_line_case{{"", "system"}, "", usage_text(""), 1},
                      command_line_case{{"-c", ""}, "", usage_text("<empty>"), 1},
                      command_line_case{{"-c="}, "", usage_text("<empty>"), 1},
                      command_line_case{{"-c=", "system"}, "", system_help("<empty>"), 0},
                      command_line_case{{"-c=-c=-c="}, "", usage_text("<empty>"), 1},
                      // In "-l=x", "x" is the next word.
                      command_line_case{{"-l=x"}, "", usage_text("x"), 1},
                      command_line_case{{"-l="}, "", usage_text(""), 1},
                      command_line_case{{"-l=-l"}, no_devices + no_devices, "", 0},
                      command_line_case{{"system", ""}, "", system_help(""), 1},
                      command_line_case{{"system", "="}, "", system_help("="), 1},
                      command_line_case{{"profile", "=list"}, "", profile_help("=list"), 1},
                      command_line_case{{"\xff\xfe\x80 \xc3\xa4"}, "", usage_text("\xff\xfe\x80 \xc3\xa4"), 1},
                      command_line_case{{"system", "\t\n"}, "", system_help("\t\n"), 1},
                      command_line_case{{std::string(100000, 'w')}, "", usage_text(std::string(100000, 'w')), 1},
                      command_line_case{{"-c", std::string(100000, 'p'), "profile", std::string(50000, 'q')},
                                        "",
                                        profile_help(std::string(50000, 'q')),
                                        1}));

// The usage names the program by the stem of argv[0]: the directory and only the last extension
// are dropped. For example, "/opt/tools/my.vistrel.bin" becomes "my.vistrel", while ".vistrel" and
// ".." stay whole because a leading dot does not start an extension.
TEST(program_name, comes_from_the_stem_of_argv0)
{
    if (test_support::runs_on_windows()) {
        GTEST_SKIP() << "sets argv[0] of a POSIX process; windows_program_name_test.cpp names "
                        "vistrel.exe by its file";
    }
    // Pairs each argv[0] with the name exactly as the usage quotes it. In the last case the stem
    // odd"name\x has its quote and backslash escaped inside the quotes.
    const struct {
        const char* argv0;
        const char* quoted;
    } cases[] = {
        {"vistrel.exe", "\"vistrel\""},
        {"/opt/tools/my.vistrel.bin", "\"my.vistrel\""},
        {".vistrel", "\".vistrel\""},
        {"..", "\"..\""},
        {"odd\"name\\x.y", "\"odd\\\"name\\\\x\""},
    };
    for (const auto& c : cases) {
        // Only argv[0] changes; with no arguments and no USB bus the program must print the usage
        // and end with status 1.
        test_support::process_options options;
        options.argv0 = c.argv0;
        const auto result = run_vistrel({}, no_usb_bus, options);
        // Streaming argv0 into the failure message tells which of the looped cases failed.
        EXPECT_EQ(result.standard_error, usage_text("<empty>", c.quoted)) << c.argv0;
        EXPECT_EQ(result.exit_status, 1) << c.argv0;
    }
}

}  // namespace
}  // namespace vistrel::e2e
