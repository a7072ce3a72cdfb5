#pragma once
// Sample answers of the tests: the files of tests/data/<folder>/, as text,
// with placeholders such as "{{server}}" filled in.

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The file tests/data/<folder>/<name> as text; a missing file fails the test
// that asked for it and gives an empty text.
std::string fixtureFile(const std::string& folder, const std::string& name);

// The text with every occurrence of each placeholder replaced by its value.
std::string filledIn(std::string text, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace testsupport
