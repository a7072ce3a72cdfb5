/*
 * Reads fixture files from the source tree's tests/data/<folder>/ and replaces placeholders in
 * their text.
 */
#include "support/fixture_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace testsupport {

std::string fixtureFile(const std::string& folder, const std::string& name) {
    std::ifstream in(std::string(CIVORA_SOURCE_DIR) + "/tests/data/" + folder + "/" + name, std::ios::binary);
    // EXPECT rather than ASSERT, so the test goes on with an empty text.
    EXPECT_TRUE(in.good()) << "missing fixture " << folder << "/" << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string filledIn(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    // Searching resumes past the inserted value, so key "{{a}}" with value "x{{a}}" gives "x{{a}}"
    // once and does not loop; later pairs also see earlier values.
    for (const auto& [key, value] : values)
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

}  // namespace testsupport
