#pragma once
// Texts by character: UTF-8 to code points and back, and the lower case of a
// text, so that a search can ignore case and still point at the characters
// of the original text.

#include <string>
#include <string_view>

namespace platform::text {

// The code points of a UTF-8 text; a malformed byte counts as U+FFFD.
std::u32string toCodePoints(std::string_view utf8);
std::string toUtf8(std::u32string_view codePoints);
// Each code point in its lower case (one code point for one: positions keep).
std::u32string lowerCase(std::u32string_view codePoints);

}  // namespace platform::text
