// The progress indicator takes every touch while shown; toasts let touches
// through and go by themselves after 1.5 s (short) or 3 s (long).

#include <gtest/gtest.h>

#include <chrono>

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
    auto app = sample::launchSample();
    // A button where the toasts stand, near the bottom of the window.
    auto below = platform::Button::create(app.get(), "btn");
    below->setText("Sotto");
    app->home->rootPanel()->addView(below, 0, 520, 375, 30);
    const auto shown = std::chrono::steady_clock::now();
    app->hud->toast("Connessione non presente");
    app->hud->toast("Nessun evento trovato", true);
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"Connessione non presente", "Nessun evento trovato"}));

    ASSERT_TRUE(driver::tapText("Sotto"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("btn_click").size(), 1u);

    // However busy the machine, a toast never goes early (the loop's timers
    // may fire up to 5% before their time); the waits' bounds allow for a slow machine.
    const auto shownFor = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown).count();
    };
    ASSERT_TRUE(platform::Runtime::runUntil([] { return onScreen().size() < 2; }, 20000));
    EXPECT_EQ(onScreen(), std::vector<std::string>{"Nessun evento trovato"}) << "the short toast goes first";
    EXPECT_GE(shownFor(), 1425);
    ASSERT_TRUE(platform::Runtime::runUntil([] { return onScreen().empty(); }, 20000));
    EXPECT_GE(shownFor(), 2850);

    // The record keeps every toast shown, for the inspector.
    Value toasts = driver::dump()["toasts"];
    ASSERT_EQ(toasts.asList().size(), 2u);
    EXPECT_FALSE(toasts.asList().get(0)["long"].toBool());
    EXPECT_TRUE(toasts.asList().get(1)["long"].toBool());
}
