#pragma once
// Shared set-up of the restaurants, menu-of-the-day and pizzeria screen
// tests: the fixture answers of tests/data/menus, a test server that answers
// the start-up files, and readers for the views the menu pages show.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/value.h"
#include "platform/view.h"
#include "support/app_harness.h"
#include "support/test_server.h"
#include "support/fixture_file.h"

namespace menustest {

using testsupport::TestServer;

inline const std::string restaurantsPath = "/raw/Civora/config/master/menudelgiorno.json";
inline const std::string pizzeriasPath = "/raw/Civora/fornolista/master/menu.json";
inline const std::string noConnection = "Connessione non presente";
inline const std::string pictureError = "Errore in download menu";

// "http://127.0.0.1:PORT" of the server.
inline std::string origin(const TestServer& server) {
    std::string url = server.url("/");
    url.pop_back();
    return url;
}

// A fixture file of tests/data/menus, with "{{server}}" replaced by the server's origin.
inline std::string fixture(const std::string& name, const TestServer& server) {
    return testsupport::filledIn(testsupport::fixtureFile("menus", name), {{"{{server}}", origin(server)}});
}

inline TestServer::Reply json(const std::string& body, int delayMs = 0) {
    return TestServer::Reply{200, body, "application/json; charset=utf-8", delayMs};
}
inline TestServer::Reply png(const std::string& body) { return TestServer::Reply{200, body, "image/png", 0}; }
inline TestServer::Reply status(int code, const std::string& body = "errore") {
    return TestServer::Reply{code, body, "text/plain", 0};
}

// Every test starts the whole application with its home page and version answered.
class MenusScreen : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::answerStartFiles(server);
    }
    void start(int width = 320) {
        testsupport::AppOptions options;
        options.width = width;
        app = testsupport::startCivora(server, options);
    }
    // The toasts shown since the start of this test's application: {text, long}.
    std::vector<platform::Value> toasts() const { return app->dump()["toasts"].asList().items(); }
    int toastCount(const std::string& text, bool longDuration) const {
        int n = 0;
        for (const auto& t : toasts()) n += t["text"].toText() == text && t["long"].toBool() == longDuration;
        return n;
    }
    platform::Value view(const std::string& name) const {
        const platform::List all = app->dump()["views"].asList();
        for (const auto& v : all.items())
            if (v["name"].toText() == name) return v;
        return {};
    }
    bool logMentions(const std::string& text) const {
        for (const std::string& line : app->log())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace menustest
