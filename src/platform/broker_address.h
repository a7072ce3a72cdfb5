#pragma once
// The address of a push-message (MQTT) broker as the deployment gives it:
// "mqtt://HOST:PORT", or "mqtts://HOST:PORT" for a connection over TLS.

#include <optional>
#include <string>

namespace platform {

struct BrokerAddress {
    bool tls = false;
    std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
    int port = 0;
};

// The address, or nothing when the text is not of either form.
std::optional<BrokerAddress> parseBrokerAddress(const std::string& text);

}  // namespace platform
