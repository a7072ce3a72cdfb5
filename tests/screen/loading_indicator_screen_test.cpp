// While a screen's file loads, the progress indicator stands over it with
// its loader's text, and goes when the answer has arrived. The test server
// holds each answer until the test has looked.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/driver.h"
#include "platform/runtime.h"
#include "support/app_harness.h"
#include "support/fixture_file.h"
#include "support/test_server.h"

namespace {

using testsupport::TestServer;

// A screen whose file loads behind the indicator.
struct Load {
    const char* name;
    std::string menu;  // how the screen opens: this side-menu entry,
    int row;           // then this row of its list (-1: none)
    std::string heldPath;
    std::string title;  // shown while the file loads
    std::string indicator;
};
void PrintTo(const Load& c, std::ostream* out) { *out << c.name; }

TestServer::Reply answer(const std::string& body, const std::string& contentType = "application/json; charset=utf-8") {
    return TestServer::Reply{200, body, contentType, 0};
}

class IndicatorWhileLoading : public ::testing::TestWithParam<Load> {
protected:
    void SetUp() override {
        testsupport::answerStartFiles(server);
        const std::string origin = server.url("");
        server.on("/raw/Civora/mappe/master/mappe.json",
                  answer(R"([{"Nome": "Dati", "URL": ")" + origin +
                         R"(/dati/fontana.json", "LAT": "lat", "LON": "lon", "TITLE": "nome"}])"));
        server.on("/dati/fontana.json", answer(R"([{"nome": "Fontana", "lat": 45.3714, "lon": 9.8127}])"));
        server.on("/raw/Civora/config/master/menudelgiorno.json",
                  answer(testsupport::fixtureFile("menus", "restaurants.json")));
        server.on("/graph/v2.9/trattoria.gino", answer(R"({"name": "Trattoria da Gino"})"));
        server.on("/api/repos/comune-orvenzo/newsletter/contents/archivio",
                  answer(testsupport::filledIn(testsupport::fixtureFile("news", "newsletter_archive.json"),
                                               {{"{{origin}}", origin}})));
        server.on("/newsletter/2019-01-10.html",
                  answer(testsupport::fixtureFile("news", "newsletter_2019-01-10.html"), "text/html; charset=utf-8"));
    }

    TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
};

TEST_P(IndicatorWhileLoading, ShowsItsTextUntilTheAnswerArrives) {
    const Load& c = GetParam();
    server.holdNext(c.heldPath);
    app = testsupport::startCivora(server);
    // The last tap does not wait for the application to settle: its load is held.
    if (c.row < 0) {
        ASSERT_TRUE(platform::driver::openMenu(c.menu)) << platform::driver::lastError();
    } else {
        ASSERT_TRUE(app->openMenu(c.menu)) << app->lastError();
        ASSERT_TRUE(platform::driver::tapRow(c.row)) << platform::driver::lastError();
    }
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return server.holding(c.heldPath); }, 20000));
    ASSERT_TRUE(app->waitSettled());
    EXPECT_EQ(app->title(), c.title);
    EXPECT_TRUE(app->indicatorShown());
    EXPECT_EQ(app->indicatorText(), c.indicator);

    server.release(c.heldPath);
    ASSERT_TRUE(app->waitIdle());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(app->toasts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, IndicatorWhileLoading,
    ::testing::Values(
        Load{"MapsList", "Mappe", -1, "/raw/Civora/mappe/master/mappe.json", "Menu Mappe", "Caricamento dati..."},
        Load{"MapData", "Mappe", 0, "/dati/fontana.json", "Dati", "Scaricamento dati in corso ..."},
        Load{"RestaurantPage", "Menu del Giorno", 0, "/graph/v2.9/trattoria.gino", "Menu mercoledì 15 maggio 2024",
             "Caricamento..."},
        Load{"NewsletterArchive", "Newsletter Orvenzo", -1, "/api/repos/comune-orvenzo/newsletter/contents/archivio",
             "Newsletter Orvenzo", "Caricamento..."},
        Load{"Newsletter", "Newsletter Orvenzo", 1, "/newsletter/2019-01-10.html", "Newsletter", "Caricamento..."}),
    [](const ::testing::TestParamInfo<Load>& info) { return std::string(info.param.name); });

}  // namespace
