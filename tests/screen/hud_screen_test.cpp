// The progress indicator takes every touch while shown; toasts let touches
// through and go by themselves after 1.5 s (short) or 3 s (long).

#include <gtest/gtest.h>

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
    app->hud->toast("Connessione non presente");
    app->hud->toast("Nessun evento trovato", true);
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"Connessione non presente", "Nessun evento trovato"}));

    ASSERT_TRUE(driver::tapText("Sotto"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("btn_click").size(), 1u);

    platform::Runtime::processEvents(1700);
    EXPECT_EQ(onScreen(), std::vector<std::string>{"Nessun evento trovato"});
    platform::Runtime::processEvents(1500);
    EXPECT_TRUE(onScreen().empty());

    // The record keeps every toast shown, for the inspector.
    Value toasts = driver::dump()["toasts"];
    ASSERT_EQ(toasts.asList().size(), 2u);
    EXPECT_FALSE(toasts.asList().get(0)["long"].toBool());
    EXPECT_TRUE(toasts.asList().get(1)["long"].toBool());
}
