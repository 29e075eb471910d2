// The handlers of the global options -c (the port) and -l (the device listing), of the
// subcommand option -t (the time-out), and of the commands system information and
// _service check.
#pragma once

#include "console/cli/registry.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vistrel {

// Set by -l: a command line of global options alone then ends successfully.
inline bool devices_listed = false;

// -c <com_port_device>: stores the word as the port name, as given; an empty or unknown
// port fails when it is opened. Without a word: std::runtime_error "incorrectly specified
// COM port".
void set_port(arg_cursor& cursor, arg_vector args);

// -l: queues the listing and sets devices_listed. The listing prints "Found devices:", the
// port of every connected device that can be read, one per line, and an empty last line; a
// device that cannot be read is named on standard error and left out. The whole list is
// gathered before anything is printed: a discovery that fails as a whole prints nothing.
void list_devices(arg_cursor& cursor, arg_vector args);

// The longest time-out that -t takes, in seconds.
inline constexpr std::uint32_t longest_timeout = 2147483647;

// -t <timeout_in_s>: a whole decimal number of seconds from 0 to longest_timeout, digits
// only. Anything else (a sign, a fraction, hexadecimal, trailing letters, a larger number)
// raises std::runtime_error "Time-out "<word>" is not a whole number of seconds from 0 to
// 2147483647."; without a word: std::runtime_error "incorrectly specified timeout".
void set_timeout(arg_cursor& cursor, arg_vector args);

// system information: the device's versions and schema URL on standard output.
void run_information(arg_cursor& cursor, arg_vector args);

// _service check <file>: copies the first 256 bytes of a profile file to the same name with
// ".D" appended, the way upload would read it and download would write it; no device is
// involved.
void run_check(arg_cursor& cursor, arg_vector args);

// The value of a word of decimal digits alone, when it is at most `largest`; nothing for
// any other word (empty, signed, with other characters, or larger).
std::optional<std::uint32_t> read_whole_number(std::string_view word, std::uint32_t largest);

}  // namespace vistrel
