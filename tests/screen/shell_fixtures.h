#pragma once
// Shared set-up of the application shell's screen tests: the fixture files of
// tests/data/shell, a test server answering the start-up files, and readers
// for the drawer and the documents the home page shows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/runtime.h"
#include "platform/value.h"
#include "shell/main.h"
#include "support/app_harness.h"
#include "support/test_server.h"
#include "support/fixture_file.h"

namespace shelltest {

using testsupport::TestServer;

inline const std::string homePath = "/raw/Civora/config/master/home_ios.html";
inline const std::string aboutPath = "/raw/Civora/config/master/about.html";
inline const std::string versionPath = "/raw/Civora/config/master/version_ios";
inline const std::string newsPath = "/news/orvenzo/newsorvenzo";
inline const std::string toastNoConnection = "Connessione non presente";

// A fixture file of tests/data/shell, as text, with "{{server}}" replaced by the server's origin.
inline std::string fixture(const std::string& name, const TestServer& server) {
    return testsupport::filledIn(testsupport::fixtureFile("shell", name), {{"{{server}}", server.url("")}});
}

inline TestServer::Reply html(const std::string& body, int delayMs = 0) {
    return TestServer::Reply{200, body, "text/html; charset=utf-8", delayMs};
}
inline TestServer::Reply text(const std::string& body) { return TestServer::Reply{200, body, "text/plain", 0}; }
inline TestServer::Reply status(int code) { return TestServer::Reply{code, "errore", "text/plain", 0}; }

// Start options whose configuration repository is a server that is gone: every
// download from it fails with the connection refused.
inline testsupport::AppOptions withoutRepositoryServer() {
    const std::string closed = TestServer().url("/raw/");
    testsupport::AppOptions options;
    options.adjustDeployment = [closed](platform::Deployment& d) { d.rawFilesBase = closed; };
    return options;
}

// Every test starts the whole application. The home page and the disclaimer
// are answered with their fixtures and the published version equals the
// application's own, unless a test answers differently before start().
class ShellScreen : public ::testing::Test {
protected:
    void SetUp() override {
        server.on(homePath, html(fixture("home_ios.html", server)));
        server.on(aboutPath, html(fixture("about.html", server)));
        server.on(versionPath, text(ownVersion()));
    }
    void start(testsupport::AppOptions options = {}) { app = testsupport::startCivora(server, std::move(options)); }

    // The bundle's version, as the side menu shows it after "Ver. ".
    static std::string ownVersion() { return platform::Application().version(); }
    std::string storeUrl() const {
        return "itms-apps://127.0.0.1:" + std::to_string(server.port()) + "/app/id1300000001";
    }

    std::string webHtml() const { return app->dump()["web"]["html"].toText(); }
    // Whether every toast shown so far was a short one.
    bool toastsAreShort() const {
        const platform::List toasts = app->dump()["toasts"].asList();
        for (const auto& t : toasts.items())
            if (t["long"].toBool()) return false;
        return true;
    }
    bool drawerOpen() const { return app->dump()["drawerOpen"].toBool(); }
    int count(const std::vector<std::string>& texts, const std::string& text) const {
        int n = 0;
        for (const auto& t : texts) n += t == text;
        return n;
    }
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000) {
        return platform::Runtime::runUntil(done, timeoutMs);
    }

    TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace shelltest
