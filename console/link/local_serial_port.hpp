// A serial port of this machine, claimed for this process alone while it is open.
#pragma once

#include "console/link/device_port.hpp"

#include <boost/asio/serial_port.hpp>

namespace vistrel {

class local_serial_port final : public device_port {
public:
    // Opens the port by its name, with the settings that opening gives it, and claims it.
    // Throws Boost's system_error (location "open") when it cannot be opened or another
    // process holds it (code port_claim_error::in_use).
    local_serial_port(boost::asio::io_context& io, const std::string& name);
    ~local_serial_port() override;

    bool is_open() const override { return port_.is_open(); }
    void write(const std::vector<unsigned char>& bytes) override;
    bool output_waiting() override;
    void async_read_some(boost::asio::mutable_buffer buffer, read_handler handler) override;
    std::exception_ptr read_failure(const boost::system::error_code& error) override;
    void cancel() override;
    void close() override;

private:
    boost::asio::serial_port port_;
};

}  // namespace vistrel
