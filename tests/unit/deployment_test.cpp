// Deployment settings: every key read, every missing or malformed key named.

#include <gtest/gtest.h>

#include "platform/dates.h"
#include "platform/deployment.h"
#include "platform/files.h"
#include "platform/json.h"
#include "support/temp_dir.h"

using platform::Deployment;
using platform::DeploymentError;

namespace {

// Path to the fixture file, built from the source directory given at compile time.
const std::string fixture = CIVORA_SOURCE_DIR "/tests/data/platform/deployment.json";

// Each call parses the fixture again, so a case can change its map without affecting the next.
platform::Map fixtureMap() {
    return platform::parseJson(platform::files::readBytes(CIVORA_SOURCE_DIR "/tests/data/platform", "deployment.json"))
        .asMap();
}

// Returns the DeploymentError message, or "(no error)" so that a parse that wrongly succeeds still
// shows up as a readable mismatch.
std::string errorOf(const std::string& json) {
    try {
        Deployment::parse(json);
    } catch (const DeploymentError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(Deployment, ReadsEveryKey) {
    Deployment d = Deployment::load(fixture);
    // rawFile joins the raw-files base with the path it is given.
    EXPECT_EQ(d.rawFile("config/master/home_ios.html"), "http://127.0.0.1:8080/raw/civora/config/master/home_ios.html");
    EXPECT_EQ(d.newsServiceBase, "http://127.0.0.1:8080/news");
    EXPECT_EQ(d.graphToken, "test-graph-token");
    EXPECT_EQ(d.storeHost, "127.0.0.1:8080");
    EXPECT_DOUBLE_EQ(d.townLat, 42.7);
    EXPECT_DOUBLE_EQ(d.townLon, 12.1);
    EXPECT_EQ(d.messagingBroker, "");
    EXPECT_EQ(d.language, "it");
    EXPECT_EQ(d.documentsDir, "");
}

TEST(Deployment, EveryMissingRequiredKeyIsNamed) {
    // Every top-level key of the fixture is required: removing any one must name exactly that key.
    for (const std::string& key : fixtureMap().keys()) {
        platform::Map m = fixtureMap();
        m.remove(key);
        EXPECT_EQ(errorOf(platform::toJson(m)), "Deployment settings: the key \"" + key + "\" is missing.");
    }
    platform::Map m = fixtureMap();
    // A missing nested key is named by its dotted path.
    m.get("townCentre").asMap().remove("lon");
    EXPECT_EQ(errorOf(platform::toJson(m)), "Deployment settings: the key \"townCentre.lon\" is missing.");
}

TEST(Deployment, WrongValuesAreNamed) {
    struct Case {
        std::string key;
        platform::Value value;
        std::string error;
    };
    const Case cases[] = {
        {"rawFilesBase", "http://host/raw", "the key \"rawFilesBase\" must end with \"/\"."},
        {"newsServiceBase", "http://host/news/", "the key \"newsServiceBase\" must not end with \"/\"."},
        {"graphToken", 12, "the key \"graphToken\" must be a text."},
        {"repoOwner", "", "the key \"repoOwner\" must not be empty."},
        {"townCentre", "42,12", "the key \"townCentre\" must be an object."},
        {"messagingBroker", "http://host/broker", "the key \"messagingBroker\" must be mqtt://HOST:PORT or mqtts://HOST:PORT."},
        {"messagingPassword", "segreta", "the key \"messagingPassword\" needs \"messagingUser\"."},
    };
    for (const auto& c : cases) {
        platform::Map m = fixtureMap();
        // put replaces the fixture's value, leaving every other key valid.
        m.put(c.key, c.value);
        EXPECT_EQ(errorOf(platform::toJson(m)), "Deployment settings: " + c.error);
    }
}

TEST(Deployment, MalformedOrMissingFilesAreClearErrors) {
    // A syntax error names the line and the key whose value it sits in.
    EXPECT_EQ(errorOf("{\"rawFilesBase\": }"),
              "Deployment settings: the file is not valid JSON at line 1 in the value of the key \"rawFilesBase\".");
    EXPECT_EQ(errorOf("[]"), "Deployment settings: the file must hold a JSON object.");
    // A file that cannot be read gives its path in the error.
    try {
        Deployment::load("/no/such/deployment.json");
        ADD_FAILURE() << "loaded a missing file";
    } catch (const DeploymentError& e) {
        EXPECT_STREQ(e.what(), "Deployment settings: cannot read the file \"/no/such/deployment.json\".");
    }
}

TEST(Deployment, ABrokenTextIsPlacedByItsKeyAndLineWithoutQuotingWhatWasRead) {
    const struct {
        std::string json;
        std::string error;
    } cases[] = {
        {"{\n  \"repoOwner\": \"civora\",\n  \"graphToken\": \"SECRET-GRAPH\n-TOKEN\"\n}",
         "the file is not valid JSON at line 3 in the value of the key \"graphToken\"."},
        {"{\n  \"graphToken\": \"SECRET-GRAPH\\q\"\n}",
         "the file is not valid JSON at line 2 in the value of the key \"graphToken\"."},
        {"{\n  \"townCentre\": {\"lat\": 42.7,\n   \"lon\": \"SECRET-GRAPH\x01\"}}",
         "the file is not valid JSON at line 3 in the value of the key \"townCentre.lon\"."},
        {"{\"openDataToken\": \"SECRET-GRAPH\"\n\n \"mapsKey\": 1}", "the file is not valid JSON at line 3."},
    };
    // Every case hides a "SECRET" text in the broken value.
    for (const auto& c : cases) {
        const std::string error = errorOf(c.json);
        EXPECT_EQ(error, "Deployment settings: " + c.error) << c.json;
        // The message places the error but never repeats what was read.
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
    }
}

TEST(Deployment, OptionalFoldersAndLanguageApplyToTheRun) {
    testsupport::TempDir root;
    platform::Map m = fixtureMap();
    // Optional folders point into a temporary root that the test owns.
    m.put("documentsDir", root.file("docs"));
    m.put("tempDir", root.file("tmp"));
    m.put("language", "en");
    // setDeployment applies the folders and language to the files and dates modules.
    platform::setDeployment(Deployment::parse(platform::toJson(m)));
    EXPECT_EQ(platform::deployment().documentsDir, root.file("docs"));
    EXPECT_EQ(platform::files::dirDocuments(), root.file("docs"));
    EXPECT_EQ(platform::files::dirTemp(), root.file("tmp"));
    EXPECT_EQ(platform::dates::language(), "en");
    // Reloading the fixture puts the language back to Italian for later tests.
    platform::setDeployment(Deployment::load(fixture));
    EXPECT_EQ(platform::dates::language(), "it");
}
