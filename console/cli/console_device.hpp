// The box that the console program's commands talk to: one for the whole run, on the port
// that -c names.
#pragma once

#include "console/link/device.hpp"

#include <string>

namespace vistrel {

// The port name: empty at start, stored as given.
void set_port_name(std::string name);
const std::string& port_name();

// The device, with the running command's time-out and trace.
device& device_for_command();

}  // namespace vistrel
