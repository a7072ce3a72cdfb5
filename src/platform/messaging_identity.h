#pragma once
// The messaging client's identity at the broker. As a phone's push service
// knows a device by one id, the client makes its id once, at random, and
// keeps it in the documents folder, so that the broker can keep its
// subscription and the messages that wait for it while the app is away.

#include <string>
#include <string_view>

namespace platform {

// The file in the documents folder that holds the id.
inline constexpr const char* messagingClientIdFile = "messaging-client-id";

// The id kept in `folder`; a missing, unreadable or damaged one is replaced
// by a new one, kept readable by the user alone. The first process to ask
// holds the folder's id until it ends. Empty, with the reason logged, when
// no id can be kept there, or when another process (a second copy of the
// app on the same folder) holds it.
std::string keptMessagingClientId(const std::string& folder);

// Logs that no client id can be kept in the documents folder, with the
// reason when one is known: messages sent while the app is away are lost.
void logNoKeptMessagingClientId(const std::string& reason = {});

// Whether `text` is an id as this client makes them: "civora-" and 32
// lower-case hexadecimal digits (128 random bits).
bool isMessagingClientId(std::string_view text);

}  // namespace platform
