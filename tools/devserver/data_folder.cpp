/*
 * Maps request segments to real paths below one canonical root folder, reads whole files, and
 * picks a Content-Type from a file's extension. A DataFolder is built first, and the build fails
 * unless the root exists as a folder. Every lookup then goes through resolve: it refuses segments
 * that are not plain names, follows links through std::filesystem::canonical, and keeps only
 * results that are still below the root. isTextFile is derived from the Content-Type table, so
 * adding a text type there also makes its files count as text.
 */
#include "data_folder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "text.h"

namespace devserver {

namespace fs = std::filesystem;

DataFolder::DataFolder(const fs::path& root) {
    std::error_code error;
    // The error_code form reports a missing path through error instead of throwing, so both a
    // missing path and a file turn into the single runtime_error below.
    root_ = fs::canonical(root, error);
    if (error || !fs::is_directory(root_))
        throw std::runtime_error("data folder not found: " + root.string());
}

// An empty list passes, and resolve then names the root itself.
bool DataFolder::plainSegments(const std::vector<std::string>& segments) {
    for (const auto& segment : segments) {
        // These checks run before any path is built, so ".." never reaches the file system.
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (segment.find('\\') != std::string::npos || segment.find('\0') != std::string::npos)
            return false;
    }
    return true;
}

std::optional<fs::path> DataFolder::resolve(const std::vector<std::string>& segments) const {
    if (!plainSegments(segments))
        return std::nullopt;
    // The segments are appended one by one below the canonical root; a link among them is followed
    // only by the canonical call below.
    fs::path candidate = root_;
    for (const auto& segment : segments)
        candidate /= segment;
    std::error_code error;
    const fs::path real = fs::canonical(candidate, error);
    // A path that does not exist fails canonicalisation, so this check also covers "not found".
    if (error)
        return std::nullopt;
    // A link may lead anywhere: only a real path below the root is served.
    const auto differ = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (differ.first != root_.end())
        return std::nullopt;
    return real;
}

std::optional<fs::path> DataFolder::resolveFile(const std::vector<std::string>& segments) const {
    auto found = resolve(segments);
    // An existing folder or special file counts as not found for callers that want a file.
    if (found && !fs::is_regular_file(*found))
        return std::nullopt;
    return found;
}

std::optional<fs::path> DataFolder::resolve(const std::string& relativePath) const {
    return resolve(splitPath(relativePath));
}

std::string DataFolder::read(const fs::path& file) {
    // Binary mode keeps the bytes unchanged, line endings included.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

const std::map<std::string, std::string>& contentTypes() {
    // Keys include the leading dot, as path::extension returns it.
    static const std::map<std::string, std::string> types = {
        {".json", "application/json; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".pdf", "application/pdf"},
    };
    return types;
}

std::string lowerExtension(const fs::path& file) {
    return foldCase(file.extension().string());
}

}  // namespace

std::string contentTypeFor(const fs::path& file) {
    const auto found = contentTypes().find(lowerExtension(file));
    // A known extension wins over the two fallbacks below.
    if (found != contentTypes().end())
        return found->second;
    // The configuration repository holds text files without extension
    // ("version_ios"); the raw-files host serves them as plain text.
    if (!file.has_extension())
        return "text/plain; charset=utf-8";
    // An unknown extension is served as opaque bytes.
    return "application/octet-stream";
}

bool isTextFile(const fs::path& file) {
    const std::string type = contentTypeFor(file);
    // Only the types that carry "charset=utf-8" count as text: .json, .html, .htm, .txt, .css, and
    // files without an extension.
    return type.find("charset=utf-8") != std::string::npos;
}

}  // namespace devserver
