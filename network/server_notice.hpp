// What a serial port server says in place of the device. ser2net refuses a connection with one
// line and closes it: "Port already in use" (another user holds the port), "Port's device
// already in use" (another of its ports holds the device), "Port disabled", "Device open
// failure: ..." (the device is gone). Such a line can only come first on a connection; device
// messages never look like it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel::network {

// Holds back the first bytes of a connection while they may still be the server's refusal,
// and passes on everything else unchanged: as soon as the bytes held are no refusal, they go
// on with all that follows.
class server_notice_filter {
public:
    static constexpr std::size_t longest_notice = 256;

    // Appends to `device` the bytes that belong to the device.
    void feed(const char* bytes, std::size_t count, std::string& device);

    // Once the server has closed the connection: its refusal, when it sent one in place of the
    // device's first byte (without its line end), else nothing.
    std::optional<std::string> refusal() const;

private:
    bool may_be_notice(std::string_view held) const;

    bool passing_ = false;  // the bytes are the device's
    std::string held_;  // the start of the connection, while it may be a refusal
};

// Whether the refusal says that the port or its device is in use.
bool means_in_use(std::string_view refusal);

}  // namespace vistrel::network
