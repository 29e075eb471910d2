#include "console/cli/console_device.hpp"

#include "console/cli/command_context.hpp"

#include <chrono>
#include <utility>

namespace vistrel {
namespace {

// Alive until exit: bytes that one command's exchange left are offered to the next one.
device& process_device()
{
    static device box;
    return box;
}

}  // namespace

void set_port_name(std::string name)
{
    process_device().set_port(std::move(name));
}

const std::string& port_name()
{
    return process_device().port();
}

device& device_for_command()
{
    const command_context context = command_settings();
    device& box = process_device();
    box.settings().timeout = std::chrono::seconds(context.timeout);
    box.settings().trace = context.trace;
    return box;
}

}  // namespace vistrel
