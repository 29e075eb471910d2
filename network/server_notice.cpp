#include "network/server_notice.hpp"

#include <algorithm>
#include <array>

namespace vistrel::network {

namespace {

// The lines of a refusal, each whole, and the one that goes on with a reason of its own.
constexpr std::array<std::string_view, 3> whole_notices{
    "Port already in use",
    "Port's device already in use",
    "Port disabled",
};
constexpr std::string_view open_failure = "Device open failure: ";

bool is_prefix(std::string_view part, std::string_view whole)
{
    return part.size() <= whole.size() && whole.substr(0, part.size()) == part;
}

bool is_whole_notice(std::string_view text)
{
    return std::find(whole_notices.begin(), whole_notices.end(), text) != whole_notices.end()
        || (text.size() > open_failure.size() && is_prefix(open_failure, text));
}

bool begins_notice(std::string_view text)
{
    return std::any_of(whole_notices.begin(), whole_notices.end(),
                       [text](std::string_view notice) { return is_prefix(text, notice); })
        || is_prefix(text, open_failure) || is_prefix(open_failure, text);
}

// True when the bytes held are a refusal, ended by CR LF as ser2net ends it, or may still
// become one.
bool notice_so_far(std::string_view held)
{
    const auto line_end = held.find('\n');
    if (line_end != std::string_view::npos) {
        return line_end + 1 == held.size() && line_end > 0 && held[line_end - 1] == '\r'
            && is_whole_notice(held.substr(0, line_end - 1));
    }
    if (!held.empty() && held.back() == '\r') {
        held.remove_suffix(1);  // its LF is still to come
    }
    return held.find('\r') == std::string_view::npos && begins_notice(held);
}

}  // namespace

bool server_notice_filter::may_be_notice(std::string_view held) const
{
    return held.size() <= longest_notice && notice_so_far(held);
}

void server_notice_filter::feed(const char* bytes, std::size_t count, std::string& device)
{
    if (passing_) {
        device.append(bytes, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        held_ += bytes[i];
        if (!may_be_notice(held_)) {
            passing_ = true;
            device += held_;
            device.append(bytes + i + 1, count - i - 1);
            held_.clear();
            return;
        }
    }
}

std::optional<std::string> server_notice_filter::refusal() const
{
    if (passing_ || held_.empty() || held_.back() != '\n') {
        return std::nullopt;
    }
    return held_.substr(0, held_.size() - 2);  // without its CR LF
}

bool means_in_use(std::string_view refusal)
{
    return refusal == whole_notices[0] || refusal == whole_notices[1];
}

}  // namespace vistrel::network
