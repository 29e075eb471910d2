// Any bytes from a serial port server through the connection's layer, raw and telnet, in one
// piece and in pieces that the first byte chooses. The pieces must not change what the device
// gets nor what goes back; a raw connection passes the device's bytes unchanged or holds them
// all as the server's refusal; telnet gives no more bytes than came, and answers with nothing
// but option negotiation: never a subnegotiation, never a serial port command.
#include "network/remote_line.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using vistrel::network::port_scheme;
using vistrel::network::remote_line;

struct outcome {
    std::string device;
    std::string answers;
    bool intact = true;
};

outcome feed(port_scheme scheme, const std::string& bytes, std::size_t piece)
{
    remote_line line(scheme);
    outcome result;
    for (std::size_t at = 0; at < bytes.size() && result.intact; at += piece) {
        const std::string part = bytes.substr(at, piece);
        result.intact = line.receive(part.data(), part.size(), result.device, result.answers);
    }
    (void)line.closed();
    return result;
}

bool only_negotiation(const std::string& answers)
{
    if (answers.size() % 3 != 0) {
        return false;
    }
    for (std::size_t at = 0; at < answers.size(); at += 3) {
        const auto verb = static_cast<unsigned char>(answers[at + 1]);
        if (static_cast<unsigned char>(answers[at]) != 0xFF || verb < 251 || verb > 254) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = data[0] % 16 + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const outcome raw = feed(port_scheme::socket, bytes, bytes.size() + 1);
    const outcome raw_pieces = feed(port_scheme::socket, bytes, piece);
    if (raw.device != raw_pieces.device || !raw.answers.empty() || (!raw.device.empty() && raw.device != bytes)) {
        std::abort();
    }

    const outcome telnet = feed(port_scheme::rfc2217, bytes, bytes.size() + 1);
    const outcome telnet_pieces = feed(port_scheme::rfc2217, bytes, piece);
    if (telnet.device.size() > bytes.size() || !only_negotiation(telnet.answers)) {
        std::abort();
    }
    // A break of the protocol may show earlier in pieces; up to it, the two agree.
    if (telnet.intact && telnet_pieces.intact
        && (telnet.device != telnet_pieces.device || telnet.answers != telnet_pieces.answers)) {
        std::abort();
    }
    return 0;
}
