#pragma once
// Reading the dates and values of HTTP headers, as servers send them in
// Date, Retry-After and the like.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value without the spaces and tabs around it, which are no part of a header's value.
std::string_view trimHeaderValue(std::string_view text);

// The instant an HTTP date names, in ms since 1970 UTC: the whole value is one
// of its three forms, the preferred "Sun, 06 Nov 1994 08:49:37 GMT", the
// obsolete "Sunday, 06-Nov-94 08:49:37 GMT" or "Sun Nov  6 08:49:37 1994",
// always in GMT; none when it is anything else.
std::optional<std::int64_t> httpDateMs(const std::string& text);

}  // namespace platform
