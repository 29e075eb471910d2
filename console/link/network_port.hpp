// A connection to a serial port server that exports the device's port (ser2net): raw TCP for
// socket://, telnet with the serial port option for rfc2217://. What comes through it is the
// device's byte stream, as on the port itself; the server's refusal and a dropped connection
// become the failures of a port that cannot be opened or has gone. The server, not this side,
// keeps the port for one user: ser2net refuses a second connection to it.
#pragma once

#include "console/link/device_port.hpp"

#include "network/port_url.hpp"
#include "network/remote_line.hpp"

#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <string>

namespace vistrel {

class network_port final : public device_port {
public:
    // Resolves the host and connects within `bound` in all, running `io` meanwhile. Throws
    // Boost's system_error, location "resolve" or "connect" (code timed_out once the bound
    // has passed), or std::runtime_error when this build cannot speak the URL's protocol.
    network_port(boost::asio::io_context& io, const network::port_url& url, std::chrono::milliseconds bound);
    ~network_port() override;

    bool is_open() const override { return socket_.is_open(); }
    void write(const std::vector<unsigned char>& bytes) override;
    bool output_waiting() override;
    void async_read_some(boost::asio::mutable_buffer buffer, read_handler handler) override;
    // A connection that the server closed in place of the device's first byte was refused: as
    // a port in use (port_claim_error::in_use, location "open") or with the server's own text.
    std::exception_ptr read_failure(const boost::system::error_code& error) override;
    void cancel() override;
    void close() override;

private:
    // Copies device bytes that have come into `buffer`, as many as fit.
    std::size_t hand_over(boost::asio::mutable_buffer buffer);

    boost::asio::ip::tcp::socket socket_;
    network::remote_line line_;
    std::array<char, 4096> received_{};  // the bytes of one read from the server
    std::string device_bytes_;  // the device's bytes not handed over yet
    std::string answers_;  // owed to the server's telnet negotiation
    bool broken_ = false;  // the server broke the telnet protocol
};

}  // namespace vistrel
