/*
 * Reads the demo deployment JSON and produces two things from it: the three tokens the devserver
 * checks, and a copy rewritten for the port it actually listens on. Parse failures become a
 * message with the file, the line and the last key before the error. The copy has every occurrence
 * of the demo authority inside string values replaced. It is written to a ".part" file created
 * with owner-only permissions and then renamed onto the target, so the target only ever appears
 * complete.
 */
#include "demo_deployment.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "data_folder.h"

namespace devserver {

namespace {

// The key named last before a byte of a JSON text, or "" when there is none.
std::string lastKeyBefore(const std::string& text, std::size_t end) {
    // A quoted string, with escaped characters allowed inside it, followed by a colon; group 1 is
    // the key as written, escapes included.
    static const std::regex key(R"re("((?:[^"\\]|\\.)*)"\s*:)re");
    std::string found;
    // Only the text before the error position is searched, so a key after the error is never
    // named.
    const std::string head = text.substr(0, std::min(end, text.size()));
    // Each match overwrites the last, leaving the key closest before the end.
    for (auto it = std::sregex_iterator(head.begin(), head.end(), key); it != std::sregex_iterator(); ++it)
        found = (*it)[1];
    return found;
}

nlohmann::ordered_json readDeployment(const std::filesystem::path& file) {
    const std::string text = DataFolder::read(file);
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // The parser's own message quotes what it last read, which may be a token.
        const std::size_t at = error.byte == 0 ? 0 : std::min<std::size_t>(error.byte - 1, text.size());
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        const std::string key = lastKeyBefore(text, at);
        throw std::runtime_error(file.string() + ": not valid JSON at line " + std::to_string(line) +
                                 (key.empty() ? "" : " (after the key \"" + key + "\")"));
    } catch (const nlohmann::json::exception& error) {
        // Any other library error keeps the library's own message, prefixed with the file name.
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

std::string requiredText(const nlohmann::ordered_json& deployment, const char* key,
                         const std::filesystem::path& file) {
    const auto found = deployment.find(key);
    // A missing key and a key whose value is not a string give the same message.
    if (found == deployment.end() || !found->is_string())
        throw std::runtime_error(file.string() + ": the text \"" + key + "\" is missing");
    return found->get<std::string>();
}

// Walks objects and arrays recursively and rewrites only string values; keys and numbers stay as
// they are.
void replacePort(nlohmann::ordered_json& value, const std::string& from, const std::string& to) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
        value = text;
    } else if (value.is_structured()) {
        for (auto& child : value)
            replacePort(child, from, to);
    }
}

}  // namespace

DemoTokens readDemoTokens(const std::filesystem::path& deploymentFile) {
    const auto deployment = readDeployment(deploymentFile);
    // The fields are read in the order of DemoTokens, and the first one missing or not a string
    // stops the whole read.
    return {requiredText(deployment, "graphToken", deploymentFile),
            requiredText(deployment, "openDataToken", deploymentFile),
            requiredText(deployment, "mapsKey", deploymentFile)};
}

void writeDeploymentForPort(const std::filesystem::path& deploymentFile, int port,
                            const std::filesystem::path& target) {
    auto deployment = readDeployment(deploymentFile);
    replacePort(deployment, kDemoAuthority, "127.0.0.1:" + std::to_string(port));
    // The temporary file sits next to the target, so the final rename stays inside one folder.
    const std::filesystem::path aside = target.string() + ".part";
    // The file holds the tokens: readable by its owner only, from its creation on.
    std::filesystem::remove(aside);
    // O_EXCL makes the create fail if the file exists, so the 0600 mode applies from the moment
    // the file is created and an existing file with other permissions is never reused.
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + aside.string());
    // Indented by two spaces, with a final newline.
    const std::string content = deployment.dump(2) + '\n';
    std::size_t written = 0;
    // write may write less than asked, so the loop continues from where it stopped; EINTR retries,
    // and any other failure or a zero write ends the loop and is reported below.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // The file is closed in both cases, and a failed close counts as a failed write too.
    if (::close(fd) != 0 || written < content.size())
        throw std::runtime_error("cannot write " + aside.string());
    // The rename replaces an existing target in one step, so a reader sees either the old file or
    // the complete new one.
    std::filesystem::rename(aside, target);
}

}  // namespace devserver
