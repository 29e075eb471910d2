// The telnet side of an rfc2217:// connection. The host sets no line parameters of its own,
// so it needs no more of RFC 2217 than the serial port option itself: it agrees to binary
// transmission both ways and to the serial port option when the server asks for them, refuses
// every other option, sends no serial port command and ignores those of the server. Data bytes
// equal to IAC (255) are doubled on the way out and undone on the way in.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vistrel::network {

// Telnet option numbers the layer agrees to.
inline constexpr unsigned char telnet_binary = 0;
inline constexpr unsigned char telnet_com_port_option = 44;

class telnet_layer {
public:
    telnet_layer();
    ~telnet_layer();
    telnet_layer(const telnet_layer&) = delete;
    telnet_layer& operator=(const telnet_layer&) = delete;

    // Whether this build has the telnet side; a build without libtelnet has not.
    static bool available();

    // Bytes from the server, in any pieces: appends the device's bytes to `device` and the
    // answers owed to the server's negotiation to `answers`. Returns false once the server has
    // broken the telnet protocol; problem() then says how, and nothing more is taken.
    bool receive(const char* bytes, std::size_t count, std::string& device, std::string& answers);
    // Appends to `out` the bytes that carry the device's bytes to the server.
    void send(const char* bytes, std::size_t count, std::string& out);

    const std::string& problem() const { return problem_; }

private:
    class engine;  // libtelnet's state, in the source that builds on it

    std::unique_ptr<engine> engine_;
    std::string problem_;
};

}  // namespace vistrel::network
