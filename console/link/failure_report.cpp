/*
 * Turns the exception in flight after a failed exchange into device_failure, with a single report
 * line and a kind chosen by the exception's type. Reply events and JSON errors from the device
 * become kind refused and carry the device's number and text. Boost system errors and port
 * failures become kind port, reply timeouts become timed_out, and anything else becomes other. The
 * print helpers build the pieces of that line: the trimmed request, the bracketed event with its
 * code text, and the JSON error with its position.
 */
#include "console/link/failure_report.hpp"

#include "console/events/json_event_profiles.hpp"
#include "console/events/json_event_sysinfo.hpp"
#include "console/link/device_failure.hpp"

#include <boost/system/system_error.hpp>

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace vistrel {

namespace {

bool is_blank(unsigned char byte)
{
    // Taking unsigned char keeps std::isspace defined for bytes above 127, which a plain char
    // could pass as negative.
    return std::isspace(byte) != 0;
}

// Raises the exception in flight, rethrown here to tell its kind, as device_failure; Event is
// the exchange's own reply event.
template <typename Event>
[[noreturn]] void raise_failure(const request_bytes& request, category_code category)
{
    using kind = device_failure::kind;
    std::ostringstream out;
    try {
        // Rethrowing inside the try lets the catch clauses sort the exception by type. The first
        // matching clause wins, so the device's own replies and the specific failure types are
        // tested before the generic standard ones.
        throw;
    } catch (const Event& event) {
        out << "error in ";
        print_request(out, request);
        out << " - ";
        print_event(out, event, category);
        throw device_failure(kind::refused, out.str(), event.number, event.text);
    } catch (const json_event_json_error& error) {
        print_request(out, request);
        out << " - ";
        print_json_error(out, error);
        throw device_failure(kind::refused, out.str(), error.number, error.text);
    } catch (const boost::system::system_error& error) {
        // Before std::runtime_error, from which it derives.
        out << "boost::system::system_error - " << error.code().to_string() << '/' << error.what();
        throw device_failure(kind::port, out.str());
    } catch (const reply_timeout& error) {
        // reply_timeout and port_failure are tested before logic_error and runtime_error, so that
        // they get kinds timed_out and port rather than other.
        throw device_failure(kind::timed_out, std::string("std::runtime_error - ") + error.what());
    } catch (const port_failure& error) {
        throw device_failure(kind::port, std::string("std::runtime_error - ") + error.what());
    } catch (const std::logic_error& error) {
        throw device_failure(kind::other, std::string("std::logic_error - ") + error.what());
    } catch (const std::runtime_error& error) {
        throw device_failure(kind::other, std::string("std::runtime_error - ") + error.what());
    } catch (const std::exception& error) {
        throw device_failure(kind::other, std::string("std::exception - ") + error.what());
    } catch (...) {
        throw device_failure(kind::other, "unknown exception");
    }
}

}  // namespace

void print_request(std::ostream& out, const request_bytes& request)
{
    auto first = request.begin();
    auto last = request.end();
    // Both ends are trimmed on iterators. The second loop stops at first, so an all-blank request
    // prints as "JSON <>".
    while (first != last && is_blank(*first)) {
        ++first;
    }
    while (last != first && is_blank(*(last - 1))) {
        --last;
    }
    out << "JSON <";
    // The distance of first from begin maps the iterator onto data(), so only the trimmed span is
    // written.
    out.write(reinterpret_cast<const char*>(request.data() + (first - request.begin())), last - first);
    out << '>';
}

std::string code_text(std::int32_t number, category_code category)
{
    if (number == -1) {
        return {};
    }
    const auto bits = static_cast<std::uint32_t>(number);
    // The second byte of the number is compared with the category's code. For example, if the
    // category's code were 3, number 773 (0x0305) would print "(5)", while 1029 (0x0405) would
    // print "(1029)".
    if (((bits >> 8) & 0xFFU) == static_cast<std::uint32_t>(category)) {
        return "(" + std::to_string(bits & 0xFFU) + ")";
    }
    return "(" + std::to_string(bits) + ")";
}

void print_event(std::ostream& out, case_code event_case, const std::string& text, std::int32_t number,
                 category_code category)
{
    out << '[' << category_display_name(category) << '/' << case_display_name(event_case) << " - " << text << ' '
        << code_text(number, category) << ']';
}

void print_json_error(std::ostream& out, const json_event_json_error& error)
{
    out << "JSON error <" << error.text << "> at position " << error.position;
}

void raise_system_failure(const request_bytes& request)
{
    // The system exchange takes sysinfo replies as the device's refusal; the profile exchanges
    // below take profile replies.
    raise_failure<json_event_sysinfo>(request, category_code::system);
}

void raise_profile_failure(const request_bytes& request)
{
    raise_failure<json_event_profiles>(request, category_code::user_profiles);
}

}  // namespace vistrel
