// Drags on the runtime's views, as a finger makes them: a press that moves
// past the touch slop is never a tap; the content under it that moves along
// either of the drag's components follows the pointer, glides when let go
// with speed and never rests past its end, and editable text keeps a drag
// that nothing moves along its larger component (it selects text); a paged
// view always rests on a page; a tap reaches only the view pressed, while
// nothing has come over it; the drawer's shield keeps its own drag.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/driver.h"
#include "platform/page.h"
#include "screen/sample_app.h"
#include "screen/stepped_animations.h"
#include "screen/window_input.h"

using platform::Value;
namespace driver = platform::driver;
using windowinput::mouseAt;
using windowinput::pressKey;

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

}  // namespace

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
    double stoppedAt = -1;
    {
        stepped::SteppedAnimations frames;
        ASSERT_TRUE(driver::drag(scrollX, 350, scrollX, 250));
        frames.advance(160);
        ASSERT_GT(app->scroll->offsetY(), 110) << "the content glides on past the pointer";
        ASSERT_FALSE(driver::isIdle()) << "the glide ended before the press";
        ASSERT_TRUE(driver::drag(scrollX, 300, scrollX, 300));
        stoppedAt = app->scroll->offsetY();
        frames.advance(2000);
        EXPECT_EQ(app->scroll->offsetY(), stoppedAt);
    }
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->scroll->offsetY(), stoppedAt);
    EXPECT_EQ(innerTaps, 0);
    // Still, the next press is a tap.
    ASSERT_TRUE(dragAndSettle(scrollX, 300, scrollX, 300));
    EXPECT_EQ(innerTaps, 1);
}

TEST(DragScreen, APagedViewComesToRestOnAWholePageHoweverThePressOnItEnds) {
    // Four pages of 355 over the sample's scroll view (the window's 10, 234 to 365, 384).
    constexpr double page = 355;
    constexpr double y = 300;
    struct Gesture {
        double x1, y1, x2, y2;
        int restMs;
        int thenMs;  // how long the animations run on after it
    };
    const Gesture flick{300, y, 200, y, 0, 48};  // turns to the next page; settles for 250 ms
    const struct {
        const char* what;
        std::vector<Gesture> gestures;
    } cases[] = {
        {"a tap while it settles", {flick, {250, y, 250, y, 0, 1000}}},
        {"a press that moves within the slop while it settles", {flick, {250, y, 256, y + 2, 0, 1000}}},
        {"a drag across the pages while it settles", {flick, {250, y, 250, y - 60, 300, 1000}}},
        {"a flick while it settles", {flick, {300, y, 200, y, 0, 1000}}},
        {"a slow drag let go midway", {{300, y, 200, y, 300, 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = sample::launchSample();
        auto pages = platform::ScrollView::create(app.get(), "pages", 4 * page, 150);
        pages->setPagingEnabled(true);
        app->home->rootPanel()->addView(pages, 10, 190, page, 150);
        ASSERT_TRUE(driver::waitIdle(5000));
        {
            stepped::SteppedAnimations frames;
            for (const Gesture& g : c.gestures) {
                ASSERT_TRUE(driver::drag(g.x1, g.y1, g.x2, g.y2, g.restMs));
                frames.advance(g.thenMs);
            }
        }
        ASSERT_TRUE(driver::waitIdle(5000));
        const double at = pages->offsetX() / page;
        EXPECT_EQ(at, std::round(at)) << "at rest between two pages, at " << pages->offsetX();
        EXPECT_GE(at, 0);
        EXPECT_LE(at, 3);
    }
}

TEST(DragScreen, ADragAcrossATextFieldOrAnEditableTextViewSelectsTextThatTypingReplaces) {
    auto app = sample::launchSample();
    auto text = platform::TextView::create();
    text->setEditable(true);
    app->home->rootPanel()->addView(text, 10, 560, 355, 60);
    ASSERT_TRUE(driver::waitIdle(5000));
    const struct {
        const char* what;
        std::function<void()> fill;
        std::function<std::string()> read;
        double y;  // the middle of the view in the window
    } cases[] = {
        {"the field (the window's 10, 394, 355 x 40)", [] { ASSERT_TRUE(driver::typeText("via roma")); },
         [&] { return app->field->text(); }, 414},
        {"the text view (the window's 10, 604, 355 x 60, its line on top)", [&] { text->setText("via roma"); },
         [&] { return text->text(); }, 614},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        // From past the end of the text to its start.
        ASSERT_TRUE(dragAndSettle(200, c.y, 11, c.y, 100));
        pressKey("Z");
        EXPECT_EQ(c.read(), "Z") << "the dragged-over text was not selected";
    }
}

TEST(DragScreen, AViewThatCameOverAPressedButtonGetsNoTapAndNeitherDoesTheButton) {
    auto app = sample::launchSample();
    // The button stands at the window's 220, 54, 140 x 40.
    mouseAt(QEvent::MouseButtonPress, 290, 74);
    auto content = platform::Panel::create();
    content->setLayout(0, 0, 200, 80);
    auto dialog = platform::CustomDialog::create(*app, content);
    dialog->show("Titolo", "OK", "", "", true);
    ASSERT_TRUE(driver::waitIdle(5000));
    mouseAt(QEvent::MouseButtonRelease, 290, 74);
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_TRUE(app->eventsNamed("btn_click").empty());
    EXPECT_TRUE(dialog->isShown()) << "the release was taken for a tap outside the dialog";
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

TEST(DragScreen, ASlantedDragMovesWhatScrollsAlongEitherOfItsComponents) {
    auto app = sample::launchSample();
    // 40 sideways and 30 up: the content that scrolls only down follows the 30.
    ASSERT_TRUE(dragAndSettle(scrollX, 350, scrollX + 40, 320, 300));
    EXPECT_EQ(app->scroll->offsetY(), 30);

    // A swipe 200 to the left and 210 down turns a paged view one page.
    auto pages = platform::ScrollView::create(app.get(), "pages", 4 * 355, 150);
    pages->setPagingEnabled(true);
    app->home->rootPanel()->addView(pages, 10, 190, 355, 150);
    ASSERT_TRUE(driver::waitIdle(5000));
    ASSERT_TRUE(dragAndSettle(300, 240, 100, 450));
    EXPECT_EQ(pages->offsetX(), 355);
    pages->removeFromParent();

    // A field in the content keeps a drag along it, slanted too: it selects the text.
    auto field = platform::TextField::create(app.get(), "inner");
    app->scroll->panel()->addView(field, 10, 40, 300, 40);
    app->scroll->setOffset(0, 0);
    field->setText("via roma");
    ASSERT_TRUE(driver::waitIdle(5000));
    // The field stands at the window's 20, 274, 300 x 40: from past the end of the text to its start.
    ASSERT_TRUE(dragAndSettle(200, 300, 22, 285, 100));
    EXPECT_EQ(app->scroll->offsetY(), 0);
    pressKey("Z");
    EXPECT_EQ(field->text(), "Z") << "the dragged-over text was not selected";
}
