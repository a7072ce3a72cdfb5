#pragma once
// What the devserver's tests share: files read and written whole, the demo
// town's folder, and an HTTP client of a running devserver.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <httplib.h>

#include "support/devserver_process.h"

namespace devservertest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline const fs::path kDemo = fs::path(CIVORA_SOURCE_DIR) / "demo";

inline httplib::Client clientOf(const testsupport::DevserverProcess& server) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(10, 0);
    return client;
}

inline std::string lowerAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace devservertest
