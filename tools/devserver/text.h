#pragma once
// Small text helpers of the devserver: case folding, path segments, HTML escaping.

#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// Lower case of a UTF-8 text: ASCII letters and the accented Latin-1 letters
// (À-Þ), which are what Italian subjects hold; other characters unchanged.
std::string foldCase(std::string_view text);

// True when `needle` occurs in `haystack`, ignoring case as foldCase does.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// Splits "a/b/c" at "/" keeping empty segments ("a//b" gives "a", "", "b").
std::vector<std::string> splitPath(std::string_view path);

// Percent-encodes one path segment of a URL (everything but A-Z a-z 0-9 - . _ ~).
std::string encodePathSegment(std::string_view segment);

// Escapes &, <, >, " for use inside HTML text and attribute values.
std::string escapeHtml(std::string_view text);

}  // namespace devserver
