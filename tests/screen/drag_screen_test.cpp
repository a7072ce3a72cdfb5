// Drags on the runtime's views, as a finger makes them: a press that moves
// past the touch slop is never a tap; the content under it follows the
// pointer, glides when let go with speed and never rests past its end; a web
// page scrolls under a drag instead of selecting its text; the drawer's
// shield keeps its own drag.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/driver.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "platform/webview.h"
#include "screen/sample_app.h"
#include "support/app_harness.h"
#include "support/fixture_file.h"

using platform::Value;
namespace driver = platform::driver;

namespace {

// The sample's scroll view stands at 10, 234 in the window (under the 44 high
// bar), 355 x 150, over a content 1000 high: at most 850 down.
constexpr double scrollX = 180;
constexpr double scrollEnd = 850;

bool dragAndSettle(double x1, double y1, double x2, double y2, int restMs = 0) {
    return driver::drag(x1, y1, x2, y2, restMs) && driver::waitIdle(10000);
}

struct TimedOffset {
    double ms;
    double offset;
};

// The scroll view's offset at every frame until the application is idle.
std::vector<TimedOffset> offsetsUntilIdle(const platform::ScrollView& scroll) {
    std::vector<TimedOffset> seen;
    QElapsedTimer clock;
    clock.start();
    const int watch = driver::watchFrames(
        [&] { seen.push_back({static_cast<double>(clock.nsecsElapsed()) / 1e6, scroll.offsetY()}); });
    EXPECT_TRUE(driver::waitIdle(10000));
    driver::stopWatchingFrames(watch);
    return seen;
}

// The speed of the offset between two moments of a glide, in dip per ms.
double speedBetween(const std::vector<TimedOffset>& seen, double fromMs, double toMs) {
    const TimedOffset* first = nullptr;
    const TimedOffset* last = nullptr;
    for (const TimedOffset& s : seen) {
        if (s.ms < fromMs || s.ms > toMs) continue;
        if (!first) first = &s;
        last = &s;
    }
    if (!first || last->ms <= first->ms) return -1;
    return (last->offset - first->offset) / (last->ms - first->ms);
}

// A main module whose page is one web view under the title bar, 375 x 600;
// every address the page would go to is recorded and cancelled.
class WebPageApp : public platform::Module {
public:
    WebPageApp() : Module("main") {
        sub("application_start", 1, [this](const platform::Call& call) {
            auto navigation = call.arg(0).as<platform::NavigationController>();
            page = platform::Page::create(this, "page");
            web = platform::WebView::create(this, "web");
            web->setTag("web");
            page->rootPanel()->addView(web, 0, 0, 375, 600);
            navigation->showPage(page);
            return Value();
        });
        sub("web_overrideurl", 1, [this](const platform::Call& call) {
            overrides.push_back(call.arg(0).toText());
            return Value(true);
        });
    }
    platform::PagePtr page;
    platform::WebViewPtr web;
    std::vector<std::string> overrides;
};

class WebDrag : public ::testing::Test {
protected:
    // Loads the long page afresh and waits until it is drawn. Each load
    // reports under a folder of its own, so a late report of the one before counts for nothing.
    void loadPage() {
        ++loads;
        app->web->loadHtml(testsupport::filledIn(testsupport::fixtureFile("drag", "long_page.html"),
                                                 {{"{{server}}", server.url(reports())}}));
        ASSERT_TRUE(platform::Runtime::runUntil([&] { return !server.requestsFor(reports() + "/ready.png").empty(); },
                                                15000));
        ASSERT_TRUE(harness.waitIdle());
    }
    std::string reports() const { return "/load" + std::to_string(loads); }
    // How far down the page has said it is scrolled (its reports may arrive in
    // any order; here it only goes down); -1 before it said anything.
    int scrolledTo() const {
        int furthest = -1;
        for (const auto& said : server.requestsFor(reports() + "/scrolled"))
            furthest = std::max(furthest, std::stoi(said.target.substr(said.target.find('=') + 1)));
        return furthest;
    }
    std::vector<testsupport::TestServer::Request> selections() const {
        return server.requestsFor(reports() + "/selected");
    }

    testsupport::TestServer server;
    std::shared_ptr<WebPageApp> app = std::make_shared<WebPageApp>();
    testsupport::AppHarness harness{server, app};
    int loads = 0;
};

}  // namespace

TEST_F(WebDrag, ADragScrollsThePageWithThePointerWithoutSelectingTextOrFollowingALink) {
    loadPage();
    // On the text (the page stands under the 44 high bar), up by 100 and let go still.
    ASSERT_TRUE(harness.drag(180, 194, 180, 94, 300));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return scrolledTo() == 100; }, 10000))
        << "the page is at " << scrolledTo();
    EXPECT_TRUE(selections().empty()) << selections().front().target;

    // From the link (150 high, 250 down the page): no tap on it.
    loadPage();
    ASSERT_TRUE(harness.drag(180, 44 + 300, 180, 44 + 150));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return scrolledTo() > 150; }, 10000))
        << "the page is at " << scrolledTo();
    EXPECT_TRUE(app->overrides.empty());

    // A tap on it still follows it.
    loadPage();
    ASSERT_TRUE(harness.drag(180, 44 + 300, 180, 44 + 304));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return !app->overrides.empty(); }, 10000));
    EXPECT_EQ(app->overrides, std::vector<std::string>{"https://www.example.org/notizia"});
    EXPECT_EQ(scrolledTo(), -1);
}

TEST(DragScreen, APressThatMovesPastTheSlopTapsNothingAndOneWithinItStillTaps) {
    const struct {
        const char* what;
        double x1, y1, x2, y2;
        const char* event;
        std::size_t taps;
    } cases[] = {
        {"panel, 20 dip", 100, 80, 100, 100, "pnl_click", 0},
        {"panel, 12 dip sideways", 100, 80, 112, 80, "pnl_click", 0},
        {"panel, 6 dip", 100, 80, 100, 86, "pnl_click", 1},
        {"button, 20 dip", 300, 70, 300, 90, "btn_click", 0},
        {"button, 5 dip", 300, 70, 305, 70, "btn_click", 1},
        {"table row, 20 dip", 100, 466, 100, 486, "tbl_selectedchanged", 0},
        {"table row, 4 dip", 100, 466, 100, 470, "tbl_selectedchanged", 1},
    };
    for (const auto& c : cases) {
        auto app = sample::launchSample();
        ASSERT_TRUE(dragAndSettle(c.x1, c.y1, c.x2, c.y2)) << c.what;
        EXPECT_EQ(app->eventsNamed(c.event).size(), c.taps) << c.what;
    }
}

TEST(DragScreen, ADragOutsideADialogKeepsItOpenWhereATapThereClosesIt) {
    auto app = sample::launchSample();
    auto content = platform::Panel::create();
    content->setLayout(0, 0, 200, 80);
    auto dialog = platform::CustomDialog::create(*app, content);
    dialog->show("Titolo", "OK", "", "", true);
    ASSERT_TRUE(driver::waitIdle(5000));
    ASSERT_TRUE(dragAndSettle(20, 20, 20, 80));
    EXPECT_TRUE(dialog->isShown());
    ASSERT_TRUE(driver::tapOutsideDialog());
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_FALSE(dialog->isShown());
}

TEST(DragScreen, TheContentFollowsThePointerWithinItsEnds) {
    auto app = sample::launchSample();
    // Let go still: the offset is the distance dragged, the pressed point under the pointer.
    ASSERT_TRUE(dragAndSettle(scrollX, 350, scrollX, 250, 300));
    EXPECT_EQ(app->scroll->offsetY(), 100);
    ASSERT_TRUE(dragAndSettle(scrollX, 250, scrollX, 290, 300));
    EXPECT_EQ(app->scroll->offsetY(), 60);
    // Past the start: the content stops at its start.
    ASSERT_TRUE(dragAndSettle(scrollX, 240, scrollX, 380, 300));
    EXPECT_EQ(app->scroll->offsetY(), 0);
    EXPECT_FALSE(app->eventsNamed("scr_scrollchanged").empty());
}

TEST(DragScreen, ATextViewTallerThanItsBoxScrollsUnderADrag) {
    auto app = sample::launchSample();
    auto text = platform::TextView::create();
    std::string lines;
    for (int i = 1; i <= 30; ++i) lines += "Riga " + std::to_string(i) + "\n";
    text->setText(lines);
    app->home->rootPanel()->addView(text, 10, 560, 355, 60);
    ASSERT_TRUE(driver::waitIdle(5000));
    // The text view stands at 604 in the window: up by 40, let go still.
    ASSERT_TRUE(dragAndSettle(180, 650, 180, 610, 300));
    const auto views = driver::dump()["views"].asList();
    double scrolled = -1;
    for (const Value& view : views.items())
        if (view["type"].toText() == "textview") scrolled = view["scrollY"].toNumber();
    EXPECT_EQ(scrolled, 40);
}

TEST(DragScreen, AContentThatShrinksOrAViewThatGrowsBringsTheOffsetBackWithinTheContentAtOnce) {
    auto app = sample::launchSample();
    app->scroll->setOffset(0, scrollEnd);
    app->scroll->setContentSize(355, 400);
    EXPECT_EQ(app->scroll->offsetY(), 250);
    EXPECT_EQ(app->eventsNamed("scr_scrollchanged").back(), "scr_scrollchanged(0, 250)");
    app->scroll->setContentSize(355, 100);
    EXPECT_EQ(app->scroll->offsetY(), 0);

    app->scroll->setContentSize(355, 1000);
    app->scroll->setOffset(0, scrollEnd);
    app->scroll->setHeight(400);
    EXPECT_EQ(app->scroll->offsetY(), 600);
}

TEST(DragScreen, LetGoWithSpeedTheContentGlidesSlowsToAStopAndNeverPastItsEnd) {
    auto app = sample::launchSample();
    ASSERT_TRUE(driver::drag(scrollX, 350, scrollX, 250));
    const std::vector<TimedOffset> glide = offsetsUntilIdle(*app->scroll);
    const double end = app->scroll->offsetY();
    EXPECT_GT(end, 150) << "the content stopped with the pointer";
    EXPECT_LT(end, scrollEnd);
    ASSERT_GT(glide.size(), 4u) << "the glide took no time";
    const double lasted = glide.back().ms;
    const double early = speedBetween(glide, 0, lasted / 3);
    const double late = speedBetween(glide, 2 * lasted / 3, lasted);
    EXPECT_GT(early, 0.1);
    EXPECT_GT(early, 2 * late) << "the glide did not slow down";

    // Flicks towards the end stop at it.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(dragAndSettle(scrollX, 380, scrollX, 240));
    EXPECT_EQ(app->scroll->offsetY(), scrollEnd);
}

TEST(DragScreen, APressOnGlidingContentStopsItAndIsNoTap) {
    auto app = sample::launchSample();
    auto inner = platform::Panel::create(app.get(), "inner");
    int innerTaps = 0;
    app->sub("inner_click", 0, [&](const platform::Call&) {
        ++innerTaps;
        return Value();
    });
    app->scroll->panel()->addView(inner, 0, 0, 355, 1000);
    ASSERT_TRUE(driver::drag(scrollX, 350, scrollX, 250));
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return app->scroll->offsetY() > 130; }, 5000));
    ASSERT_FALSE(driver::isIdle()) << "the glide ended before the press";
    ASSERT_TRUE(driver::drag(scrollX, 300, scrollX, 300));
    const double stoppedAt = app->scroll->offsetY();
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->scroll->offsetY(), stoppedAt);
    EXPECT_EQ(innerTaps, 0);
    // Still, the next press is a tap.
    ASSERT_TRUE(dragAndSettle(scrollX, 300, scrollX, 300));
    EXPECT_EQ(innerTaps, 1);
}

TEST(DragScreen, TheDrawersShieldKeepsItsOwnDragAndTheMenuTakesNoChoiceFromADrag) {
    auto app = sample::launchSample();
    ASSERT_TRUE(driver::tapTag("left"));
    ASSERT_TRUE(driver::waitIdle(5000));
    ASSERT_TRUE(app->drawer->isOpen());
    // A drag over the menu's first entry chooses nothing.
    ASSERT_TRUE(dragAndSettle(100, 30, 100, 70));
    EXPECT_TRUE(app->eventsNamed("lstmenu_itemclick").empty());
    EXPECT_TRUE(app->drawer->isOpen());
    // The shield over the centre, dragged to the left, closes the drawer; dragged
    // all the way, it leaves the page under it to take taps again.
    ASSERT_TRUE(dragAndSettle(340, 300, 60, 300));
    EXPECT_FALSE(app->drawer->isOpen());
    ASSERT_TRUE(driver::tapText("Premi"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("btn_click").size(), 1u);
}
