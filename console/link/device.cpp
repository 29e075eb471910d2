/*
 * A device object holds one serial channel and its exchange settings and passes both to the free
 * exchange functions. read_back adds its own step before the download: it narrows the upload to
 * its slots, raises the time-out for that one download, and compares what comes back.
 */
#include "console/link/device.hpp"

#include "console/link/serial_channel.hpp"
#include "contract/device_contract.hpp"

#include <algorithm>
#include <utility>

namespace vistrel {

device::device(std::string port, exchange_settings settings)
    : channel_(std::make_unique<serial_channel>()), settings_(settings)
{
    // Only the name is stored here; nothing is opened.
    channel_->set_port_name(std::move(port));
}

device::~device() = default;

void device::set_port(std::string name)
{
    channel_->set_port_name(std::move(name));
}

const std::string& device::port() const
{
    return channel_->port_name();
}

system_information device::information()
{
    return request_system_information(*channel_, settings_);
}

void device::upload(const std::vector<profile>& profiles)
{
    upload_profiles(profiles, *channel_, settings_);
}

downloaded_profiles device::download(const std::vector<profile_id_t>& numbers)
{
    return download_profiles(numbers, *channel_, settings_);
}

void device::reset(const std::vector<profile_id_t>& numbers)
{
    reset_profiles(numbers, *channel_, settings_);
}

std::vector<read_back_failure> device::read_back(const std::vector<profile>& uploaded)
{
    const std::vector<profile> slots = uploaded_slots(uploaded);
    if (slots.empty()) {
        // With no slots to check, no exchange takes place.
        return {};
    }
    std::vector<profile_id_t> numbers;
    for (const profile& slot : slots) {
        numbers.push_back(slot.id);
    }
    // A copy, so the object's own settings keep their time-out; the download waits at least the
    // console default.
    exchange_settings read_back_settings = settings_;
    read_back_settings.timeout =
        std::max<std::chrono::milliseconds>(read_back_settings.timeout, contract::console_default_timeout);
    // Compares the downloaded profiles with the slots that were uploaded.
    return check_read_back(slots, download_profiles(numbers, *channel_, read_back_settings).profiles);
}

}  // namespace vistrel
