#pragma once
// JSON text to Value (read through a SAX handler, no intermediate document)
// and Value to JSON text. Objects keep document order; integers stay integers.

#include <string>
#include <string_view>

#include "error.h"
#include "value.h"

namespace platform {

// A malformed JSON text. what() quotes the text around the fault; line() and
// key() say where it is without quoting it, for files that hold secrets.
class JsonSyntaxError : public Error {
public:
    JsonSyntaxError(const std::string& text, std::size_t line, std::string key)
        : Error(text), line_(line), key_(std::move(key)) {}
    std::size_t line() const { return line_; }
    // The dotted path of the key whose value was being read; empty outside one.
    const std::string& key() const { return key_; }

private:
    std::size_t line_;
    std::string key_;
};

// Throws JsonSyntaxError naming the byte position for a malformed text, and
// Error for a document nested too deeply.
Value parseJson(std::string_view text);
// Maps become objects, lists arrays; runtime objects are written as their text form.
std::string toJson(const Value& value);

}  // namespace platform
