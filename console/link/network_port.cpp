#include "console/link/network_port.hpp"

#include "console/link/port_claim.hpp"
#include "console/link/port_output.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/errc.hpp>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

namespace vistrel {

namespace {

using boost::asio::ip::tcp;
using connect_clock = std::chrono::steady_clock;

struct resolution {
    boost::system::error_code error;
    tcp::resolver::results_type endpoints;
};

resolution resolve_now(const std::string& host, const std::string& service, tcp::resolver::flags flags)
{
    boost::asio::io_context own;
    tcp::resolver resolver(own);
    resolution result;
    result.endpoints = resolver.resolve(host, service, flags, result.error);
    return result;
}

// The endpoints of host and port. An address needs no name service. A name may keep the name
// service busy for longer than the bound: it is asked on a thread of its own, which is left
// to end by itself when the bound has passed.
tcp::resolver::results_type resolve_within(const std::string& host, std::uint16_t port,
                                           connect_clock::time_point deadline)
{
    const std::string service = std::to_string(port);
    resolution address = resolve_now(host, service, tcp::resolver::numeric_host | tcp::resolver::numeric_service);
    if (!address.error) {
        return address.endpoints;
    }
    auto answer = std::make_shared<std::promise<resolution>>();
    std::future<resolution> result = answer->get_future();
    std::thread([answer, host, service] {
        answer->set_value(resolve_now(host, service, tcp::resolver::numeric_service));
    }).detach();
    if (result.wait_until(deadline) == std::future_status::timeout) {
        throw port_error(boost::asio::error::timed_out, "resolve");
    }
    resolution named = result.get();
    if (named.error) {
        throw port_error(named.error, "resolve");
    }
    return named.endpoints;
}

}  // namespace

network_port::network_port(boost::asio::io_context& io, const network::port_url& url, std::chrono::milliseconds bound)
    : socket_(io), line_(url.scheme)
{
    if (!line_.problem().empty()) {
        throw std::runtime_error(line_.problem());
    }
    const auto deadline = connect_clock::now() + bound;
    const tcp::resolver::results_type endpoints = resolve_within(url.host, url.port, deadline);

    // The receive thread is not running yet: the connect runs on this thread, for as long as
    // the bound leaves.
    bool connected = false;
    boost::system::error_code error = boost::asio::error::timed_out;
    boost::asio::async_connect(socket_, endpoints, [&](const boost::system::error_code& result, const tcp::endpoint&) {
        connected = !result;
        error = result;
    });
    io.restart();
    io.run_until(deadline);
    if (!io.stopped()) {
        boost::system::error_code ignored;
        socket_.close(ignored);
        io.run();  // the connect ends, cancelled
        error = boost::asio::error::timed_out;
    }
    io.restart();
    if (!connected) {
        boost::system::error_code ignored;
        socket_.close(ignored);
        throw port_error(error, "connect");
    }
    boost::system::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
}

network_port::~network_port()
{
    close();
}

void network_port::write(const std::vector<unsigned char>& bytes)
{
    std::string out;
    line_.send(reinterpret_cast<const char*>(bytes.data()), bytes.size(), out);
    boost::system::error_code error;
    boost::asio::write(socket_, boost::asio::buffer(out), error);
    if (error) {
        throw port_error(error, "write");
    }
}

bool network_port::output_waiting()
{
    return socket_.is_open() && connection_output_waiting(socket_.native_handle());
}

std::size_t network_port::hand_over(boost::asio::mutable_buffer buffer)
{
    const std::size_t count = std::min(buffer.size(), device_bytes_.size());
    std::memcpy(buffer.data(), device_bytes_.data(), count);
    device_bytes_.erase(0, count);
    return count;
}

void network_port::async_read_some(boost::asio::mutable_buffer buffer, read_handler handler)
{
    if (!device_bytes_.empty()) {
        const std::size_t count = hand_over(buffer);
        boost::asio::post(socket_.get_executor(), [handler = std::move(handler), count] { handler({}, count); });
        return;
    }
    socket_.async_read_some(boost::asio::buffer(received_),
                            [this, buffer, handler = std::move(handler)](const boost::system::error_code& error,
                                                                         std::size_t count) mutable {
                                if (error) {
                                    handler(error, 0);
                                    return;
                                }
                                answers_.clear();
                                if (!line_.receive(received_.data(), count, device_bytes_, answers_)) {
                                    broken_ = true;
                                    handler(make_error_code(boost::system::errc::protocol_error), 0);
                                    return;
                                }
                                if (!answers_.empty()) {
                                    boost::system::error_code write_error;
                                    boost::asio::write(socket_, boost::asio::buffer(answers_), write_error);
                                    if (write_error) {
                                        handler(write_error, 0);
                                        return;
                                    }
                                }
                                if (device_bytes_.empty()) {
                                    // Only the server's own bytes came: read on.
                                    async_read_some(buffer, std::move(handler));
                                    return;
                                }
                                handler({}, hand_over(buffer));
                            });
}

std::exception_ptr network_port::read_failure(const boost::system::error_code& error)
{
    if (broken_) {
        return std::make_exception_ptr(std::runtime_error(line_.problem()));
    }
    const network::connection_end end = line_.closed();
    switch (end.what) {
    case network::connection_end::kind::in_use:
        return std::make_exception_ptr(port_error(port_claim_error::in_use, "open"));
    case network::connection_end::kind::refused:
        return std::make_exception_ptr(std::runtime_error("the server refused the connection - " + end.text));
    case network::connection_end::kind::dropped:
        break;
    }
    return std::make_exception_ptr(port_error(error, "read_some"));
}

void network_port::cancel()
{
    boost::system::error_code ignored;
    socket_.cancel(ignored);
}

void network_port::close()
{
    boost::system::error_code ignored;
    socket_.close(ignored);
}

}  // namespace vistrel
