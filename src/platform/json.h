#pragma once
// JSON text to Value (read through a SAX handler, no intermediate document)
// and Value to JSON text. Objects keep document order; integers stay integers.

#include <string>
#include <string_view>

#include "value.h"

namespace platform {

// Throws Error naming the byte position for a malformed text.
Value parseJson(std::string_view text);
// Maps become objects, lists arrays; runtime objects are written as their text form.
std::string toJson(const Value& value);

}  // namespace platform
