#include "network/port_url.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vistrel::network {

namespace {

struct scheme_prefix {
    std::string_view text;
    port_scheme scheme;
};

constexpr std::array<scheme_prefix, 2> prefixes{{
    {"socket://", port_scheme::socket},
    {"rfc2217://", port_scheme::rfc2217},
}};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool is_name_character(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_';
}

bool is_ipv6_character(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

port_url_reading malformed(std::string problem)
{
    port_url_reading reading;
    reading.what = port_url_reading::outcome::malformed;
    reading.problem = std::move(problem);
    return reading;
}

// The port number after the host: 1 to 65535 in decimal digits, nothing else.
bool read_port_number(std::string_view text, std::uint16_t& port)
{
    // At most five digits keeps the sum at or below 99999, so it cannot overflow; "65536" passes
    // here and is refused below, and "080" reads as 80.
    if (text.empty() || text.size() > 5
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

port_url_reading read_port_url(std::string_view name)
{
    const auto prefix = std::find_if(prefixes.begin(), prefixes.end(), [name](const scheme_prefix& candidate) {
        return starts_with_ignoring_case(name, candidate.text);
    });
    if (prefix == prefixes.end()) {
        return {};
    }
    std::string_view rest = name.substr(prefix->text.size());
    port_url url;
    url.scheme = prefix->scheme;

    std::string_view host;
    // For "[::1]:4000" the host becomes "::1" without its brackets; only hex digits, colons and
    // dots may stand inside them.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) {
            return malformed("no \"]\" after the IPv6 address");
        }
        host = rest.substr(1, close - 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), is_ipv6_character)) {
            return malformed("no IPv6 address in the brackets");
        }
        rest.remove_prefix(close + 1);
    } else {
        const auto colon = rest.find(':');
        if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos) {
            return malformed("an IPv6 address goes in brackets");
        }
        host = rest.substr(0, colon);
        if (host.empty()) {
            return malformed("no host");
        }
        if (!std::all_of(host.begin(), host.end(), is_name_character)) {
            return malformed("the host holds a character that no host name or address has");
        }
        // Removing just the host leaves rest starting at the colon, the same place the bracket
        // branch leaves it.
        rest.remove_prefix(host.size());
    }
    if (rest.empty() || rest.front() != ':') {
        return malformed("no port number");
    }
    rest.remove_prefix(1);
    if (!read_port_number(rest, url.port)) {
        return malformed("the port number is not a number from 1 to 65535");
    }
    url.host = std::string(host);
    port_url_reading reading;
    reading.what = port_url_reading::outcome::url;
    reading.url = std::move(url);
    return reading;
}

std::string malformed_url_text(std::string_view name, std::string_view problem)
{
    std::string text = "invalid network port [";
    text.append(name);
    text += "] - ";
    text.append(problem);
    text += ", expected socket://HOST:PORT or rfc2217://HOST:PORT";
    return text;
}

}  // namespace vistrel::network
