// A connection to a serial port server that exports the device's port (ser2net): raw TCP for
// socket://, telnet with the serial port option for rfc2217://. What comes through it is the
// device's byte stream, as on the port itself; the server's refusal and a dropped connection
// become the failures of a port that cannot be opened or has gone. The server, not this side,
// keeps the port for one user: ser2net refuses a second connection to it.
//
// ser2net also refuses a connection while it is still ending the one before (a few
// milliseconds after that one has closed, more under load): a refused connection never reached
// the device, so it is made again, and what was written on it is written again, until the
// connect bound has passed since the port was opened. A port that stays in use is refused then.
//
// The connection runs on the channel's io_context: on the thread that opens and closes it while
// it connects and closes, on the receive thread while it is read.
#pragma once

#include "console/link/device_port.hpp"

#include "network/port_url.hpp"
#include "network/remote_line.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <memory>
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
    // True when bytes written have not been acknowledged by the server within a second. Asked
    // by close(), when the receive thread has stopped: it may remake the connection meanwhile.
    bool output_waiting() override;
    bool output_checked_at_close() const override { return true; }
    void async_read_some(boost::asio::mutable_buffer buffer, read_handler handler) override;
    // A connection that the server closed in place of the device's first byte was refused: as
    // a port in use (port_claim_error::in_use, location "open") or with the server's own text.
    // One that it closed or reset later ends with "End of file" (location "read_some").
    std::exception_ptr read_failure(const boost::system::error_code& error) override;
    // Ends the read in progress, and a connection being made again.
    void cancel() override;
    // Ends the connection as the server expects it to end: this side stops sending, and the
    // close waits, for at most a second, until the server has passed on what it has for the
    // device and closed its side (ser2net takes milliseconds). A connection closed at once
    // may lose what the server has not passed on yet, and keeps the server's port busy for
    // the next connection a while longer. What the device sends meanwhile is dropped, as a
    // serial port drops it at its close.
    void close() override;
    // The server refused the connection after all: its refusal ended the connection while it
    // closed, or the connection was being made again.
    std::exception_ptr close_failure() override;

    static constexpr std::chrono::milliseconds longest_close{1000};
    // How long the device is given to read a request before the connection ends, when it has
    // not answered since: the server may flush what it has not read at the close (ser2net
    // does on a pseudo-terminal, where the system cannot tell it what is still unread).
    static constexpr std::chrono::milliseconds settle_time{250};
    // The pause before a refused connection is made again.
    static constexpr std::chrono::milliseconds retry_pause{20};

private:
    // Copies device bytes that have come into `buffer`, as many as fit.
    std::size_t hand_over(boost::asio::mutable_buffer buffer);
    // Takes the server's bytes through the connection's layer: hands the device's bytes over,
    // answers the telnet negotiation, and reads on while only the server's own bytes came.
    void on_received(const boost::system::error_code& error, std::size_t count, boost::asio::mutable_buffer buffer,
                     read_handler handler);
    // The read ended with `error`: the connection is made again when the server refused it as
    // in use and the bound leaves time, else the read ends with the error.
    void on_read_error(const boost::system::error_code& error, boost::asio::mutable_buffer buffer,
                       read_handler handler);
    void reconnect(boost::asio::mutable_buffer buffer, read_handler handler);
    // Writes again what was written on the refused connection, and reads on.
    void on_reconnected(const boost::system::error_code& error, boost::asio::mutable_buffer buffer,
                        read_handler handler);
    void send(const std::string& bytes, boost::system::error_code& error);

    void drain_until_closed();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::socket socket_;
    network::port_scheme scheme_;
    boost::asio::ip::tcp::resolver::results_type endpoints_;
    std::chrono::steady_clock::time_point retry_deadline_;
    boost::asio::steady_timer retry_timer_;
    std::unique_ptr<network::remote_line> line_;  // the layer of the current connection
    std::string written_;  // the device's bytes written since the port was opened
    std::chrono::steady_clock::time_point last_write_;
    bool answered_ = false;  // the device's bytes have come since the last write
    boost::system::error_code reconnect_error_;  // why a connection could not be made again
    std::array<char, 4096> received_{};  // the bytes of one read from the server
    std::string device_bytes_;  // the device's bytes not handed over yet
    std::string answers_;  // owed to the server's telnet negotiation
    bool broken_ = false;  // the server broke the telnet protocol
    bool cancelled_ = false;  // the read is to end; set and read on the io_context's thread
    bool server_closed_ = false;  // the server has ended the connection (read on the io_context's thread)
    bool closed_ = false;
    std::exception_ptr close_failure_;
};

}  // namespace vistrel
