#pragma once
// The demo data folder: resolves request paths to files inside it and never
// outside (no "..", no symbolic link leading out of the folder).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// A folder whose files the devserver serves, with the checks that keep every
// answer inside it.
class DataFolder {
public:
    // Throws std::runtime_error when the folder does not exist.
    explicit DataFolder(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }

    // True when every segment is a plain name: not empty, not "." or "..",
    // without a backslash or NUL. Requests with other segments are refused.
    static bool plainSegments(const std::vector<std::string>& segments);

    // The existing file or folder that the segments name below the root,
    // after following links; empty when it does not exist, when a segment is
    // not plain, or when the real path lies outside the root.
    std::optional<std::filesystem::path> resolve(const std::vector<std::string>& segments) const;

    // The same, only for a regular file.
    std::optional<std::filesystem::path> resolveFile(const std::vector<std::string>& segments) const;

    // The same for a path relative to the root written with "/" ("news/a.json").
    std::optional<std::filesystem::path> resolve(const std::string& relativePath) const;

    // Whole content of a file; throws std::runtime_error when it cannot be read.
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path root_;  // canonical
};

// The Content-Type for a file name, by its extension; text types carry UTF-8.
std::string contentTypeFor(const std::filesystem::path& file);

// True for the kinds of file that hold text and so may hold placeholders.
bool isTextFile(const std::filesystem::path& file);

}  // namespace devserver
