#pragma once
// The data folder's deployment.json: the app's settings for the demo, written
// for a devserver on 127.0.0.1:8080. The devserver takes the tokens it checks
// from it, and writes a copy for the port it actually listens on.

#include <filesystem>
#include <string>

namespace devserver {

// The address that demo/deployment.json is written for.
inline constexpr const char* kDemoAuthority = "127.0.0.1:8080";

// The tokens of the demo deployment that the devserver checks.
struct DemoTokens {
    std::string graphToken;
    std::string openDataToken;
    std::string mapsKey;
};

// Throws std::runtime_error naming the file or the key when it cannot be used.
DemoTokens readDemoTokens(const std::filesystem::path& deploymentFile);

// Writes the deployment file with every "127.0.0.1:8080" inside its texts
// replaced by "127.0.0.1:<port>". The file appears whole (written aside,
// then renamed), so a script may wait for it to exist.
void writeDeploymentForPort(const std::filesystem::path& deploymentFile, int port,
                            const std::filesystem::path& target);

}  // namespace devserver
