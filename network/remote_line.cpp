#include "network/remote_line.hpp"

#include <utility>

namespace vistrel::network {

remote_line::remote_line(port_scheme scheme)
{
    if (scheme == port_scheme::rfc2217) {
        telnet_ = std::make_unique<telnet_layer>();
    }
}

const std::string& remote_line::problem() const
{
    return telnet_ ? telnet_->problem() : no_problem_;
}

bool remote_line::receive(const char* bytes, std::size_t count, std::string& device, std::string& answers)
{
    if (!telnet_) {
        notices_.feed(bytes, count, device);
        return true;
    }
    // Cleared on each call so the filter sees only the device bytes of this piece.
    device_bytes_.clear();
    const bool intact = telnet_->receive(bytes, count, device_bytes_, answers);
    // The filter runs even after a telnet failure, on whatever device bytes came before it.
    notices_.feed(device_bytes_.data(), device_bytes_.size(), device);
    return intact;
}

void remote_line::send(const char* bytes, std::size_t count, std::string& out)
{
    if (telnet_) {
        telnet_->send(bytes, count, out);
    } else {
        out.append(bytes, count);
    }
}

connection_end remote_line::closed() const
{
    connection_end end;
    if (auto refusal = notices_.refusal()) {
        end.what = means_in_use(*refusal) ? connection_end::kind::in_use : connection_end::kind::refused;
        end.text = std::move(*refusal);
    }
    return end;
}

}  // namespace vistrel::network
