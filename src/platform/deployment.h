#pragma once
// Deployment settings: every host, token, key, store identifier, the town
// centre and the messaging broker, read from a JSON file (--deployment FILE).

#include <exception>
#include <string>
#include <utility>

namespace platform {

// The scheme of the store application's addresses (host and identifier below).
inline constexpr const char* storeScheme = "itms-apps";

struct Deployment {
    std::string rawFilesBase;      // raw files host of the configuration repository, ends with "/"
    std::string repoOwner;         // owner of the configuration repositories
    std::string contentsApiBase;   // repository contents API, ends with "/"
    std::string newsServiceBase;   // news and acts service, no trailing "/"
    std::string graphApiBase;      // social graph API, ends with "/"
    std::string graphToken;
    std::string mapsKey;
    std::string mapTiles;          // optional tile address: http(s) with {z}, {x}, {y} and maybe {key}
    std::string socialWebRoot;     // social network web root, ends with "/"
    std::string municipalityWebHost;
    std::string transparencyPortalHost;
    std::string openDataHost;
    std::string mapsAppHost;
    std::string mapsServiceHost;
    std::string storeHost;
    std::string openDataToken;
    std::string storeId;
    double townLat = 0;
    double townLon = 0;
    std::string messagingBroker;   // "mqtt://HOST:PORT" or "mqtts://HOST:PORT"; may be empty: connecting then fails cleanly
    std::string messagingUser;     // optional: the broker's user name
    std::string messagingPassword; // optional, only with a user name; never logged
    std::string documentsDir;      // optional
    std::string tempDir;           // optional
    std::string language = "it";   // optional

    // Reads and checks a deployment file; throws DeploymentError naming the key or position.
    static Deployment load(const std::string& path);
    static Deployment parse(const std::string& jsonText);

    // rawFilesBase + repoOwner + "/" + path, e.g. "config/master/home_ios.html".
    std::string rawFile(const std::string& path) const;
};

class DeploymentError : public std::exception {
public:
    explicit DeploymentError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// The settings of this run. Setting them also sets the documents and temporary
// folders (the defaults when not given) and the language of dates.
const Deployment& deployment();
void setDeployment(Deployment settings);

}  // namespace platform
