// One Vistrel box on one port: the device exchanges as a program or a library calls them.
// The object owns its port (opened for each exchange and closed after it), the bytes it has
// received and not yet used, and its settings; nothing of it is shared with other objects.
// Results are plain records; a failed exchange raises device_failure (device_failure.hpp),
// whose text is the line that the console program prints for it. One exchange runs at a time:
// a device is used by one thread at a time.
#pragma once

#include "console/events/json_event_sysinfo.hpp"
#include "console/events/profile.hpp"
#include "console/link/exchange.hpp"
#include "console/link/read_back.hpp"
#include "console/link/request.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vistrel {

class device {
public:
    // port: a serial port's name (/dev/ttyACM0, COM7) or a serial port server's URL
    // (socket://HOST:PORT, rfc2217://HOST:PORT); it is opened by the first exchange.
    explicit device(std::string port = {}, exchange_settings settings = {});
    ~device();
    device(const device&) = delete;
    device& operator=(const device&) = delete;

    void set_port(std::string name);
    const std::string& port() const;
    exchange_settings& settings() { return settings_; }
    const exchange_settings& settings() const { return settings_; }

    system_information information();
    // Succeeds when the device stays silent until the time-out.
    void upload(const std::vector<profile>& profiles);
    downloaded_profiles download(const std::vector<profile_id_t>& numbers);
    // Succeeds when the device stays silent until the time-out.
    void reset(const std::vector<profile_id_t>& numbers);
    // Downloads the slots of an upload and names each one that does not hold what was
    // uploaded into it (uploaded_slots). The download waits for at least the default time-out,
    // since an upload may have been given none.
    std::vector<read_back_failure> read_back(const std::vector<profile>& uploaded);

private:
    std::unique_ptr<serial_channel> channel_;
    exchange_settings settings_;
};

}  // namespace vistrel
