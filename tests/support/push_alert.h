#pragma once
// Push messages for the screen tests, handed to the app as the messaging
// client hands over one it received.

#include <sstream>
#include <string>

#include "platform/application.h"

namespace testsupport {

// A push message with this alert.
inline void deliverAlert(const std::string& alert) {
    platform::Map message;
    message.put("alert", alert);
    platform::deliverRemoteNotification(message);
}

// `count` words of an alert, "parola1 parola2 …", numbered so that where a
// text is cut shows.
inline std::string numberedWords(int count) {
    std::ostringstream text;
    for (int i = 1; i <= count; ++i) text << (i > 1 ? " " : "") << "parola" << i;
    return text.str();
}

}  // namespace testsupport
