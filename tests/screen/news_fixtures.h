#pragma once
// Shared set-up of the news, newsletter and acts screen tests: the fixture
// answers of tests/data/news, a test server that serves the start-up files,
// and readers for what the lists and the detail page show.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/value.h"
#include "support/app_harness.h"
#include "support/test_server.h"
#include "support/fixture_file.h"

namespace newstest {

using testsupport::TestServer;

// A fixture file of tests/data/news, as text.
inline std::string fixture(const std::string& name) { return testsupport::fixtureFile("news", name); }

inline TestServer::Reply json(const std::string& body, int delayMs = 0) {
    return TestServer::Reply{200, body, "application/json; charset=utf-8", delayMs};
}

inline TestServer::Reply html(const std::string& body) {
    return TestServer::Reply{200, body, "text/html; charset=utf-8", 0};
}

inline TestServer::Reply status(int code) { return TestServer::Reply{code, "error", "text/plain", 0}; }

// "http://127.0.0.1:PORT" of the server, without a trailing slash.
inline std::string origin(const TestServer& server) {
    std::string url = server.url("/");
    url.pop_back();
    return url;
}

// Paths of the services as the test deployment places them.
inline const std::string newsPath = "/news/orvenzo/newsorvenzo";
inline const std::string actsPath = "/news/orvenzo/storicoattidettjson";
inline const std::string attachmentsPath = "/news/orvenzo/storicoattidettallegatijson";
inline const std::string listingPath = "/api/repos/comune-orvenzo/newsletter/contents/archivio";

// Every screen test starts the whole application; its home page and version
// check are answered so that the start leaves no toast of its own.
class NewsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::answerStartFiles(server);
    }
    void start() {
        app = testsupport::startCivora(server);
        ASSERT_TRUE(app->toasts().empty());
    }
    // The number of toasts with this text shown so far.
    int toastCount(const std::string& text) const {
        int n = 0;
        for (const auto& t : app->toasts()) n += t == text;
        return n;
    }
    // Whether every toast shown so far was a short one.
    bool toastsAreShort() const {
        const platform::List toasts = app->dump()["toasts"].asList();
        for (const auto& t : toasts.items())
            if (t["long"].toBool()) return false;
        return true;
    }
    std::vector<std::string> rowValues() const {
        std::vector<std::string> out;
        const platform::List rows = app->dump()["list"].asList();
        for (const auto& row : rows.items()) out.push_back(row["value"].toText());
        return out;
    }
    std::vector<std::string> rightButtonTags() const {
        std::vector<std::string> out;
        const platform::List buttons = app->dump()["rightButtons"].asList();
        for (const auto& b : buttons.items()) out.push_back(b["tag"].toText());
        return out;
    }
    std::string webHtml() const { return app->dump()["web"]["html"].toText(); }
    // How far the content list is scrolled, in dip.
    double listScrolled() const {
        const auto scrolls = app->views("scroll");
        return scrolls.empty() ? -1 : scrolls.front()["scrollY"].toNumber();
    }

    TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace newstest
