/*
 * Resolves the documents and temporary folders, using the folder given to setFolders or else the
 * platform default, and creates them each time they are asked for. Every file path is built by
 * combine, which refuses absolute names and any ".." part. Files are read and written whole in
 * binary. The atomic writer writes to a temporary name and then renames it over the target.
 * Failures throw Error naming the path and, where the system gives one, its message.
 */
#include "files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "error.h"
#include "files_defaults.h"

namespace platform::files {

namespace fs = std::filesystem;

namespace {

// Empty until setFolders gives a folder; while empty, the platform default is used instead.
std::string documentsFolder;
std::string tempFolder;

// Makes the folder exist, so that the store and the caches can write into it.
std::string ensured(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw Error("Cannot create the folder \"" + dir + "\": " + ec.message());
    return dir;
}

}  // namespace

std::string dirDocuments() {
    // The folder is created on every call, so one removed while running is made again.
    return ensured(documentsFolder.empty() ? detail::defaultDocumentsDir() : documentsFolder);
}

std::string dirTemp() { return ensured(tempFolder.empty() ? detail::defaultTempDir() : tempFolder); }

void setFolders(const std::string& documents, const std::string& temp) {
    documentsFolder = documents;
    tempFolder = temp;
}

std::string combine(const std::string& dir, const std::string& name) {
    fs::path relative(name);
    // A name stays inside its folder: names often come from downloaded data.
    if (relative.is_absolute() || relative.has_root_name())
        throw Error("The file name \"" + name + "\" must be relative to its folder.");
    // Each path component is checked, so "cache/../x" is refused even though it would stay inside
    // the folder.
    for (const auto& part : relative)
        if (part == "..") throw Error("The file name \"" + name + "\" must not leave its folder.");
    // Only after the checks: an empty name gives the folder itself, so exists(dir, "") tests the
    // folder.
    if (name.empty()) return dir;
    return (fs::path(dir) / relative).string();
}

bool exists(const std::string& dir, const std::string& name) {
    std::error_code ec;
    return fs::exists(combine(dir, name), ec);
}

void makeDir(const std::string& dir, const std::string& name) {
    std::string path = combine(dir, name);
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw Error("Cannot create the folder \"" + path + "\": " + ec.message());
}

void writeBytes(const std::string& dir, const std::string& name, std::string_view bytes) {
    std::string path = combine(dir, name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The write runs only if the open succeeded; the next check catches both a failed open and a
    // failed write.
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Error("Cannot write the file \"" + path + "\"");
}

void writeBytesAtomic(const std::string& dir, const std::string& name, const std::string& temporary,
                      std::string_view bytes) {
    const std::string path = combine(dir, name);
    // The temporary name also goes through combine, so it obeys the same rules as the target name.
    const std::string partial = combine(dir, temporary);
    try {
        writeBytes(dir, temporary, bytes);
    } catch (const Error&) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
    std::error_code ec;
    // The rename replaces any existing target, so readers see either the old bytes or the new
    // ones.
    fs::rename(partial, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw Error("Cannot write the file \"" + path + "\": " + ec.message());
    }
}

std::string readBytes(const std::string& dir, const std::string& name) {
    std::string path = combine(dir, name);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Cannot read the file \"" + path + "\"");
    std::ostringstream content;
    // The whole stream is copied; an empty file gives an empty string.
    content << in.rdbuf();
    return content.str();
}

Bitmap loadBitmapResized(const std::string& dir, const std::string& name, int w, int h) {
    std::string bytes;
    try {
        bytes = readBytes(dir, name);
    } catch (const Error&) {
        throw Error("Error loading image.");
    }
    return Bitmap::fromBytes(bytes).resizedToFit(w, h);
}

}  // namespace platform::files
