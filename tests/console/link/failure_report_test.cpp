// The failure reports: which line each kind of failure prints, and what is thrown after it.
// Device-side events are covered with real replies in the exchange tests.
#include "console/link/failure_report.hpp"

#include "console/link/device_failure.hpp"

#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vistrel {
namespace {

// The second byte of the number is compared with the category's own code; system matches 0x01 and
// user_profiles matches 0x04, going by these cases.
TEST(failure_report, code_text_shows_the_low_byte_only_under_the_own_category)
{
    struct code_case {
        std::int32_t number;
        category_code category;
        const char* text;
    };
    // -1 gives no text at all. 0x010105 under system still shows (5), because bits above the
    // second byte are ignored. -2 is printed as its unsigned 32-bit value.
    const code_case cases[] = {
        {-1, category_code::system, ""},
        {0x0105, category_code::system, "(5)"},
        {0x0105, category_code::user_profiles, "(261)"},
        {0x0405, category_code::user_profiles, "(5)"},
        {0x010105, category_code::system, "(5)"},  // only the second byte is compared
        {7, category_code::system, "(7)"},
        {0, category_code::system, "(0)"},
        {-2, category_code::system, "(4294967294)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(code_text(c.number, c.category), c.text) << c.number;
    }
}

// Leading and trailing white space, including newlines, is trimmed; a request made only of white
// space shows as empty brackets.
TEST(failure_report, request_is_shown_without_surrounding_white_space)
{
    const std::string raw = " \t\n{\"a\": 1}\r\n\n";
    std::ostringstream out;
    print_request(out, request_bytes(raw.begin(), raw.end()));
    EXPECT_EQ(out.str(), "JSON <{\"a\": 1}>");

    std::ostringstream blank;
    print_request(blank, request_bytes{'\n'});
    EXPECT_EQ(blank.str(), "JSON <>");
}

// Raises `failure` as an exchange would; returns the device_failure it became.
device_failure raised(const std::function<void()>& failure)
{
    // The request that raise_system_failure is told about.
    const std::string raw = "{\"x\":1}\n";
    try {
        // raise_system_failure is called from inside catch(...), where the exception in flight is
        // still available to it, so it can turn that exception into a device_failure.
        try {
            failure();
        } catch (...) {
            raise_system_failure(request_bytes(raw.begin(), raw.end()));
        }
    } catch (const device_failure& raised) {
        return raised;
    }
    // Reached only if failure() threw nothing, or if what raise_system_failure threw was not a
    // device_failure.
    ADD_FAILURE() << "nothing raised";
    // A placeholder, so the caller's checks still run after the failure has been recorded.
    return device_failure(device_failure::kind::other, "");
}

TEST(failure_report, each_kind_of_exception_becomes_its_own_line_and_kind)
{
    using kind = device_failure::kind;
    // A real boost system error, code 2 in the system category; its line is prefixed with
    // "system:2/" followed by its own what().
    const boost::system::system_error port_error(boost::system::error_code(2, boost::system::system_category()),
                                                 "open");
    struct raise_case {
        std::function<void()> failure;
        std::string line;
        kind what;
    };
    // reply_timeout maps to timed_out, and both port_failure and the boost error map to port;
    // everything else is other. Standard exceptions are named by their base class, so out_of_range
    // is shown as std::logic_error. A non-exception throw prints only "unknown exception".
    const raise_case cases[] = {
        {[] { throw reply_timeout("waiting for result timeouted"); },
         "std::runtime_error - waiting for result timeouted", kind::timed_out},
        {[] { throw port_failure("COM port name not specified."); },
         "std::runtime_error - COM port name not specified.", kind::port},
        {[&] { throw port_error; }, std::string("boost::system::system_error - system:2/") + port_error.what(),
         kind::port},
        {[] { throw std::runtime_error("JSON parse error - x"); }, "std::runtime_error - JSON parse error - x",
         kind::other},
        {[] { throw std::out_of_range("invalid map<K, T> key"); }, "std::logic_error - invalid map<K, T> key",
         kind::other},
        {[] { throw std::bad_alloc(); }, "std::exception - std::bad_alloc", kind::other},
        {[] { throw 42; }, "unknown exception", kind::other},
    };
    for (const raise_case& c : cases) {
        const device_failure failure = raised(c.failure);
        EXPECT_EQ(failure.what(), c.line);
        EXPECT_EQ(failure.failure_kind(), c.what) << c.line;
        // None of these failures carries a device error number, so each one reports -1.
        EXPECT_EQ(failure.number(), -1) << c.line;
    }
}

}  // namespace
}  // namespace vistrel
