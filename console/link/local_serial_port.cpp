/*
 * Wraps a Boost.Asio serial port as a device_port. The constructor opens the port and claims it.
 * Writes are synchronous, and reads run asynchronously on the io_context. Closing releases the
 * claim and closes the port without waiting for unsent output. Failures are raised as port_error
 * with the operation's name.
 */
#include "console/link/local_serial_port.hpp"

#include "console/link/port_claim.hpp"
#include "console/link/port_output.hpp"

#include <boost/asio/write.hpp>

#include <utility>

namespace vistrel {

local_serial_port::local_serial_port(boost::asio::io_context& io, const std::string& name) : port_(io)
{
    boost::system::error_code error;
    port_.open(name, error);
    if (error) {
        throw port_error(open_failure(error), "open");
    }
    error = claim_port(port_.native_handle());
    if (error) {
        // When the claim fails, the just-opened handle is closed, so the throwing constructor
        // leaves no open port behind. The close error is ignored, so the claim error is the one
        // reported.
        boost::system::error_code ignored;
        port_.close(ignored);
        throw port_error(error, "open");
    }
}

local_serial_port::~local_serial_port()
{
    close();
}

void local_serial_port::write(const std::vector<unsigned char>& bytes)
{
    boost::system::error_code error;
    boost::asio::write(port_, boost::asio::buffer(bytes), error);
    if (error) {
        throw port_error(error, "write");
    }
}

bool local_serial_port::output_waiting()
{
    // A closed port has nothing waiting, and its handle is then not asked.
    return port_.is_open() && vistrel::output_waiting(port_.native_handle());
}

void local_serial_port::async_read_some(boost::asio::mutable_buffer buffer, read_handler handler)
{
    port_.async_read_some(buffer, std::move(handler));
}

std::exception_ptr local_serial_port::read_failure(const boost::system::error_code& error)
{
    return std::make_exception_ptr(port_error(error, "read_some"));
}

void local_serial_port::cancel()
{
    boost::system::error_code ignored;
    port_.cancel(ignored);
}

void local_serial_port::close()
{
    // The early return lets close() run more than once, so the destructor can call it after an
    // explicit close.
    if (!port_.is_open()) {
        return;
    }
    boost::system::error_code ignored;
    const port_handle handle = port_.native_handle();
    // The claim is released while the handle is still valid, before the close hands the handle to
    // the system.
    release_port(handle);
    close_dropping_output(handle, [this, &ignored] { port_.close(ignored); });
}

}  // namespace vistrel
