/*
 * Reads the deployment's JSON settings into a Deployment. Each key's presence, type and form is
 * checked, and a DeploymentError naming the key is thrown at the first problem. KeyReader's checks
 * build on each other: text, then nonEmpty, then the slash checks. load reads a whole file and
 * hands it to parse. setDeployment replaces the process-wide settings and passes the folders and
 * language on to the file and date helpers, so those take effect only through it.
 */
#include "deployment.h"

#include <fstream>
#include <sstream>

#include "broker_address.h"
#include "dates.h"
#include "error.h"
#include "files.h"
#include "json.h"

namespace platform {

namespace {

const std::string where = "Deployment settings: ";

// Reads the keys of a deployment file, each with a message naming it when wrong.
class KeyReader {
public:
    explicit KeyReader(Map map) : map_(std::move(map)) {}

    // The key's presence is checked apart from its value, so a key present with a non-text value
    // such as null fails as "must be a text", not as missing.
    std::string text(const std::string& key, bool required = true) const {
        Value v = map_.get(key);
        if (!map_.contains(key)) {
            // A missing optional key gives an empty text, the same as a key set to ""; callers
            // cannot tell the two apart.
            if (required) throw DeploymentError(where + "the key \"" + key + "\" is missing.");
            return {};
        }
        if (!v.isText()) throw DeploymentError(where + "the key \"" + key + "\" must be a text.");
        return v.rawText();
    }
    std::string nonEmpty(const std::string& key) const {
        std::string v = text(key);
        if (v.empty()) throw DeploymentError(where + "the key \"" + key + "\" must not be empty.");
        return v;
    }
    std::string withSlash(const std::string& key) const {
        std::string v = nonEmpty(key);
        // nonEmpty runs first, so back() is never called on an empty text.
        if (v.back() != '/') throw DeploymentError(where + "the key \"" + key + "\" must end with \"/\".");
        return v;
    }
    std::string withoutSlash(const std::string& key) const {
        std::string v = nonEmpty(key);
        if (v.back() == '/') throw DeploymentError(where + "the key \"" + key + "\" must not end with \"/\".");
        return v;
    }
    double number(const Map& inside, const std::string& parent, const std::string& key) const {
        Value v = inside.get(key);
        if (!inside.contains(key)) throw DeploymentError(where + "the key \"" + parent + "." + key + "\" is missing.");
        if (!v.isNumber()) throw DeploymentError(where + "the key \"" + parent + "." + key + "\" must be a number.");
        return v.toNumber();
    }
    Map map(const std::string& key) const {
        if (!map_.contains(key)) throw DeploymentError(where + "the key \"" + key + "\" is missing.");
        Map m = map_.get(key).asMap();
        // The type is checked through the returned Map's validity, not on the Value itself.
        if (!m.isValid()) throw DeploymentError(where + "the key \"" + key + "\" must be an object.");
        return m;
    }

private:
    Map map_;
};

Deployment& current() {
    static Deployment settings;
    return settings;
}

}  // namespace

Deployment Deployment::parse(const std::string& jsonText) {
    Value root;
    try {
        root = parseJson(jsonText);
    } catch (const JsonSyntaxError& e) {
        // The parser's own text quotes what it read, which may be a token: only where it broke.
        const std::string key = e.key().empty() ? "" : " in the value of the key \"" + e.key() + "\"";
        throw DeploymentError(where + "the file is not valid JSON at line " + std::to_string(e.line()) + key + ".");
    } catch (const Error& e) {
        // Other errors from the parser keep their own text behind the common prefix.
        throw DeploymentError(where + e.what());
    }
    // A JSON array or a scalar at the top level is refused before any key is read.
    if (!root.isMap()) throw DeploymentError(where + "the file must hold a JSON object.");
    KeyReader keys(root.asMap());

    Deployment d;
    // Keys are read in this order, so with several faults the message names the first one in this
    // order.
    d.rawFilesBase = keys.withSlash("rawFilesBase");
    d.repoOwner = keys.nonEmpty("repoOwner");
    d.contentsApiBase = keys.withSlash("contentsApiBase");
    d.newsServiceBase = keys.withoutSlash("newsServiceBase");
    d.graphApiBase = keys.withSlash("graphApiBase");
    // Tokens and keys may be empty, but they must be present as text.
    d.graphToken = keys.text("graphToken");
    d.mapsKey = keys.text("mapsKey");
    d.mapTiles = keys.text("mapTiles", false);
    // mapTiles is optional; when it is set, only its scheme prefix is checked, case-sensitively.
    if (!d.mapTiles.empty() && d.mapTiles.rfind("http://", 0) != 0 && d.mapTiles.rfind("https://", 0) != 0)
        throw DeploymentError(where + "the key \"mapTiles\" must be an http or https address.");
    d.socialWebRoot = keys.withSlash("socialWebRoot");
    d.municipalityWebHost = keys.nonEmpty("municipalityWebHost");
    d.transparencyPortalHost = keys.nonEmpty("transparencyPortalHost");
    d.openDataHost = keys.nonEmpty("openDataHost");
    d.mapsAppHost = keys.nonEmpty("mapsAppHost");
    d.mapsServiceHost = keys.nonEmpty("mapsServiceHost");
    d.storeHost = keys.nonEmpty("storeHost");
    d.openDataToken = keys.text("openDataToken");
    d.storeId = keys.text("storeId");
    Map centre = keys.map("townCentre");
    d.townLat = keys.number(centre, "townCentre", "lat");
    d.townLon = keys.number(centre, "townCentre", "lon");
    d.messagingBroker = keys.text("messagingBroker");
    if (!d.messagingBroker.empty() && !parseBrokerAddress(d.messagingBroker))
        throw DeploymentError(where + "the key \"messagingBroker\" must be mqtt://HOST:PORT or mqtts://HOST:PORT.");
    d.messagingUser = keys.text("messagingUser", false);
    d.messagingPassword = keys.text("messagingPassword", false);
    // A user without a password is accepted, but a password without a user is refused.
    if (!d.messagingPassword.empty() && d.messagingUser.empty())
        throw DeploymentError(where + "the key \"messagingPassword\" needs \"messagingUser\".");
    d.documentsDir = keys.text("documentsDir", false);
    d.tempDir = keys.text("tempDir", false);
    std::string language = keys.text("language", false);
    // An absent or empty language keeps the one a default-constructed Deployment holds.
    if (!language.empty()) d.language = language;
    return d;
}

Deployment Deployment::load(const std::string& path) {
    // The file is read in binary, so its bytes reach the JSON parser unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DeploymentError(where + "cannot read the file \"" + path + "\".");
    std::ostringstream content;
    content << in.rdbuf();
    return parse(content.str());
}

// No slash is added between base and owner because rawFilesBase is checked to end with one: base
// "b/", owner "o" and path "x.json" give "b/o/x.json".
std::string Deployment::rawFile(const std::string& path) const { return rawFilesBase + repoOwner + "/" + path; }

const Deployment& deployment() { return current(); }

void setDeployment(Deployment settings) {
    // The settings are stored first, so the folders and language are read from the stored copy.
    current() = std::move(settings);
    files::setFolders(current().documentsDir, current().tempDir);
    dates::setLanguage(current().language);
}

}  // namespace platform
