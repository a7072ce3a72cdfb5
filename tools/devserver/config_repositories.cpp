/*
 * Serves a local imitation of a raw-files host and a repository contents API from the folders
 * repos/<owner>/<repository> inside the data folder. The raw route turns
 * /raw/<owner>/<repo>/master/<path> into a data-file path and hands it to the context. The
 * contents route checks the User-Agent, the segments and the ref, resolves through the data
 * folder, and answers one JSON object for a file or a sorted array for a folder. Both routes hold
 * the context by reference, so it must outlive the server.
 */
#include "config_repositories.h"

#include <algorithm>
#include <filesystem>

#include "text.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

// The only branch that exists: a raw path with another branch gets 404, and a contents request
// with another ref gets a JSON 404.
constexpr const char* kBranch = "master";

// "a/b c" -> "a/b%20c": a repository path as it appears in a URL.
std::string encodePath(const std::vector<std::string>& segments) {
    // Each segment is encoded on its own and joined with a literal '/', so the slashes between
    // segments stay separators and only characters inside a name are escaped.
    std::string encoded;
    for (const auto& segment : segments) {
        if (!encoded.empty())
            encoded += '/';
        encoded += encodePathSegment(segment);
    }
    return encoded;
}

std::string joinPath(const std::vector<std::string>& segments) {
    // The same join without encoding; it fills the "path" field, which holds the names as they are
    // on disk.
    std::string joined;
    for (const auto& segment : segments) {
        if (!joined.empty())
            joined += '/';
        joined += segment;
    }
    return joined;
}

void serveRawFile(const ServerContext& context, const httplib::Request& req, httplib::Response& res) {
    // matches[1] is everything after "/raw/", split into segments.
    const auto segments = splitPath(req.matches[1].str());
    // Empty segments are refused, so "/raw/o/r/master//x" gets 400 before the length check.
    if (!DataFolder::plainSegments(segments)) {
        res.status = 400;
        res.set_content("400: Invalid request", "text/plain; charset=utf-8");
        return;
    }
    // owner, repository, branch, then at least one name of the path
    if (segments.size() < 4 || segments[2] != kBranch) {
        res.status = 404;
        return;
    }
    // The branch segment is dropped: /raw/o/r/master/a/b.txt becomes repos/o/r/a/b.txt.
    std::vector<std::string> fileSegments = {"repos", segments[0], segments[1]};
    fileSegments.insert(fileSegments.end(), segments.begin() + 3, segments.end());
    context.serveDataFile(res, fileSegments);
}

nlohmann::ordered_json contentsError(const std::string& message) {
    // Every contents error has this shape, with only the message changing.
    return {{"message", message}, {"documentation_url", "https://docs.github.com/rest/repos/contents"}};
}

// One entry of a contents listing, as the contents API describes a file or folder.
nlohmann::ordered_json contentsEntry(const ServerContext& context, const std::string& owner,
                                     const std::string& repository, const std::vector<std::string>& repoPath,
                                     const fs::path& real) {
    // The path is already resolved by the data folder, so this is the kind of the real target and
    // not of a link.
    const bool folder = fs::is_directory(real);
    const std::string encoded = encodePath(repoPath);
    nlohmann::ordered_json entry;
    entry["name"] = repoPath.back();
    entry["path"] = joinPath(repoPath);
    // Folders report size 0; for a file, std::filesystem::file_size throws when the size cannot be
    // read.
    entry["size"] = folder ? 0 : static_cast<std::uintmax_t>(fs::file_size(real));
    // The self URL carries the encoded path and the branch as ref, so following it comes back to
    // this same route.
    entry["url"] = context.serverBase + "/api/repos/" + owner + "/" + repository + "/contents/" + encoded +
                   "?ref=" + kBranch;
    // Only files get a download URL, and it points at the /raw/ route above.
    if (folder)
        entry["download_url"] = nullptr;
    else
        entry["download_url"] = context.serverBase + "/raw/" + owner + "/" + repository + "/" + kBranch + "/" + encoded;
    entry["type"] = folder ? "dir" : "file";
    return entry;
}

void serveContents(const ServerContext& context, const httplib::Request& req, httplib::Response& res) {
    // A missing header and an empty one both read as empty here, and both get the plain-text 403.
    if (req.get_header_value("User-Agent").empty()) {
        res.status = 403;
        res.set_content("Request forbidden by administrative rules. "
                        "Please make sure your request has a User-Agent header.\n",
                        "text/plain; charset=utf-8");
        return;
    }
    const std::string owner = req.matches[1].str();
    const std::string repository = req.matches[2].str();
    std::vector<std::string> repoPath;
    // Trailing slashes are cut so ".../contents/dir/" answers as ".../contents/dir"; an empty rest
    // leaves repoPath empty and lists the repository's top folder.
    std::string rest = req.matches[3].str();
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    if (!rest.empty())
        repoPath = splitPath(rest);
    // Owner and repository come straight from the URL, so they go through the same check as the
    // path before they name a folder.
    if (!DataFolder::plainSegments({owner, repository}) || !DataFolder::plainSegments(repoPath)) {
        sendJson(res, contentsError("Bad Request"), 400);
        return;
    }
    // A missing ref means the branch; any other ref is answered as a commit that does not exist.
    if (req.has_param("ref") && req.get_param_value("ref") != kBranch) {
        sendJson(res, contentsError("No commit found for the ref " + req.get_param_value("ref")), 404);
        return;
    }
    std::vector<std::string> folderSegments = {"repos", owner, repository};
    folderSegments.insert(folderSegments.end(), repoPath.begin(), repoPath.end());
    // Resolving refuses anything that does not exist or whose real path lies outside the data
    // folder, and both cases read as Not Found.
    const auto found = context.data.resolve(folderSegments);
    if (!found) {
        sendJson(res, contentsError("Not Found"), 404);
        return;
    }
    // A file is answered with a single object, not with an array of one.
    if (!fs::is_directory(*found)) {
        sendJson(res, contentsEntry(context, owner, repository, repoPath, *found));
        return;
    }
    std::vector<std::string> names;
    for (const auto& child : fs::directory_iterator(*found))
        names.push_back(child.path().filename().string());
    // Names are sorted by their bytes, so the listing does not depend on the order in which the
    // file system returns entries.
    std::sort(names.begin(), names.end());
    auto listing = nlohmann::ordered_json::array();
    for (const auto& name : names) {
        auto childSegments = folderSegments;
        childSegments.push_back(name);
        // Links that lead out of the data folder are not part of the repository.
        const auto child = context.data.resolve(childSegments);
        // A child that does not resolve is left out of the listing rather than failing the whole
        // answer.
        if (!child)
            continue;
        auto childPath = repoPath;
        childPath.push_back(name);
        listing.push_back(contentsEntry(context, owner, repository, childPath, *child));
    }
    sendJson(res, listing);
}

}  // namespace

void addConfigRepositoryRoutes(httplib::Server& server, const ServerContext& context) {
    // The pattern matches any path after /raw/; the handler does the checks and the 404 for paths
    // that are too short.
    server.Get(R"(/raw/(.+))", [&context](const httplib::Request& req, httplib::Response& res) {
        serveRawFile(context, req, res);
    });
    // Owner and repository may not contain '/'; the path group is optional, and when it is absent
    // its str() is empty, which lists the top folder.
    server.Get(R"(/api/repos/([^/]+)/([^/]+)/contents(?:/(.*))?)",
               [&context](const httplib::Request& req, httplib::Response& res) {
                   serveContents(context, req, res);
               });
}

}  // namespace devserver
