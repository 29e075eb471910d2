#include "console/link/exchange.hpp"

#include "console/events/basic_json_event.hpp"
#include "console/events/json_event_base.hpp"
#include "console/events/json_event_profiles.hpp"
#include "console/link/device_failure.hpp"
#include "console/link/failure_report.hpp"
#include "console/link/serial_channel.hpp"
#include "console/link/serial_reader.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vistrel {

namespace {

using reply_clock = std::chrono::steady_clock;

// A century stands for any longer time-out and keeps the clock arithmetic in range.
constexpr std::chrono::milliseconds longest_timeout = std::chrono::hours(100LL * 365 * 24);

// How long an exchange waits: until `first` for a reply; a reply whose first bytes have come
// by then may take until `last`, one more time-out, to end. A reply that has begun is
// judged whole, never taken for silence nor cut.
struct reply_deadlines {
    reply_clock::time_point first;
    reply_clock::time_point last;
};

// Now plus the time-out (now for zero or less), and as much again.
reply_deadlines deadlines_for(std::chrono::milliseconds timeout)
{
    const auto now = reply_clock::now();
    const auto bounded = std::clamp(timeout, std::chrono::milliseconds(0), longest_timeout);
    return {now + bounded, now + 2 * bounded};
}

// How long connecting to a serial port server may take: the reply time-out, and at least one
// second, so that a time-out of zero still reaches the server.
std::chrono::milliseconds connect_bound_for(std::chrono::milliseconds timeout)
{
    return std::clamp(timeout, std::chrono::milliseconds(std::chrono::seconds(1)), longest_timeout);
}

enum class wait_outcome { ready, silent, unfinished };

// Waits for `next` until the first deadline, and on until the last one when a message has
// begun by then: ready, no message begun by the first deadline, or one begun and not ended.
wait_outcome wait_for_message(serial_reader& source, std::future<json_event_base>& next,
                              const reply_deadlines& deadlines)
{
    if (next.wait_until(deadlines.first) != std::future_status::timeout) {
        return wait_outcome::ready;
    }
    if (!source.message_begun()) {
        // A message that ended between the two looks is here now.
        return next.wait_for(std::chrono::seconds(0)) == std::future_status::timeout ? wait_outcome::silent
                                                                                     : wait_outcome::ready;
    }
    if (next.wait_until(deadlines.last) != std::future_status::timeout) {
        return wait_outcome::ready;
    }
    return wait_outcome::unfinished;
}

// The message converted into Event, or nothing when it belongs to another category. The
// conversion itself raises replies of category JSON as the JSON error event and error
// replies as the event.
template <typename Event>
std::optional<Event> convert_reply(const json_event_base& envelope)
{
    try {
        return std::optional<Event>(std::in_place, envelope);
    } catch (const transform_error&) {
        return std::nullopt;
    }
}

// The first message that converts into Event; messages of other categories are skipped.
// A failure of the receive thread is raised as it was stored. Throws "waiting for result
// timeouted" when the deadlines pass first.
template <typename Event>
Event wait_for_reply(serial_reader& source, const reply_deadlines& deadlines)
{
    for (;;) {
        std::future<json_event_base> next = source.next_message();
        if (wait_for_message(source, next, deadlines) != wait_outcome::ready) {
            throw reply_timeout("waiting for result timeouted");
        }
        if (std::optional<Event> reply = convert_reply<Event>(next.get())) {
            return std::move(*reply);
        }
    }
}

// Returns when no message of category user profiles arrives before the deadline; such
// a message is raised as the event it converts into. A message that has begun by the
// deadline and does not end by the last one fails the exchange: it may be a refusal.
void wait_for_silence(serial_reader& source, const reply_deadlines& deadlines)
{
    for (;;) {
        std::future<json_event_base> next = source.next_message();
        const wait_outcome outcome = wait_for_message(source, next, deadlines);
        if (outcome == wait_outcome::silent) {
            return;
        }
        if (outcome == wait_outcome::unfinished) {
            throw reply_timeout("waiting for the end of a reply timeouted");
        }
        const json_event_base envelope = next.get();
        // Any answer of this category tells of a problem with the request, whatever its
        // case and sort: it is reported as it came. Error replies are converted, so that
        // the device's number and message are shown; replies of category JSON become the
        // JSON error event there.
        if (envelope.category == category_code::user_profiles && envelope.event_case != case_code::error) {
            throw json_event_profiles::unrequested_answer(envelope);
        }
        if (std::optional<json_event_profiles> answer = convert_reply<json_event_profiles>(envelope)) {
            throw *answer;
        }
    }
}

// Silence counts as an answer only from a device that has taken the request: a request that
// still waits in the system when the time-out has passed never reached the device.
void require_request_taken(serial_channel& channel)
{
    if (channel.output_waiting()) {
        throw reply_timeout("the device did not take the request");
    }
}

// The port and the reader of one exchange. The port is opened unless it is open already.
// However the exchange ends, the reader is deactivated first, then the channel is closed,
// which stops the receive thread before the port; the reader goes last.
class exchange_session {
public:
    exchange_session(serial_channel& channel, const exchange_settings& settings)
        : channel_(channel), replies_(settings.trace)
    {
        if (!channel_.is_open()) {
            channel_.open(connect_bound_for(settings.timeout));
        }
    }
    ~exchange_session() { close(); }
    exchange_session(const exchange_session&) = delete;
    exchange_session& operator=(const exchange_session&) = delete;

    // Writes the request, then starts reading the replies to it.
    void send(const request_bytes& request, bool trace)
    {
        if (trace) {
            print_trace(std::cerr, sending_trace_label, request.data(), request.size());
        }
        channel_.write(request);
        channel_.start_reading(replies_);
    }

    serial_reader& replies() { return replies_; }

    // Runs `wait`, then closes the port. A connection that the server turned out to have
    // refused (found while it ends) fails the exchange as that refusal, in place of whatever
    // the wait made of it: the request never reached the device, so neither silence nor a
    // time-out is the device's answer.
    template <typename Wait>
    auto finish_after(Wait wait)
    {
        try {
            if constexpr (std::is_void_v<decltype(wait())>) {
                wait();
                close_and_check();
            } else {
                auto result = wait();
                close_and_check();
                return result;
            }
        } catch (...) {
            close_and_check();
            throw;
        }
    }

private:
    void close()
    {
        replies_.deactivate();
        channel_.close();
    }

    void close_and_check()
    {
        close();
        if (std::exception_ptr refused = channel_.take_close_failure()) {
            std::rethrow_exception(refused);
        }
    }

    serial_channel& channel_;
    serial_reader replies_;
};

// One exchange: build the request, send it and wait in the manner of `wait`. Any failure
// is raised by `raise`, once the session has closed the port.
template <void (&raise)(const request_bytes&), typename Build, typename Wait>
auto run_exchange(serial_channel& channel, const exchange_settings& settings, Build build, Wait wait)
{
    request_bytes request;
    try {
        request = build();
        exchange_session session(channel, settings);
        session.send(request, settings.trace);
        const reply_deadlines deadlines = deadlines_for(settings.timeout);
        return session.finish_after([&] { return wait(session.replies(), deadlines); });
    } catch (...) {
        raise(request);
    }
}

}  // namespace

system_information request_system_information(serial_channel& channel, const exchange_settings& settings)
{
    return run_exchange<raise_system_failure>(
        channel, settings, [] { return build_request(request_kind::system_information); },
        [](serial_reader& target, const reply_deadlines& deadlines) {
            return system_information(wait_for_reply<json_event_sysinfo>(target, deadlines));
        });
}

void upload_profiles(const std::vector<profile>& profiles, serial_channel& channel, const exchange_settings& settings)
{
    run_exchange<raise_profile_failure>(
        channel, settings, [&] { return build_request(request_kind::upload, profiles); },
        [&channel](serial_reader& target, const reply_deadlines& deadlines) {
            wait_for_silence(target, deadlines);
            require_request_taken(channel);
        });
}

downloaded_profiles download_profiles(const std::vector<profile_id_t>& numbers, serial_channel& channel,
                                      const exchange_settings& settings)
{
    return run_exchange<raise_profile_failure>(
        channel, settings, [&] { return build_request(request_kind::download, numbers); },
        [](serial_reader& target, const reply_deadlines& deadlines) {
            json_event_profiles reply = wait_for_reply<json_event_profiles>(target, deadlines);
            return downloaded_profiles{std::move(reply.profiles), std::move(reply.refused)};
        });
}

std::string not_returned_text(profile_id_t number, const std::vector<refused_profile>& refused)
{
    std::string text = "Profile " + std::to_string(number) + " was not returned by the device";
    const auto same_slot = [number](const refused_profile& item) { return item.id == number; };
    const auto reason = std::find_if(refused.begin(), refused.end(), same_slot);
    if (reason != refused.end()) {
        text += ": " + reason->reason;
    }
    return text + ".";
}

void reset_profiles(const std::vector<profile_id_t>& numbers, serial_channel& channel,
                    const exchange_settings& settings)
{
    run_exchange<raise_profile_failure>(
        channel, settings, [&] { return build_request(request_kind::reset, numbers); },
        [&channel](serial_reader& target, const reply_deadlines& deadlines) {
            wait_for_silence(target, deadlines);
            require_request_taken(channel);
        });
}

}  // namespace vistrel
