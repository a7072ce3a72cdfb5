// Taps on a list view loaded from the layout "layclv" into a page of the
// window, by real mouse events through the screen driver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/driver.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/module.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "shell/customlistview.h"

namespace {

using platform::Call;
using platform::Value;

// A main module whose only page holds the content list of "layclv" with five
// text rows; with `handlesClicks` it records every `clv_ItemClick`.
class ListHost : public platform::Module {
public:
    struct Click {
        long long index;
        Value value;
        platform::ObjectPtr sender;
    };

    // The list class is registered before any layout is loaded so that "layclv" can create it. The
    // "clv" global receives the created view, cast to customlistview, which is null if it is
    // another kind. The click sub is added only with handlesClicks, so without it a tap finds no
    // handler at all.
    explicit ListHost(bool handlesClicks) : platform::Module("listhost") {
        civora::customlistview::registerClass();
        global("clv", [this](const platform::ObjectPtr& list) {
            clv = std::dynamic_pointer_cast<civora::customlistview>(list);
        });
        sub("application_start", 1, [this](const Call&) {
            start();
            return Value();
        });
        if (handlesClicks)
            sub("clv_ItemClick", 2, [this](const Call& call) {
                // The click is recorded before the optional throw, so a failing handler still
                // leaves exactly one entry for the test to check.
                clicks.push_back({call.arg(0).toInt(), call.arg(1), call.sender});
                // The error is raised after recording. The failing-handler test expects exactly
                // this message as the only log line, and the item must still fade back.
                if (failClicks) throw platform::Error("Voce non trovata");
                return Value();
            });
    }

    // Filled in by the "clv" global while loadLayout runs, so it is only set after start. Each
    // test asserts it is non-null before using it.
    std::shared_ptr<civora::customlistview> clv;
    std::vector<Click> clicks;
    bool failClicks = false;  // the handler fails before its first wait

private:
    // The page is shown before the layout is loaded into its root panel, so the list takes the
    // page's width (375, checked in the layout test). clv only exists after loadLayout, so the
    // rows can only be added after it. Row i gets the text "Voce i" and the value "valore i".
    void start() {
        navigation = platform::NavigationController::create(this, "nc");
        home = platform::Page::create(this, "Home");
        home->setTitle("Elenco");
        platform::Application().setKeyController(navigation);
        navigation->showPage(home);
        home->rootPanel()->loadLayout("layclv", *this);
        for (int i = 0; i < 5; ++i) clv->addtextitem("Voce " + std::to_string(i), "valore " + std::to_string(i));
    }

    platform::NavigationControllerPtr navigation;
    platform::PagePtr home;
};

std::shared_ptr<ListHost> launchHost(bool handlesClicks) {
    auto host = std::make_shared<ListHost>(handlesClicks);
    // The window is 375 by 667; the width is what the layout test expects for the list and every
    // row.
    platform::launch(host, platform::LaunchOptions{375, 667, true});
    // EXPECT rather than ASSERT, so the host is still returned when the wait times out, and each
    // test then checks clv itself.
    EXPECT_TRUE(platform::driver::waitIdle(10000)) << "the list did not settle after the start";
    return host;
}

// Follows one item panel's colour through a tap: it must reach the pressed
// colour and then come back to the item's own.
void expectFlashAndFade(const civora::customlistview& list, int index) {
    // The panel and its own colour are read before the tap. The ASSERT_NE guarantees the pressed
    // colour differs from the item's colour, so the flash can be seen.
    const auto panel = list.items[index].Panel;
    const std::uint32_t own = list.items[index].Color;
    ASSERT_NE(own, list.pressedcolor);
    // runUntil polls for up to 5000 ms until the panel shows the pressed colour. waitIdle then
    // lets the fade run, after which the panel must be back to its own colour.
    EXPECT_TRUE(platform::Runtime::runUntil([&] { return panel->color() == list.pressedcolor; }, 5000))
        << "the item never showed the pressed colour";
    EXPECT_TRUE(platform::driver::waitIdle(5000));
    EXPECT_EQ(panel->color(), own);
}

TEST(ListTaps, TapReportsIndexAndValueToTheCallbackAndFlashes) {
    auto host = launchHost(true);
    ASSERT_TRUE(host->clv);
    // tapRow(3) taps the fourth row with a real mouse event. lastError explains why the driver
    // could not tap.
    ASSERT_TRUE(platform::driver::tapRow(3)) << platform::driver::lastError();
    expectFlashAndFade(*host->clv, 3);
    ASSERT_EQ(host->clicks.size(), 1u);
    EXPECT_EQ(host->clicks[0].index, 3);
    // Row 3 was added by start's loop with the value "valore 3".
    EXPECT_EQ(host->clicks[0].value, Value("valore 3"));
    // The sender must be the list view itself, compared as a platform::ObjectPtr.
    EXPECT_EQ(host->clicks[0].sender, platform::ObjectPtr(host->clv));
}

TEST(ListTaps, WithoutAHandlerTheItemStillFlashesAndFades) {
    auto host = launchHost(false);
    ASSERT_TRUE(host->clv);
    // The log is cleared after launch, so an empty log shows that a tap with no handler logs
    // nothing.
    platform::clearLog();
    ASSERT_TRUE(platform::driver::tapRow(1)) << platform::driver::lastError();
    expectFlashAndFade(*host->clv, 1);
    EXPECT_TRUE(host->clicks.empty());
    EXPECT_TRUE(platform::logLines().empty());
}

TEST(ListTaps, FailingHandlerLeavesNoItemInThePressedColour) {
    auto host = launchHost(true);
    ASSERT_TRUE(host->clv);
    // Set after launch, so only the tap's handler throws.
    host->failClicks = true;
    platform::clearLog();
    ASSERT_TRUE(platform::driver::tapRow(2)) << platform::driver::lastError();
    expectFlashAndFade(*host->clv, 2);
    EXPECT_EQ(host->clicks.size(), 1u);
    EXPECT_EQ(platform::logLines(), std::vector<std::string>{"Voce non trovata"});
}

TEST(ListTaps, TapAfterAnInsertionBeforeTheItemReportsItsNewIndex) {
    auto host = launchHost(true);
    ASSERT_TRUE(host->clv);
    // An item inserted at index 3 pushes the old row 3 down to index 4. The tap on row 4 must
    // therefore report index 4 with the value "valore 3": the list reports an item's current
    // index, not its index when it was created.
    host->clv->insertattextitem(3, platform::RichText{{platform::RichRun{"Nuova voce", {}, {}, {}}}}, "nuovo",
                                false);
    ASSERT_TRUE(platform::driver::waitIdle(5000));
    ASSERT_TRUE(platform::driver::tapRow(4)) << platform::driver::lastError();
    ASSERT_TRUE(platform::driver::waitIdle(5000));
    ASSERT_EQ(host->clicks.size(), 1u);
    EXPECT_EQ(host->clicks[0].index, 4);
    EXPECT_EQ(host->clicks[0].value, Value("valore 3"));
}

// The layout's settings reach the list, and the list spans the page it was loaded into.
TEST(ListLayout, LoadedListTakesTheLayoutsSettingsAndThePagesWidth) {
    auto host = launchHost(true);
    ASSERT_TRUE(host->clv);
    const auto& list = *host->clv;
    // These values come from the "layclv" layout settings: vertical, a divider of 1, the pressed
    // colour and an animation of 300.
    EXPECT_FALSE(list.horizontal);
    EXPECT_EQ(list.dividersize, 1);
    EXPECT_EQ(list.pressedcolor, 4291288565u);
    EXPECT_EQ(list.animationduration, 300);
    // The list's base spans the whole 375-wide page, and every row panel must match it.
    const double width = list.getbase()->width();
    EXPECT_EQ(width, 375);
    for (int i = 0; i < list.getsize(); ++i) {
        EXPECT_EQ(list.items[i].Panel->width(), width) << i;
        // Worked example: row 2 starts at 1 + 53 × 2 = 107.
        EXPECT_EQ(list.items[i].Offset, 1 + 53 * i) << i;  // rows of 52 after a divider of 1
    }
    // The driver's dump lists the rows the screen shows. There are five, and the last row's text
    // is "Voce 4" from start's loop.
    const auto rows = platform::driver::dump()["list"].asList();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.get(4)["text"].toText(), "Voce 4");
}

}  // namespace
