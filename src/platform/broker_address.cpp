/*
 * Checks a broker address text in order: scheme, then host, then port. It returns nothing at the
 * first rule broken and never throws.
 */
#include "broker_address.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }
bool isIpv6Char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }

// 1 to 65535 in decimal digits, else 0.
int portOf(const std::string& digits) {
    // The five-digit cap keeps std::stoi from overflowing; "99999" passes the cap and is then
    // refused by the range check below.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int port = std::stoi(digits);
    return port <= 65535 ? port : 0;
}

}  // namespace

std::optional<BrokerAddress> parseBrokerAddress(const std::string& text) {
    BrokerAddress address;
    std::string rest;
    if (text.rfind("mqtt://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        address.tls = true;
        rest = text.substr(8);
    } else {
        return std::nullopt;
    }
    std::string::size_type colon;
    // A bracketed host must be followed directly by a colon, so "[::1]:1883" gives host "::1" and
    // port 1883.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return std::nullopt;
        address.host = rest.substr(1, close - 1);
        if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), isIpv6Char))
            return std::nullopt;
        colon = close + 1;
    } else {
        // Without brackets the first colon ends the host, so a bare IPv6 address leaves colons in
        // the port text and is refused.
        colon = rest.find(':');
        if (colon == std::string::npos) return std::nullopt;
        address.host = rest.substr(0, colon);
        if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), isNameChar))
            return std::nullopt;
    }
    address.port = portOf(rest.substr(colon + 1));
    if (address.port == 0) return std::nullopt;
    return address;
}

}  // namespace platform
