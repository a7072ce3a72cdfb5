#pragma once
// Turns a Value into bytes and back, keeping every type (integer, double,
// text, bool, null) and copying nested maps and lists deeply.

#include <string>
#include <string_view>

#include "value.h"

namespace platform {

class Serializer {
public:
    // Throws Error for runtime objects, which have no byte form.
    std::string toBytes(const Value& value) const;
    // Throws Error for bytes that were not written by toBytes.
    Value fromBytes(std::string_view bytes) const;
};

}  // namespace platform
