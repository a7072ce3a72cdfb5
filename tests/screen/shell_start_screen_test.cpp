// Start-up of the whole application: the first screen (home page loading
// under its title, the drawer's menu button), the version label, and the
// menu button that only main's home page carries.

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/driver.h"
#include "platform/runtime.h"
#include "shell_fixtures.h"

namespace {

using namespace shelltest;

class ShellStart : public ShellScreen {};

TEST_F(ShellStart, FirstScreenIsTheHomePageLoadingUnderItsTitle) {
    const std::string home = fixture("home_ios.html", server);
    server.on(homePath, html(home, 1500));
    // Looked at before the document arrives.
    testsupport::AppOptions options;
    options.settleAfterStart = false;
    const bool engineWasUp = platform::driver::webEngineUp();
    start(options);

    // Everything the start does is on screen before its first frame.
    platform::Value screen = platform::driver::dump();
    EXPECT_EQ(screen["title"].toText(), "Civora");
    EXPECT_FALSE(screen["back"].toBool());
    EXPECT_FALSE(screen["drawerOpen"].toBool());
    EXPECT_TRUE(screen["indicator"]["shown"].toBool());
    EXPECT_EQ(screen["indicator"]["text"].toText(), "Caricamento...");
    const auto left = screen["leftButtons"].asList();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.get(0)["tag"].toText(), "left");
    EXPECT_TRUE(screen["rightButtons"].asList().items().empty());
    EXPECT_EQ(civora::Main::instance()->lblversion->text(), "Ver. " + ownVersion());
    // The engine comes up once per process: after the first frame of its first start.
    if (!engineWasUp) {
        EXPECT_FALSE(screen["web"]["page"].toBool()) << "the web engine comes up after the first frame";
    }

    ASSERT_TRUE(platform::Runtime::runUntil([] { return platform::driver::dump()["web"]["page"].toBool(); }, 30000));
    ASSERT_TRUE(platform::driver::waitIdle(30000));
    screen = platform::driver::dump();
    EXPECT_EQ(screen["web"]["html"].toText(), home);
    EXPECT_EQ(screen["title"].toText(), "Civora");
    EXPECT_FALSE(screen["indicator"]["shown"].toBool());
    EXPECT_TRUE(screen["toasts"].asList().items().empty());
    EXPECT_TRUE(screen["dialogs"].asList().items().empty()) << "the published version is the application's own";
    EXPECT_EQ(server.requestsFor(homePath).size(), 1u);
    EXPECT_EQ(server.requestsFor(versionPath).size(), 1u);
}

TEST_F(ShellStart, OnlyTheHomePageCarriesTheMenuButton) {
    server.on(newsPath, TestServer::Reply{200, fixture("news_one.json", server)});
    start();
    ASSERT_TRUE(app->tapTag("left")) << app->lastError();
    EXPECT_TRUE(drawerOpen());

    // A page pushed above home shows the back button instead.
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo")) << app->lastError();
    EXPECT_FALSE(drawerOpen());
    ASSERT_TRUE(app->tapRow(0)) << app->lastError();
    EXPECT_EQ(app->title(), "News");
    EXPECT_TRUE(app->hasBack());
    EXPECT_TRUE(app->dump()["leftButtons"].asList().items().empty());
    EXPECT_FALSE(app->tapTag("left"));

    ASSERT_TRUE(app->back()) << app->lastError();
    EXPECT_FALSE(app->hasBack());
    ASSERT_TRUE(app->tapTag("left")) << app->lastError();
    EXPECT_TRUE(drawerOpen());
}

}  // namespace
