// What has just come or gone (a page, the drawer, a dialog) takes no touch
// until it has come to rest, as a phone's transitions do: the second tap of
// a double tap never acts on what the first one opened. A drawer that
// neither comes nor goes holds no touch.

#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "platform/dialogs_impl_qt.h"
#include "platform/driver.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "screen/sample_app.h"
#include "screen/stepped_animations.h"
#include "screen/window_input.h"

using platform::Value;
namespace driver = platform::driver;
using windowinput::clickAt;

namespace {

// The sample's button "Premi" and the bar's left button (the drawer's, or back), in the window.
const QPoint button(290, 74);
const QPoint barLeft(22, 22);

// Records an event of the sample under its name, then does `then`.
void onEvent(sample::SampleApp& app, const std::string& name, int params, std::function<void()> then) {
    app.sub(name, params, [&app, name, then = std::move(then)](const platform::Call&) {
        app.events.push_back(name + "()");
        then();
        return Value();
    });
}

// The middle of the newest dialog's first button, in the window.
QPoint dialogButton() {
    const std::vector<platform::OpenDialog> open = platform::openDialogs();
    if (open.empty() || open.back().buttonWidgets.empty()) return {-1, -1};
    QWidget* widget = open.back().buttonWidgets.front();
    return widget->mapTo(widget->window(), widget->rect().center());
}

}  // namespace

TEST(TouchHoldScreen, ATapSoonAfterOneThatChangedTheScreenTapsNothingAndOneOnceItRestsDoes) {
    const struct {
        const char* what;
        QPoint first;
        // Makes the first tap change the screen; returns where the second tap lands.
        std::function<QPoint(sample::SampleApp&)> prepare;
        std::function<bool(sample::SampleApp&)> changed;
        const char* secondEvent;
    } cases[] = {
        {"a page pushed", button,
         [](sample::SampleApp& app) {
             auto second = platform::Page::create(&app, "second");
             auto cover = platform::Panel::create(&app, "cover");
             second->rootPanel()->addView(cover, 0, 0, 375, 600);
             onEvent(app, "cover_click", 0, [] {});
             onEvent(app, "btn_click", 0, [&app, second] { app.navigation->showPage(second); });
             return button;
         },
         [](sample::SampleApp& app) { return app.navigation->topPage() != app.home; }, "cover_click"},
        {"a page left", barLeft,
         [](sample::SampleApp& app) {
             // The back button of a page over the first, where the first has the drawer's button.
             app.navigation->showPage(platform::Page::create(&app, "second"));
             return barLeft;
         },
         [](sample::SampleApp& app) { return app.navigation->topPage() == app.home; }, "home_barbuttonclick"},
        {"the drawer opened", barLeft,
         // Where the menu's first entry comes.
         [](sample::SampleApp&) { return barLeft; }, [](sample::SampleApp& app) { return app.drawer->isOpen(); },
         "lstmenu_itemclick"},
        {"a dialog shown", button,
         [](sample::SampleApp& app) {
             auto content = platform::Panel::create();
             content->setLayout(0, 0, 200, 80);
             auto dialog = platform::CustomDialog::create(app, content);
             onEvent(app, "btn_click", 0, [dialog] { dialog->show("Titolo", "OK", "", "", false); });
             return QPoint(-1, -1);  // its button, once shown
         },
         [](sample::SampleApp&) { return !platform::openDialogs().empty(); }, "dialog_result"},
    };
    ulong time = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = sample::launchSample();
        QPoint second = c.prepare(*app);
        ASSERT_TRUE(driver::waitIdle(5000));
        {
            stepped::SteppedAnimations frames;
            clickAt(c.first.x(), c.first.y(), Qt::LeftButton, time += 10000);
            ASSERT_TRUE(platform::Runtime::runUntil([&] { return c.changed(*app); }, 5000));
            frames.advance(16);
            if (second.x() < 0) second = dialogButton();
            frames.advance(150 - 16);
            clickAt(second.x(), second.y(), Qt::LeftButton, time += 150);
            frames.advance(400);
            EXPECT_TRUE(app->eventsNamed(c.secondEvent).empty()) << "a tap 150 ms after the change";
            clickAt(second.x(), second.y(), Qt::LeftButton, time += 400);
            frames.advance(400);
        }
        ASSERT_TRUE(driver::waitIdle(5000));
        EXPECT_EQ(app->eventsNamed(c.secondEvent).size(), 1u) << "a tap once the screen rests";
    }
}

TEST(TouchHoldScreen, ADrawerThatNeitherComesNorGoesTakesATapAtOnce) {
    const struct {
        const char* what;
        bool open;  // the drawer at the start
        std::function<void(sample::SampleApp&, ulong&)> act;
        QPoint tap;
        const char* event;
    } cases[] = {
        // The shield over the centre (from the drawer's 280 on), dragged 30 to
        // the left: the centre follows and springs back open. Then the menu's
        // first entry.
        {"a drawer dragged a little that springs back open", true,
         [](sample::SampleApp&, ulong& time) {
             windowinput::mouseAt(QEvent::MouseButtonPress, 330, 300, Qt::LeftButton, time += 10000);
             for (int x = 320; x >= 300; x -= 10)
                 windowinput::mouseAt(QEvent::MouseMove, x, 300, Qt::LeftButton, time += 16);
             windowinput::mouseAt(QEvent::MouseButtonRelease, 300, 300, Qt::LeftButton, time += 16);
         },
         barLeft, "lstmenu_itemclick"},
        {"a drawer already closed closed again", false,
         [](sample::SampleApp& app, ulong&) { app.drawer->closeLeftMenu(); }, button, "btn_click"},
    };
    ulong time = 500000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = sample::launchSample();
        if (c.open) app->drawer->openLeftMenu();
        ASSERT_TRUE(driver::waitIdle(5000));
        ASSERT_EQ(app->drawer->isOpen(), c.open);
        stepped::SteppedAnimations frames;
        c.act(*app, time);
        frames.advance(16);
        EXPECT_EQ(app->drawer->isOpen(), c.open);
        clickAt(c.tap.x(), c.tap.y(), Qt::LeftButton, time += 1000);
        frames.advance(400);
        EXPECT_EQ(app->eventsNamed(c.event).size(), 1u) << "a tap a frame after";
    }
}
