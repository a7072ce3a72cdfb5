// The home and disclaimer pages: their documents and titles, a failed
// download, and the web view's links, which open outside the application.

#include "shell_fixtures.h"

namespace {

using namespace shelltest;

class HomePage : public ShellScreen {};

TEST_F(HomePage, HomeAndDisclaimerShowTheirDocumentsUnderTheirTitles) {
    start();
    EXPECT_EQ(app->title(), "Civora");
    EXPECT_EQ(webHtml(), fixture("home_ios.html", server));

    ASSERT_TRUE(app->openMenu("Disclaimer")) << app->lastError();
    EXPECT_EQ(app->title(), "Disclaimer");
    EXPECT_EQ(webHtml(), fixture("about.html", server));
    EXPECT_EQ(app->dump()["web"]["base"].toText(), "civora-asset://app/");

    ASSERT_TRUE(app->openMenu("Home")) << app->lastError();
    EXPECT_EQ(app->title(), "Civora");
    EXPECT_EQ(webHtml(), fixture("home_ios.html", server));
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_TRUE(app->openedUrls().empty());
}

TEST_F(HomePage, ALinkOfTheDocumentOpensOutsideAndThePageStays) {
    start();
    const std::string home = webHtml();
    ASSERT_TRUE(waitFor([&] { return !server.requestsFor("/ready.png").empty(); })) << "the document was not drawn";
    civora::Main::instance()->web->setTag("web");

    ASSERT_TRUE(app->tapTag("web")) << app->lastError();
    ASSERT_TRUE(waitFor([&] { return !app->openedUrls().empty(); }));
    app->wait(300);
    EXPECT_EQ(app->openedUrls(), std::vector<std::string>{"https://www.example.org/orvenzo/eventi?mese=5&anno=2024"});
    EXPECT_EQ(app->title(), "Civora");
    EXPECT_EQ(webHtml(), home);
}

TEST_F(HomePage, AFrameOfTheDocumentOpensItsAddressOutsideAndIsNeverLoaded) {
    server.on(homePath, html(fixture("home_frame.html", server)));
    start();
    const std::string frame = server.url("/mappa-centro.html");
    ASSERT_TRUE(waitFor([&] { return !app->openedUrls().empty(); }));
    app->wait(300);
    EXPECT_EQ(app->openedUrls(), std::vector<std::string>{frame});
    EXPECT_TRUE(server.requestsFor("/mappa-centro.html").empty());
    EXPECT_EQ(app->title(), "Civora");
}

// A download that fails: at start (status 500, or no server at all) or for
// the disclaimer after a home page was shown.
struct Failure {
    const char* name;
    int status;         // of the failing file; 0: no server answers
    const char* entry;  // the menu entry whose page fails; empty: the home page at start
    const char* title;
};
void PrintTo(const Failure& c, std::ostream* out) { *out << c.name; }

class FailedDownload : public ShellScreen, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedDownload, ShowsTheToastOnceUnderTheTitleOverAnEmptyPage) {
    const Failure& c = GetParam();
    const bool atStart = c.entry[0] == '\0';
    testsupport::AppOptions options;
    if (c.status == 0) {
        options = withoutRepositoryServer();
    } else {
        server.on(atStart ? homePath : aboutPath, status(c.status));
    }
    start(options);
    if (!atStart) {
        ASSERT_FALSE(webHtml().empty());
        ASSERT_TRUE(app->openMenu(c.entry)) << app->lastError();
    }
    EXPECT_EQ(app->toasts(), std::vector<std::string>{toastNoConnection});
    EXPECT_TRUE(toastsAreShort());
    EXPECT_EQ(app->title(), c.title);
    EXPECT_EQ(webHtml(), "");
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(app->dialogs().items().empty()) << "the version check fails silently";

    // The screen is usable again: the drawer opens.
    ASSERT_TRUE(app->tapTag("left")) << app->lastError();
    EXPECT_TRUE(drawerOpen());
}

INSTANTIATE_TEST_SUITE_P(HomePage, FailedDownload,
                         ::testing::Values(Failure{"HomeStatus500", 500, "", "Civora"},
                                           Failure{"NoServer", 0, "", "Civora"},
                                           Failure{"DisclaimerStatus500", 500, "Disclaimer", "Disclaimer"}),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
