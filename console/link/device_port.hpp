// The port through which the console program reaches the device: a serial port of this
// machine, or a connection to a serial port server (socket:// and rfc2217:// URLs). The channel
// opens it, writes the request on its own thread, reads it on the receive thread through the
// channel's io_context, and closes it; never from two threads at once.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

class device_port {
public:
    using read_handler = std::function<void(const boost::system::error_code&, std::size_t)>;

    virtual ~device_port() = default;

    virtual bool is_open() const = 0;
    // Writes all bytes; Boost's system_error (location "write") on failure.
    virtual void write(const std::vector<unsigned char>& bytes) = 0;
    // True while bytes written still wait for the other side to take them, as far as the
    // system tells. Asked on the thread that writes, also while the receive thread reads, unless
    // output_checked_at_close() says that close() asks it itself.
    virtual bool output_waiting() = 0;
    // Whether close() finds output that was never taken by itself, as a close_failure(): a port
    // whose connection the receive thread may remake while it reads cannot be asked meanwhile.
    virtual bool output_checked_at_close() const { return false; }
    // Reads some of the device's bytes into `buffer`: `handler` runs on the io_context with the
    // count (at least one), or with the error that ended the read (operation_aborted after
    // cancel()).
    virtual void async_read_some(boost::asio::mutable_buffer buffer, read_handler handler) = 0;
    // The failure that a read ended with `error` stands for, to hand to the waiting command.
    virtual std::exception_ptr read_failure(const boost::system::error_code& error) = 0;
    // Ends the read in progress; to be called on the thread that runs the io_context.
    virtual void cancel() = 0;
    // Closes the port at once: what the other side has not taken is dropped, never waited for.
    virtual void close() = 0;
    // After close(): the failure that the close found, when the port was never the device's
    // (a server that refused the connection), else null.
    virtual std::exception_ptr close_failure() { return nullptr; }
};

// Opens the port of that name on `io`: a socket:// or rfc2217:// URL through its server,
// resolving and connecting within `connect_bound`; any other name as a serial port of this
// machine, unchanged. Throws Boost's system_error ("open", "resolve", "connect") when it
// cannot, std::runtime_error for a malformed URL.
std::unique_ptr<device_port> open_device_port(const std::string& name, boost::asio::io_context& io,
                                              std::chrono::milliseconds connect_bound);

// The failure of a port operation: the error's code and the operation's name, without the
// source location inside Boost that Asio attaches to the code it reports.
boost::system::system_error port_error(const boost::system::error_code& error, const char* operation);

}  // namespace vistrel
