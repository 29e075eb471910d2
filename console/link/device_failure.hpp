// A failed device exchange: what kind of failure it was and the one line that reports it,
// the same line that the console program prints.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vistrel {

class device_failure : public std::runtime_error {
public:
    enum class kind {
        refused,  // the device answered with an error: number and message are its own
        timed_out,  // no (whole) reply by the deadline, or the request was never taken
        port,  // the port or its server could not be opened, written or read
        other,  // anything else: a reply that cannot be read, no memory, ...
    };

    // line: the report line, without a line end; what() returns it.
    device_failure(kind what, const std::string& line, std::int32_t number = -1, std::string message = {})
        : std::runtime_error(line), what_(what), number_(number), message_(std::move(message))
    {
    }

    kind failure_kind() const { return what_; }
    // For a refusal: the device's error number (-1 when it sent none) and its message.
    std::int32_t number() const { return number_; }
    const std::string& message() const { return message_; }

private:
    kind what_;
    std::int32_t number_;
    std::string message_;
};

// Raised inside an exchange when the device did not answer in time, or did not take the
// request; reported as std::runtime_error.
struct reply_timeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Raised inside an exchange when the port cannot be used for a reason that is no system
// error (no name, a malformed address, the server's refusal); reported as std::runtime_error.
struct port_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace vistrel
