/*
 * Handlers that the registry calls while it matches the command line. Each gets a cursor that
 * counts up from a negative value to 0 at the end of the line, reads its word as args[cursor] and
 * steps past it. -c and -t store their setting at once, but work that reaches a device or files is
 * only queued with plan_step, so it runs after the whole line has matched.
 */
#include "console/cli/system_commands.hpp"

#include "console/cli/command_plan.hpp"
#include "console/cli/edid_file.hpp"
#include "console/cli/profile_commands.hpp"
#include "console/cli/command_context.hpp"
#include "console/cli/console_device.hpp"
#include "console/link/usb_discovery.hpp"
#include "contract/device_contract.hpp"

#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vistrel {

void set_port(arg_cursor& cursor, arg_vector args)
{
    // A cursor of 0 or above means no word is left after -c; with argc 3, a cursor of -1 reads
    // argv[2], the last word.
    if (cursor >= 0) {
        throw std::runtime_error("incorrectly specified COM port");
    }
    set_port_name(args[cursor]);
    ++cursor;
}

namespace {

// The listing of -l: devices that cannot be read are named on standard error and left out.
void print_device_list()
{
    const found_device_ports found =
        find_device_ports(contract::vendor_id, contract::product_id, contract::highest_interface);
    for (const auto& device : found.skipped) {
        std::cerr << "Skipped USB device " << device.name << ": " << device.reason << std::endl;
    }
    std::cout << "Found devices:\n";
    for (const auto& port : found.ports) {
        std::cout << port << '\n';
    }
    std::cout << std::endl;
}

}  // namespace

// Takes no word, so the cursor is left where it was.
void list_devices(arg_cursor& /*cursor*/, arg_vector /*args*/)
{
    devices_listed = true;
    plan_step(print_device_list);
}

void set_timeout(arg_cursor& cursor, arg_vector args)
{
    if (cursor >= 0) {
        throw std::runtime_error("incorrectly specified timeout");
    }
    // The time-out is stored in the context of the command being matched, so -t before any command
    // has nowhere to go.
    if (current_command_context == nullptr) {
        throw std::logic_error("-t used outside a command");
    }
    const std::optional<std::uint32_t> value = read_whole_number(args[cursor], longest_timeout);
    if (!value) {
        throw std::runtime_error("Time-out \"" + std::string(args[cursor])
                                 + "\" is not a whole number of seconds from 0 to " + std::to_string(longest_timeout)
                                 + ".");
    }
    current_command_context->timeout = *value;
    ++cursor;
}

void run_information(arg_cursor& /*cursor*/, arg_vector /*args*/)
{
    // The device is reached only when the queued step runs, so a word later on the line that fails
    // to match keeps it from being contacted.
    plan_step([] {
        const system_information information = device_for_command().information();
        std::cout << "system information:\nhardware version: " << to_string(information.hardware)
                  << "\nfirmware version: " << to_string(information.firmware)
                  << "\njson schema version: " << to_string(information.json_schema)
                  << "\nschema url: " << information.schema_url << std::endl;
    });
}

void run_check(arg_cursor& cursor, arg_vector args)
{
    const std::string name = take_file_name(cursor, args, "missing file name");
    // The name is captured by copy because the step runs after this handler has returned; "a.bin"
    // is written back as "a.bin.D".
    plan_step([name] {
        profile record;
        record.id = 255;
        read_edid_file(name, record);
        write_edid_file(name + ".D", record);
    });
}

std::optional<std::uint32_t> read_whole_number(std::string_view word, std::uint32_t largest)
{
    if (word.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // Leading zeros are accepted: "007" gives 7. With largest 2147483647, "2147483648" passes nine
    // digits and fails at the tenth, when value first exceeds it.
    for (const char digit : word) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
        if (value > largest) {
            return std::nullopt;  // also keeps the sum far from overflowing
        }
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace vistrel
