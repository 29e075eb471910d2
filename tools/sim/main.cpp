// vistrel-sim: a Vistrel device on a pseudo-terminal, or on a serial device given with --port.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/sim/device_model.hpp"
#include "tools/sim/pty_port.hpp"
#include "tools/sim/serial_device_port.hpp"
#include "tools/sim/sim_log.hpp"
#include "tools/sim/sim_options.hpp"
#include "tools/sim/sim_server.hpp"

// Parses the command line, then builds the device model, the log and the port, prints the port's
// path and hands them all to the server until it returns. Option errors exit with 2 and a hint to
// see the help, --help prints the usage and exits with 0, and any std::exception while setting up
// or serving exits with 1.
int main(int argc, char** argv)
{
    using namespace vistrel::sim;
    sim_options options;
    try {
        options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const usage_error& error) {
        std::cerr << "vistrel-sim: " << error.what() << "\n(see vistrel-sim --help)" << std::endl;
        // Exit status 2 sets bad usage apart from failures at run time, which give 1.
        return 2;
    }
    if (options.help) {
        std::cout << usage_text() << std::flush;
        return 0;
    }
    try {
        profile_store profiles;
        if (options.profiles) {
            profiles.load_defaults(*options.profiles);
        }
        device_model model(options.identity, std::move(profiles));
        const auto log = options.log_path ? std::make_unique<sim_log>(*options.log_path) : std::make_unique<sim_log>();
        std::unique_ptr<sim_port> port;
        // With --port an existing serial device is served; otherwise a new pseudo-terminal is
        // created.
        if (options.port) {
            port = std::make_unique<serial_device_port>(*options.port);
        } else {
            port = std::make_unique<pty_port>();
        }
        // The path is printed and flushed before serving starts, so it is the first line on
        // standard output; if it cannot be written, the simulator ends with 1.
        if (std::printf("%s\n", port->path().c_str()) < 0 || std::fflush(stdout) != 0) {
            std::cerr << "vistrel-sim: cannot write the port's path to standard output" << std::endl;
            return 1;
        }
        sim_server server(*port, model, std::move(options.rules), *log, options.server);
        return server.run();
    } catch (const std::exception& error) {
        std::cerr << "vistrel-sim: " << error.what() << std::endl;
        return 1;
    }
}
