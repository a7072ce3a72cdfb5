/*
 * Implements the shared context's helpers. Files are located through the data folder, text files
 * get their placeholders filled with the server address and the pinned or local date, and the
 * results are written into httplib responses. readJson and sendFile both go through filledText, so
 * JSON and served text see the same values.
 */
#include "server_context.h"

#include <stdexcept>

namespace devserver {

PlaceholderValues ServerContext::placeholderValues() const {
    // A pinned date wins over the local clock; without one, each call asks localToday again.
    return {serverBase, pinnedToday ? *pinnedToday : localToday()};
}

std::string ServerContext::filledText(const std::filesystem::path& file) const {
    return fillPlaceholders(DataFolder::read(file), placeholderValues());
}

nlohmann::ordered_json ServerContext::readJson(const std::string& relativePath) const {
    const auto file = data.resolve(relativePath);
    if (!file)
        throw std::runtime_error("missing data file " + relativePath);
    try {
        return nlohmann::ordered_json::parse(filledText(*file));
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(relativePath + ": " + error.what());
    }
}

void ServerContext::sendFile(httplib::Response& res, const std::filesystem::path& file) const {
    if (isTextFile(file))
        res.set_content(filledText(file), contentTypeFor(file).c_str());
    else
        res.set_content(DataFolder::read(file), contentTypeFor(file).c_str());
}

void ServerContext::serveDataFile(httplib::Response& res, const std::vector<std::string>& segments) const {
    // Segments are checked before resolving, so a bad name answers 400 without any lookup in the
    // folder.
    if (!DataFolder::plainSegments(segments)) {
        res.status = 400;
        return;
    }
    const auto file = data.resolveFile(segments);
    if (!file) {
        res.status = 404;
        return;
    }
    sendFile(res, *file);
}

void sendJson(httplib::Response& res, const nlohmann::ordered_json& body, int status) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

}  // namespace devserver
