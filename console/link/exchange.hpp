// The device exchanges: one request, then a timed wait on the replies, on a channel and with
// the settings that the caller gives. A failure is raised as device_failure
// (device_failure.hpp), which carries its report line; this header needs no Boost.
#pragma once

#include "console/events/json_event_sysinfo.hpp"
#include "console/events/profile.hpp"
#include "console/link/request.hpp"
#include "contract/device_contract.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace vistrel {

class serial_channel;

// The settings of one exchange.
struct exchange_settings {
    // How long to wait for a reply; zero or less makes the deadline now. A reply that has begun
    // by then may take as long again to end.
    std::chrono::milliseconds timeout = contract::console_default_timeout;
    // Echo requests and replies on standard error.
    bool trace = false;
};

// Waits for the reply of category system.
system_information request_system_information(serial_channel& channel, const exchange_settings& settings);

// Succeeds when the device stays silent until the time-out; any answer of category user
// profiles is a failure.
void upload_profiles(const std::vector<profile>& profiles, serial_channel& channel, const exchange_settings& settings);

// Waits for the reply of category user profiles: its profiles in the order sent, with the
// slots whose items could not be used, and why.
struct downloaded_profiles {
    std::vector<profile> profiles;
    std::vector<refused_profile> refused;
};
downloaded_profiles download_profiles(const std::vector<profile_id_t>& numbers, serial_channel& channel,
                                      const exchange_settings& settings);

// The line that accounts for a slot that was asked for and did not come back: with the reason
// when the device sent it unusable.
std::string not_returned_text(profile_id_t number, const std::vector<refused_profile>& refused);

// Like upload_profiles.
void reset_profiles(const std::vector<profile_id_t>& numbers, serial_channel& channel,
                    const exchange_settings& settings);

}  // namespace vistrel
