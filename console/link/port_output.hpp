// The bytes written to the port that the device has not taken yet. A device that stops reading
// (its firmware hangs, or nothing serves its port) leaves them with the system, and a plain
// close waits for them: on Linux up to the terminal's closing wait, 30 s by default.
#pragma once

#include "console/link/port_claim.hpp"

#include <boost/asio/ip/tcp.hpp>

#include <functional>

namespace vistrel {

// True when bytes written to the port still wait for the device, as far as the system tells.
bool output_waiting(port_handle handle);

// Drops what the device has not taken and runs close, the close of the port, so that it
// returns at once: it never waits for the device.
void close_dropping_output(port_handle handle, const std::function<void()>& close);

// True when bytes written to the connection have not been taken by its other side yet, as far
// as the system tells (on Windows it tells nothing: false).
bool connection_output_waiting(boost::asio::ip::tcp::socket::native_handle_type socket);

}  // namespace vistrel
