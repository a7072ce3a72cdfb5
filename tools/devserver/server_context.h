#pragma once
// What every service of the devserver shares: the data folder, the server's
// own address, the date the placeholders count from and the demo's tokens.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "data_folder.h"
#include "placeholders.h"

namespace devserver {

// The state shared by the services' handlers; read-only once serving starts.
struct ServerContext {
    DataFolder data;
    std::string serverBase;                         // "http://127.0.0.1:PORT"
    std::optional<std::chrono::sys_days> pinnedToday;
    std::string graphToken;                         // from the demo deployment
    std::string openDataToken;
    std::string mapsKey;                            // the key map tiles are asked with

    PlaceholderValues placeholderValues() const;

    // A text file of the data folder with its placeholders filled.
    std::string filledText(const std::filesystem::path& file) const;

    // A JSON file of the data folder ("news/newsorvenzo.json"), filled and
    // parsed; throws std::runtime_error when it is missing or malformed.
    nlohmann::ordered_json readJson(const std::string& relativePath) const;

    // Answers with a file of the data folder: text files filled, others as bytes.
    void sendFile(httplib::Response& res, const std::filesystem::path& file) const;

    // Answers with the file that the segments name below the data folder:
    // status 400 when a segment is not a plain name, 404 when there is no
    // such file inside the folder.
    void serveDataFile(httplib::Response& res, const std::vector<std::string>& segments) const;
};

// Answers with a JSON document.
void sendJson(httplib::Response& res, const nlohmann::ordered_json& body, int status = 200);

}  // namespace devserver
