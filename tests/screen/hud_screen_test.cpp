// The progress indicator takes every touch while shown; toasts let touches
// through and go by themselves after 1.5 s (short) or 3 s (long).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/driver.h"
#include "platform/hud.h"
#include "platform/runtime.h"
#include "screen/sample_app.h"

using platform::Value;
namespace driver = platform::driver;

namespace {

std::vector<std::string> onScreen() {
    std::vector<std::string> texts;
    for (const platform::ToastInfo& toast : platform::toastsOnScreen()) texts.push_back(toast.text);
    return texts;
}

}  // namespace

TEST(HudScreen, AShownIndicatorTakesTheTapMeantForAPanelBelowIt) {
    auto app = sample::launchSample();
    app->hud->showProgress("Caricamento...");
    app->hud->showProgress("Caricamento dati...");  // only the text changes
    EXPECT_TRUE(app->hud->progressShown());
    Value indicator = driver::dump()["indicator"];
    EXPECT_TRUE(indicator["shown"].toBool());
    EXPECT_EQ(indicator["text"].toText(), "Caricamento dati...");

    ASSERT_TRUE(driver::tapText("Etichetta"));
    ASSERT_TRUE(driver::tapText("Premi"));
    platform::Runtime::processEvents(100);
    EXPECT_TRUE(app->eventsNamed("pnl_click").empty());
    EXPECT_TRUE(app->eventsNamed("btn_click").empty());
    EXPECT_FALSE(driver::isIdle());

    app->hud->hideProgress();
    app->hud->hideProgress();  // hidden already: nothing happens
    EXPECT_FALSE(driver::dump()["indicator"]["shown"].toBool());
    ASSERT_TRUE(driver::tapText("Etichetta"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("pnl_click").size(), 1u);
}

TEST(HudScreen, IndicatorsBelongToTheirOwners) {
    auto app = sample::launchSample();
    platform::Hud other;
    other.showProgress("Caricamento in corso...");
    app->hud->hideProgress();  // not the one shown
    EXPECT_TRUE(driver::dump()["indicator"]["shown"].toBool());
    EXPECT_FALSE(app->hud->progressShown());
    other.hideProgress();
    EXPECT_TRUE(driver::isIdle());
}

TEST(HudScreen, ToastsLetTouchesThroughAndExpireAfterTheirDuration) {
    using Clock = std::chrono::steady_clock;
    auto app = sample::launchSample();
    // A button where the toasts stand, near the bottom of the window.
    auto below = platform::Button::create(app.get(), "btn");
    below->setText("Sotto");
    app->home->rootPanel()->addView(below, 0, 520, 375, 30);
    // The toasts on screen at each frame painted, and how long after the
    // moment just before they were shown: the order and the times they went
    // in, however long the tap below takes to settle.
    struct Seen {
        double ms;
        std::vector<std::string> toasts;
    };
    std::vector<Seen> seen;
    const auto shown = Clock::now();
    const int watch = driver::watchFrames([&] {
        seen.push_back({std::chrono::duration<double, std::milli>(Clock::now() - shown).count(), onScreen()});
    });
    app->hud->toast("Connessione non presente");
    app->hud->toast("Nessun evento trovato", true);
    const std::vector<std::string> both = {"Connessione non presente", "Nessun evento trovato"};
    EXPECT_EQ(onScreen(), both);

    // The tap comes at once, with both toasts over the button.
    ASSERT_TRUE(driver::tapText("Sotto"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("btn_click").size(), 1u);

    ASSERT_TRUE(platform::Runtime::runUntil([] { return onScreen().empty(); }, 20000));
    ASSERT_TRUE(driver::waitIdle(5000));
    driver::stopWatchingFrames(watch);
    const auto shortGone = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.toasts != both; });
    const auto longGone = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.toasts.empty(); });
    ASSERT_NE(longGone, seen.end());
    EXPECT_EQ(shortGone->toasts, std::vector<std::string>{"Nessun evento trovato"}) << "the short toast goes first";
    // However busy the machine, a toast never goes early. Its timer is one of
    // the loop's coarse timers, which fire up to 5% of their time early,
    // counted from the whole millisecond they were started in.
    const auto earliestMs = [](double durationMs) { return durationMs * 0.95 - 1; };
    EXPECT_GE(shortGone->ms, earliestMs(1500));
    EXPECT_GE(longGone->ms, earliestMs(3000));

    // The record keeps every toast shown, for the inspector.
    Value toasts = driver::dump()["toasts"];
    ASSERT_EQ(toasts.asList().size(), 2u);
    EXPECT_FALSE(toasts.asList().get(0)["long"].toBool());
    EXPECT_TRUE(toasts.asList().get(1)["long"].toBool());
}
