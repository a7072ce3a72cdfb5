#pragma once
// Shared set-up of the maps screen tests: the fixture answers of
// tests/data/maps on the test server and readers for the map screen.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/value.h"
#include "support/app_harness.h"
#include "support/test_server.h"
#include "support/fixture_file.h"

namespace mapstest {

using testsupport::TestServer;

// "http://127.0.0.1:PORT" of the server, without a trailing slash.
inline std::string origin(const TestServer& server) {
    std::string url = server.url("/");
    url.pop_back();
    return url;
}

// A fixture file of tests/data/maps, with {{origin}} replaced by the server's address.
inline std::string fixture(const std::string& name, const std::string& serverOrigin = "") {
    return testsupport::filledIn(testsupport::fixtureFile("maps", name), {{"{{origin}}", serverOrigin}});
}

inline TestServer::Reply json(const std::string& body, int delayMs = 0) {
    return TestServer::Reply{200, body, "application/json; charset=utf-8", delayMs};
}

inline TestServer::Reply status(int code) { return TestServer::Reply{code, "error", "text/plain", 0}; }

inline const std::string mapsFilePath = "/raw/Civora/mappe/master/mappe.json";

// The whole application with its home page and version check answered.
class MapsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::answerStartFiles(server);
    }
    // The tests look at the toasts, opened addresses and log lines that came
    // after the start settled.
    void start(testsupport::AppOptions options = {}) {
        app = testsupport::startCivora(server, std::move(options));
        toastBase = app->toasts().size();
        urlBase = app->openedUrls().size();
        logBase = app->log().size();
    }
    std::vector<std::string> toasts() const { return since(app->toasts(), toastBase); }
    std::vector<std::string> openedUrls() const { return since(app->openedUrls(), urlBase); }
    bool logHas(const std::string& part) const {
        for (const auto& line : since(app->log(), logBase))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    static std::vector<std::string> since(const std::vector<std::string>& all, std::size_t base) {
        return {all.begin() + static_cast<long>(std::min(base, all.size())), all.end()};
    }
    // The titles of the map's markers, in order.
    std::vector<std::string> markerTitles() const {
        std::vector<std::string> out;
        const platform::List markers = app->markers();
        for (const auto& m : markers.items()) out.push_back(m["title"].toText());
        return out;
    }
    bool logMentions(const std::string& part) const {
        for (const auto& line : app->log())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
    std::size_t toastBase = 0, urlBase = 0, logBase = 0;
};

}  // namespace mapstest
