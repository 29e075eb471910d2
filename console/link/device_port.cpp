/*
 * Chooses the kind of port a name stands for, and rebuilds port errors so that they carry only the
 * error's code and the operation's name.
 */
#include "console/link/device_port.hpp"

#include "console/link/device_failure.hpp"
#include "console/link/local_serial_port.hpp"
#include "console/link/network_port.hpp"

#include "network/port_url.hpp"

#include <stdexcept>

namespace vistrel {

std::unique_ptr<device_port> open_device_port(const std::string& name, boost::asio::io_context& io,
                                              std::chrono::milliseconds connect_bound)
{
    network::port_url_reading url = network::read_port_url(name);
    // A URL goes to its server. A malformed URL is raised rather than tried as a serial port name.
    // Only a name that does not read as a URL falls through to the local serial port.
    switch (url.what) {
    case network::port_url_reading::outcome::url:
        return std::make_unique<network_port>(io, url.url, connect_bound);
    case network::port_url_reading::outcome::malformed:
        throw port_failure(network::malformed_url_text(name, url.problem));
    case network::port_url_reading::outcome::not_a_url:
        break;
    }
    return std::make_unique<local_serial_port>(io, name);
}

boost::system::system_error port_error(const boost::system::error_code& error, const char* operation)
{
    // The code is rebuilt from its value and category alone, so the location attached to `error`
    // is not carried over.
    return boost::system::system_error(boost::system::error_code(error.value(), error.category()), operation);
}

}  // namespace vistrel
