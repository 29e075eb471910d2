// A build without libtelnet (Debian has no libtelnet for mingw-w64): no telnet side, so
// rfc2217:// ports are refused with this problem before anything is sent.
#include "network/telnet_layer.hpp"

namespace vistrel::network {

class telnet_layer::engine {};

telnet_layer::telnet_layer() : problem_("rfc2217:// ports are not built into this program: it has no telnet library") {}

telnet_layer::~telnet_layer() = default;

bool telnet_layer::available()
{
    return false;
}

bool telnet_layer::receive(const char*, std::size_t, std::string&, std::string&)
{
    return false;
}

void telnet_layer::send(const char*, std::size_t, std::string&) {}

}  // namespace vistrel::network
