#pragma once
// Shared set-up of the city-guide and pharmacy screen tests: the fixture
// files of tests/data/cityguide, a test server that answers the start-up
// files, and readers for the entity page's items.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cityguide/infocitta.h"
#include "cityguide/infocitta_entity.h"
#include "platform/value.h"
#include "support/app_harness.h"
#include "support/test_server.h"
#include "support/fixture_file.h"

namespace cityguidetest {

using testsupport::TestServer;

inline const std::string categoriesPath = "/raw/Civora/infocitta/master/menu.json";
inline const std::string pharmaciesPath = "/raw/Civora/farmacie/master/farmacie.json";
inline const std::string shiftsPath = "/raw/Civora/farmacie/master/turni.json";
inline std::string entityFilePath(const std::string& link) { return "/raw/Civora/infocitta/master/" + link + ".json"; }

// The Material Icons glyphs of the entity page's items.
inline const std::string glyphTelephone = "\uE0B0";
inline const std::string glyphEmail = "\uE0BE";
inline const std::string glyphAddress = "\uE55D";
inline const std::string glyphCalendar = "\uE8DF";

// A fixture file of tests/data/cityguide, as text.
inline std::string fixture(const std::string& name) { return testsupport::fixtureFile("cityguide", name); }

inline TestServer::Reply json(const std::string& body) {
    return TestServer::Reply{200, body, "application/json; charset=utf-8", 0};
}
inline TestServer::Reply status(int code) { return TestServer::Reply{code, "errore", "text/plain", 0}; }

// "http://127.0.0.1:PORT" of the server, without a trailing slash.
inline std::string origin(const TestServer& server) {
    std::string url = server.url("/");
    url.pop_back();
    return url;
}

// One entity-page row as the screen shows it: the icon, title, value and note lines.
inline std::string item(const std::string& glyph, const std::string& title, const std::string& value,
                        const std::string& note) {
    return glyph + "\n" + title + "\n" + value + "\n" + note;
}

// Every test starts the whole application, whose start-up files are answered
// so that the start leaves no toast of its own.
class CityGuideScreen : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::answerStartFiles(server);
    }
    void start(testsupport::AppOptions options = {}) {
        app = testsupport::startCivora(server, std::move(options));
    }
    // Opens the entity at `row` of the category file `file` through the city guide.
    void openEntity(const std::string& file, int row) {
        server.on(categoriesPath, json(R"([{"Nome": "Categoria", "Link": "prova"}])"));
        server.on(entityFilePath("prova"), json(fixture(file)));
        ASSERT_TRUE(app->openMenu("InfoCittà")) << app->lastError();
        ASSERT_TRUE(app->tapRow(0)) << app->lastError();
        ASSERT_TRUE(app->tapRow(row)) << app->lastError();
    }
    static civora::customlistview& entityList() { return *civora::InfocittaEntity::instance()->clv; }
    std::vector<std::string> dialogTexts(const std::string& key) const {
        std::vector<std::string> out;
        const platform::List dialogs = app->dialogs();
        for (const auto& dialog : dialogs.items()) out.push_back(dialog[key].toText());
        return out;
    }

    TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace cityguidetest
