// The layer of a connection to a serial port server, both ways, for both programs: the telnet
// side on an rfc2217:// connection, and the server's refusal in place of the device's bytes.
// What is left is the device's byte stream, exactly as it comes on the port itself.
#pragma once

#include "network/port_url.hpp"
#include "network/server_notice.hpp"
#include "network/telnet_layer.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace vistrel::network {

// How a connection ended that the server closed.
struct connection_end {
    enum class kind {
        dropped,  // the server closed it amid the device's bytes, or before any
        in_use,  // the server refused it: another user holds the port or its device
        refused,  // the server refused it for another reason, given in text
    };
    kind what = kind::dropped;
    std::string text;  // the server's refusal, as it sent it
};

class remote_line {
public:
    explicit remote_line(port_scheme scheme);

    // Empty while the line can carry the device's bytes; else what stops it: the build has no
    // telnet side, or the server broke the telnet protocol.
    const std::string& problem() const;

    // Bytes from the server: appends the device's bytes to `device`, and to `answers` what must
    // go back to the server at once. Returns false when problem() has come up.
    bool receive(const char* bytes, std::size_t count, std::string& device, std::string& answers);
    // Appends to `out` the bytes that carry the device's bytes to the server.
    void send(const char* bytes, std::size_t count, std::string& out);
    // What the close of the connection by the server means.
    connection_end closed() const;

private:
    std::unique_ptr<telnet_layer> telnet_;  // on rfc2217:// only
    server_notice_filter notices_;
    std::string device_bytes_;  // scratch: the device's bytes between the two layers
    std::string no_problem_;
};

}  // namespace vistrel::network
