// A fired notification's banner: it shows the sender's text as it is (markup
// in a message is text to read, never pictures or links drawn over the
// window), a few lines of it at most, the last ending with "…", and it keeps
// the taps that land on it: a tap closes it and reaches nothing under it.

#include <functional>

#include "platform/application.h"
#include "platform/banner_qt.h"
#include "shell_fixtures.h"
#include "support/push_alert.h"
#include "waste_fixtures.h"

namespace {

using namespace shelltest;

using testsupport::deliverAlert;
using testsupport::numberedWords;

class PushBanner : public ShellScreen {};

TEST_F(PushBanner, TheAlertIsShownAsPlainText) {
    start();
    const std::string alert = "<b>Strada chiusa</b><img src=\"" + std::string(CIVORA_SOURCE_DIR) +
                              "/tests/data/platform/tall.jpg\" width=\"600\" height=\"600\">";
    deliverAlert(alert);
    ASSERT_TRUE(waitFor([&] { return app->dump()["banner"].isMap(); })) << "no banner";
    const platform::Value banner = app->dump()["banner"];
    EXPECT_EQ(banner["text"].toText(), alert);
    // The markup as text wraps over a few lines; drawn as markup, the picture would fill the window.
    EXPECT_LT(banner["height"].toNumber(), 150);
}

TEST_F(PushBanner, ALongAlertShowsAFewWholeLinesTheLastEndingWithAnEllipsis) {
    start();
    const std::string alert = numberedWords(1500);
    deliverAlert(alert);
    ASSERT_TRUE(waitFor([&] { return app->dump()["banner"].isMap(); })) << "no banner";
    const platform::Value banner = app->dump()["banner"];
    EXPECT_EQ(banner["text"].toText(), alert);
    const std::string shown = banner["shown"].toText();
    EXPECT_EQ(shown.rfind("parola1 parola2 ", 0), 0u) << shown;
    const std::string ellipsis = "\u2026";
    ASSERT_GT(shown.size(), ellipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << shown;
    EXPECT_LE(banner["lines"].toNumber(), platform::bannerLines);
    EXPECT_GE(banner["lines"].toNumber(), 2);
    EXPECT_LT(banner["height"].toNumber(), 150) << "the banner covers the window";
}

// While a test runs, a banner stays until a tap closes it.
struct BannerHeld {
    BannerHeld() { platform::holdBanner(true); }
    ~BannerHeld() { platform::holdBanner(false); }
};

// The waste zone page of a stored zone, under the banners of push messages.
class BannerTaps : public wastetest::WasteScreen {
protected:
    // A message arrives and its box is answered: its banner shows, over the
    // top of the page.
    void bannerUp() {
        deliverAlert("Strada chiusa per lavori");
        ASSERT_TRUE(app->waitIdle());
        ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();
        ASSERT_TRUE(platform::Runtime::runUntil([&] { return app->dump()["banner"].isMap(); }, 15000))
            << "no banner";
    }
    bool bannerShown() const { return app->dump()["banner"].isMap(); }
    BannerHeld held;
};

TEST_F(BannerTaps, ATapOnTheBannerOverAButtonLeavesThePageAsItWasAndClosesTheBanner) {
    start();
    storeZone(platform::Value("1"));
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
    ASSERT_EQ(zoneLabel(), "ZONA 1");
    ASSERT_TRUE(app->hasBack());
    const std::string title = app->title();

    const struct {
        const char* button;
        std::function<bool()> tap;
    } onTheZonePage[] = {
        {"Cambia via", [&] { return app->tapText("Cambia via"); }},
        {"Indietro", [&] { return app->back(); }},
    };
    for (const auto& c : onTheZonePage) {
        SCOPED_TRACE(c.button);
        bannerUp();
        ASSERT_TRUE(c.tap()) << app->lastError();
        EXPECT_FALSE(bannerShown()) << "the tap closes the banner";
        EXPECT_EQ(app->title(), title);
        EXPECT_TRUE(app->hasBack());
        EXPECT_EQ(zoneLabel(), "ZONA 1");
        EXPECT_FALSE(streetChoiceShown());
        EXPECT_EQ(storedZone(), platform::Value("1"));
    }

    // On the home page, over the side menu's button.
    ASSERT_TRUE(app->back()) << app->lastError();
    ASSERT_FALSE(app->hasBack());
    bannerUp();
    ASSERT_TRUE(app->tapTag("left")) << app->lastError();
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(app->dump()["drawerOpen"].toBool()) << "the side menu opened";
}

TEST_F(BannerTaps, ADragThatStartsOnTheBannerMovesNothingUnderIt) {
    // A window low enough for the zone page to scroll.
    testsupport::AppOptions options;
    options.height = 400;
    start(options);
    storeZone(platform::Value("1"));
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
    ASSERT_EQ(zoneLabel(), "ZONA 1");
    const auto pageScrolled = [&] { return app->views("scroll").at(0)["scrollY"].toNumber(); };

    // A long alert's banner reaches down over the top of the page's content.
    deliverAlert(numberedWords(200));
    ASSERT_TRUE(app->waitIdle());
    ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return bannerShown(); }, 15000)) << "no banner";
    const double from = app->dump()["banner"]["height"].toNumber();
    // Below the navigation bar's 44 dip, past the touch slop.
    ASSERT_GT(from, 44 + 20) << "the banner does not reach the page";

    // Let go still, so that nothing would glide on after it.
    ASSERT_TRUE(app->drag(187, from, 187, 10, 100)) << app->lastError();
    EXPECT_EQ(pageScrolled(), 0) << "the page under the banner scrolled";
    EXPECT_TRUE(bannerShown()) << "a drag does not close the banner";

    // The same drag once a tap has closed the banner scrolls the page.
    ASSERT_TRUE(app->tapTag("SETTING")) << app->lastError();
    ASSERT_FALSE(bannerShown());
    ASSERT_EQ(zoneLabel(), "ZONA 1");
    ASSERT_TRUE(app->drag(187, from, 187, 10, 100)) << app->lastError();
    EXPECT_GT(pageScrolled(), 0);
}

}  // namespace
