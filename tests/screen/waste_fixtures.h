#pragma once
// Shared set-up of the waste-collection screen tests: the streets file and
// waste configuration of tests/data/waste served by the test server, the
// start-up files answered, and readers for the stored zone and the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cityguide/rifiuti.h"
#include "platform/kvstore.h"
#include "platform/value.h"
#include "support/app_harness.h"
#include "support/test_server.h"
#include "support/fixture_file.h"

namespace wastetest {

using testsupport::TestServer;

inline const std::string zonePath = "/raw/Civora/raccoltarifiuti/master/zone.json";
inline const std::string configPath = "/raw/Civora/raccoltarifiuti/master/config.json";

// A fixture file of tests/data/waste, as text.
inline std::string fixture(const std::string& name) { return testsupport::fixtureFile("waste", name); }

inline TestServer::Reply json(const std::string& body) {
    return TestServer::Reply{200, body, "application/json; charset=utf-8", 0};
}

// The application on the test server, with the streets file and the waste
// configuration answered from `streets` and `config` at each request.
class WasteScreen : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::answerStartFiles(server);
        server.on(zonePath, [this](const TestServer::Request&) { return streets; });
        server.on(configPath, [this](const TestServer::Request&) { return config; });
    }
    void start(testsupport::AppOptions options = {}) {
        app = testsupport::startCivora(server, std::move(options));
        std::filesystem::create_directories(documents());
    }
    std::string documents() const { return app->dataDir() + "/documents"; }
    // The stored zone as a fresh connection reads it from the file (null when absent).
    platform::Value storedZone() const {
        platform::KeyValueStore store;
        store.open(documents(), "civora.db");
        return store.get("ZONARIFIUTI");
    }
    void storeZone(const platform::Value& zone) const {
        platform::KeyValueStore store;
        store.open(documents(), "civora.db");
        store.put("ZONARIFIUTI", zone);
    }
    // Opens the street choice (from the side menu, or with "Cambia via" when
    // the zone page is shown), types `typed` and taps row `row` of the pick list.
    void pick(const std::string& typed, int row) {
        if (zoneLabel().empty()) {
            ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
        } else {
            ASSERT_TRUE(app->tapTag("SETTING")) << app->lastError();
        }
        ASSERT_TRUE(app->type(typed)) << app->lastError();
        ASSERT_TRUE(app->tapRow(row)) << app->lastError();
    }
    // The first visible view of `type` showing `text`; null when none.
    platform::Value view(const std::string& type, const std::string& text) const {
        for (const auto& v : app->views(type))
            if (v["text"].toText() == text) return v;
        return {};
    }
    bool streetChoiceShown() const { return !app->views("textfield").empty(); }
    // The zone label's text, empty when the page shows none.
    std::string zoneLabel() const {
        for (const auto& v : app->views("label"))
            if (v["tag"].toText().rfind("zona_", 0) == 0) return v["text"].toText();
        return "";
    }
    std::vector<std::string> rightButtons() const {
        std::vector<std::string> out;
        const platform::List buttons = app->dump()["rightButtons"].asList();
        for (const auto& b : buttons.items())
            out.push_back(b["text"].toText() + "#" + b["tag"].toText());
        return out;
    }
    int toastCount(const std::string& text) const {
        int n = 0;
        for (const auto& t : app->toasts()) n += t == text;
        return n;
    }

    TestServer server;
    TestServer::Reply streets = json(fixture("zone.json"));
    TestServer::Reply config = json(fixture("config.json"));
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace wastetest
