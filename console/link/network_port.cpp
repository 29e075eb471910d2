/*
 * Reaches the device through a serial port server over TCP, with network::remote_line translating
 * between the device's bytes and what the socket carries for the URL's scheme. The constructor
 * resolves and connects on the caller's thread within the bound, before any read runs. Reads
 * decode each chunk: device bytes are buffered in device_bytes_ and handed out, and the line's
 * answers to the server are written back. When the server ends the connection as in use, the port
 * reconnects and resends everything written, until the same deadline passes. close() stops
 * sending, drains the connection to see a refusal, and records in close_failure_ why the request
 * may never have reached the device.
 */
#include "console/link/network_port.hpp"

#include "console/link/device_failure.hpp"
#include "console/link/port_claim.hpp"
#include "console/link/port_output.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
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
    // A private io_context makes this resolve synchronous and usable from any thread, apart from
    // the port's io_context.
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
    // With both numeric flags this is only a parse: an address literal resolves at once without
    // the name service, while a name fails here and falls through to the threaded lookup.
    resolution address = resolve_now(host, service, tcp::resolver::numeric_host | tcp::resolver::numeric_service);
    if (!address.error) {
        return address.endpoints;
    }
    // The promise is shared with the thread, so it stays alive when this function has thrown on
    // the deadline and the thread sets its value later.
    auto answer = std::make_shared<std::promise<resolution>>();
    std::future<resolution> result = answer->get_future();
    // host and service are copied into the thread because it may outlive this call.
    std::thread([answer, host, service] {
        answer->set_value(resolve_now(host, service, tcp::resolver::numeric_service));
    }).detach();
    // On the deadline the detached thread is abandoned; its result is dropped when it finishes.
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
    : io_(io),
      socket_(io),
      scheme_(url.scheme),
      retry_timer_(io),
      line_(std::make_unique<network::remote_line>(url.scheme))
{
    // A scheme that remote_line reports a problem with is raised before any network work is done.
    if (!line_->problem().empty()) {
        throw port_failure(line_->problem());
    }
    const auto deadline = connect_clock::now() + bound;
    // The same deadline bounds the first connect and every later reconnect, so retries never run
    // past the bound given at opening.
    retry_deadline_ = deadline;
    endpoints_ = resolve_within(url.host, url.port, deadline);

    // The receive thread is not running yet: the connect runs on this thread, for as long as
    // the bound leaves.
    bool connected = false;
    boost::system::error_code error = boost::asio::error::timed_out;
    // The handler refers to these locals; the io_context is run until the connect's handler has
    // run, before they go out of scope.
    boost::asio::async_connect(socket_, endpoints_, [&](const boost::system::error_code& result, const tcp::endpoint&) {
        connected = !result;
        error = result;
    });
    io.restart();
    // run_until returns early when the io_context runs out of work, which leaves it stopped.
    // Otherwise it returns at the deadline with the connect still pending.
    io.run_until(deadline);
    // Not stopped means the deadline came first. Closing the socket cancels the connect, and run()
    // lets its handler finish with operation_aborted before error is set to timed_out.
    if (!io.stopped()) {
        boost::system::error_code ignored;
        socket_.close(ignored);
        io.run();  // the connect ends, cancelled
        error = boost::asio::error::timed_out;
    }
    // restart leaves the io_context ready to be run again by the receive thread.
    io.restart();
    if (!connected) {
        boost::system::error_code ignored;
        socket_.close(ignored);
        throw port_error(error, "connect");
    }
    boost::system::error_code ignored;
    // Disabling Nagle's algorithm sends each small write at once; a failure to set it is ignored.
    socket_.set_option(tcp::no_delay(true), ignored);
}

network_port::~network_port()
{
    close();
}

void network_port::send(const std::string& bytes, boost::system::error_code& error)
{
    std::string out;
    // remote_line turns the device bytes into what the socket carries for this scheme, in out.
    line_->send(bytes.data(), bytes.size(), out);
    boost::asio::write(socket_, boost::asio::buffer(out), error);
}

void network_port::write(const std::vector<unsigned char>& bytes)
{
    // Every byte written is kept so that a reconnect can resend the whole request. answered_
    // resets until device bytes come back, and last_write_ times the settle wait in close().
    const std::string device_bytes(bytes.begin(), bytes.end());
    written_ += device_bytes;
    last_write_ = connect_clock::now();
    answered_ = false;
    boost::system::error_code error;
    send(device_bytes, error);
    if (error) {
        throw port_error(error, "write");
    }
}

bool network_port::output_waiting()
{
    // Bytes just written wait for the server's acknowledgement, which takes a moment even on
    // the loopback address: only bytes still unacknowledged after a second count as not taken.
    const auto limit = connect_clock::now() + longest_close;
    // Polls once a millisecond. A closed socket, or output that has cleared, gives false; only
    // output still waiting when longest_close has passed gives true.
    while (socket_.is_open() && connection_output_waiting(socket_.native_handle())) {
        if (connect_clock::now() >= limit) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::size_t network_port::hand_over(boost::asio::mutable_buffer buffer)
{
    // Hands out at most what the buffer holds and keeps the rest for the next read. For example,
    // 10 buffered bytes read into a 4-byte buffer copy 4 bytes and leave 6.
    const std::size_t count = std::min(buffer.size(), device_bytes_.size());
    std::memcpy(buffer.data(), device_bytes_.data(), count);
    device_bytes_.erase(0, count);
    return count;
}

void network_port::async_read_some(boost::asio::mutable_buffer buffer, read_handler handler)
{
    if (!device_bytes_.empty()) {
        const std::size_t count = hand_over(buffer);
        // Leftover device bytes are delivered without touching the socket. The handler is posted
        // rather than called, so it never runs inside async_read_some itself.
        boost::asio::post(socket_.get_executor(), [handler = std::move(handler), count] { handler({}, count); });
        return;
    }
    // The socket is read into received_ and not into the caller's buffer, because the chunk must
    // be decoded by the line before any device bytes exist.
    socket_.async_read_some(boost::asio::buffer(received_),
                            [this, buffer, handler = std::move(handler)](const boost::system::error_code& error,
                                                                         std::size_t count) mutable {
                                on_received(error, count, buffer, std::move(handler));
                            });
}

void network_port::on_received(const boost::system::error_code& error, std::size_t count,
                               boost::asio::mutable_buffer buffer, read_handler handler)
{
    if (error) {
        on_read_error(error, buffer, std::move(handler));
        return;
    }
    // answers_ is emptied so that it holds only this chunk's answers to the server.
    answers_.clear();
    if (!line_->receive(received_.data(), count, device_bytes_, answers_)) {
        // A chunk the line cannot decode marks the port broken, and read_failure then reports
        // line_->problem() in place of the error code.
        broken_ = true;
        handler(make_error_code(boost::system::errc::protocol_error), 0);
        return;
    }
    if (!answers_.empty()) {
        boost::system::error_code write_error;
        // The answers the line owes the server are written synchronously, before any device bytes
        // are handed on.
        boost::asio::write(socket_, boost::asio::buffer(answers_), write_error);
        if (write_error) {
            handler(write_error, 0);
            return;
        }
    }
    if (!device_bytes_.empty()) {
        // answered_ tells close() that the device has replied since the last write, so no settle
        // wait is needed.
        answered_ = true;
        handler({}, hand_over(buffer));
        return;
    }
    // Only the server's own bytes came: read on, unless the read is to end. A cancel that came
    // while this handler was queued found no read to cancel.
    if (cancelled_) {
        handler(boost::asio::error::operation_aborted, 0);
        return;
    }
    // With device_bytes_ empty, this reads the socket again.
    async_read_some(buffer, std::move(handler));
}

void network_port::on_read_error(const boost::system::error_code& error, boost::asio::mutable_buffer buffer,
                                 read_handler handler)
{
    if (error != boost::asio::error::operation_aborted) {
        // Any error but a cancel means the server ended the connection; close() then does not ask
        // about waiting output.
        server_closed_ = true;
    }
    // A retry needs all of these: no cancel, an error that did not come from a cancel, a line that
    // ended as in use, and room for the pause before the deadline. With less than retry_pause
    // left, the error goes straight to the handler.
    const bool retry = !cancelled_ && error != boost::asio::error::operation_aborted
        && line_->closed().what == network::connection_end::kind::in_use
        && connect_clock::now() + retry_pause < retry_deadline_;
    if (!retry) {
        handler(error, 0);
        return;
    }
    boost::system::error_code ignored;
    // The old socket is closed before the pause, so that async_connect opens it afresh.
    socket_.close(ignored);
    retry_timer_.expires_after(retry_pause);
    retry_timer_.async_wait(
        [this, buffer, handler = std::move(handler)](const boost::system::error_code& waited) mutable {
            // A timer error, or a cancel that came during the pause, ends the read as aborted.
            if (waited || cancelled_) {
                handler(boost::asio::error::operation_aborted, 0);
                return;
            }
            reconnect(buffer, std::move(handler));
        });
}

void network_port::reconnect(boost::asio::mutable_buffer buffer, read_handler handler)
{
    // The connect is bounded as the first one was: the timer closes the socket when the bound
    // passes.
    retry_timer_.expires_at(retry_deadline_);
    retry_timer_.async_wait([this](const boost::system::error_code& waited) {
        if (!waited) {
            boost::system::error_code ignored;
            socket_.close(ignored);
        }
    });
    boost::asio::async_connect(socket_, endpoints_,
                               [this, buffer, handler = std::move(handler)](const boost::system::error_code& error,
                                                                            const tcp::endpoint&) mutable {
                                   on_reconnected(error, buffer, std::move(handler));
                               });
}

void network_port::on_reconnected(const boost::system::error_code& error, boost::asio::mutable_buffer buffer,
                                  read_handler handler)
{
    retry_timer_.cancel();
    if (error) {
        const bool cancelled = error == boost::asio::error::operation_aborted;
        // An abort before the deadline comes from cancel(). At or after the deadline it came from
        // the timer, so it is reported as a timed-out connect.
        if (cancelled && connect_clock::now() < retry_deadline_) {
            handler(error, 0);  // the channel ended the read
            return;
        }
        // reconnect_error_ is kept so that read_failure and close() report the failed connect
        // rather than a read error.
        reconnect_error_ = cancelled ? boost::system::error_code(boost::asio::error::timed_out) : error;
        handler(reconnect_error_, 0);
        return;
    }
    boost::system::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    server_closed_ = false;
    // A fresh remote_line drops the old connection's state, including its in-use end, before the
    // request is resent.
    line_ = std::make_unique<network::remote_line>(scheme_);
    boost::system::error_code write_error;
    // The whole of written_ is sent again, since the refused connection may never have passed the
    // request to the device.
    send(written_, write_error);
    if (write_error) {
        reconnect_error_ = write_error;
        handler(write_error, 0);
        return;
    }
    // A cancel that came while the connect was completing ends the read here instead of starting
    // another.
    if (cancelled_) {
        handler(boost::asio::error::operation_aborted, 0);
        return;
    }
    async_read_some(buffer, std::move(handler));
}

std::exception_ptr network_port::read_failure(const boost::system::error_code& error)
{
    // Causes are checked in a set order: an undecodable line first, then a failed reconnect, then
    // how the line says the server ended the connection.
    if (broken_) {
        return std::make_exception_ptr(port_failure(line_->problem()));
    }
    if (reconnect_error_) {
        return std::make_exception_ptr(port_error(reconnect_error_, "connect"));
    }
    const network::connection_end end = line_->closed();
    switch (end.what) {
    case network::connection_end::kind::in_use:
        // A server that reports the port in use yields the same error code as a local port held by
        // another process.
        return std::make_exception_ptr(port_error(port_claim_error::in_use, "open"));
    case network::connection_end::kind::refused:
        return std::make_exception_ptr(port_failure("the server refused the connection - " + end.text));
    case network::connection_end::kind::dropped:
        break;
    }
    // Whether the server closed the connection or reset it (with bytes of this side unread, or
    // under load) tells nothing more: the device's bytes end either way, and the line is one.
    if (error == boost::asio::error::connection_reset) {
        // A reset is reported as eof, so both kinds of end read the same.
        return std::make_exception_ptr(port_error(boost::asio::error::eof, "read_some"));
    }
    return std::make_exception_ptr(port_error(error, "read_some"));
}

void network_port::cancel()
{
    // The flag reaches handlers that were already queued, which the socket's cancel cannot. The
    // timer cancel stops a pending retry pause or connect bound.
    cancelled_ = true;
    retry_timer_.cancel();
    boost::system::error_code ignored;
    socket_.cancel(ignored);
}

void network_port::drain_until_closed()
{
    // Each read re-arms itself until an error ends it. The error records whether the server closed
    // the connection or the read was cancelled.
    socket_.async_read_some(boost::asio::buffer(received_),
                            [this](const boost::system::error_code& error, std::size_t count) {
                                if (error) {
                                    server_closed_ = error != boost::asio::error::operation_aborted;
                                    return;
                                }
                                // The device's bytes are dropped; a refusal still shows.
                                std::string device;
                                std::string answers;
                                // Decoding goes on only to notice a refusal or a broken line;
                                // nothing read here is answered.
                                if (!line_->receive(received_.data(), count, device, answers)) {
                                    broken_ = true;
                                    return;
                                }
                                drain_until_closed();
                            });
}

void network_port::close()
{
    retry_timer_.cancel();
    // A closed socket here means a retry was under way or had failed. The failure is recorded only
    // at the first such close: the reconnect error if there was one, else the in-use end that
    // caused the retry.
    if (!socket_.is_open()) {
        // Closed while a refused connection was being made again, or after that failed.
        if (!closed_) {
            close_failure_ = reconnect_error_ ? std::make_exception_ptr(port_error(reconnect_error_, "connect"))
                                              : std::make_exception_ptr(port_error(port_claim_error::in_use, "open"));
        }
        closed_ = true;
        return;
    }
    if (!written_.empty() && !answered_) {
        // A request with no device bytes back yet gets settle_time from its write before output is
        // checked and the connection drained.
        std::this_thread::sleep_until(last_write_ + settle_time);
    }
    // Silence counts only from a server that has taken the request; one that has ended the
    // connection takes nothing more, and its end tells why.
    const bool not_taken = !server_closed_ && output_waiting();
    boost::system::error_code ignored;
    // Stopping the sending side lets the server see that this side is done. The drain runs only if
    // the shutdown succeeded, and for at most longest_close.
    socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    if (!ignored) {
        // Exceptions from running the io_context are swallowed because close() also runs from the
        // destructor.
        try {
            io_.restart();
            drain_until_closed();
            io_.run_for(longest_close);
        } catch (...) {
        }
    }
    // Closing cancels a drain that is still pending. Running the io_context until it is empty lets
    // that handler finish before this object's state is read or destroyed.
    socket_.close(ignored);
    try {
        io_.restart();
        io_.run();  // the drain ends, cancelled
        io_.restart();
    } catch (...) {
    }
    closed_ = true;
    // Only one failure is kept, chosen in this order: a broken line, then any end other than a
    // plain drop, then a request the server never took.
    if (broken_) {
        close_failure_ = std::make_exception_ptr(port_failure(line_->problem()));
    } else if (line_->closed().what != network::connection_end::kind::dropped) {
        // read_failure with eof turns the line's recorded end into its matching failure.
        close_failure_ = read_failure(boost::asio::error::eof);
    } else if (not_taken) {
        close_failure_ = std::make_exception_ptr(reply_timeout("the device did not take the request"));
    }
}

std::exception_ptr network_port::close_failure()
{
    return close_failure_;
}

}  // namespace vistrel
