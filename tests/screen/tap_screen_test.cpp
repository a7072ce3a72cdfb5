// Taps as a finger makes them: a press that drifts a few dip within the view
// pressed, across its parts, taps it, also over content that scrolls; a
// table's row takes a tap that drifts into the next row; a release on
// another view taps neither; only the primary button taps, drags or scrolls.

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/dialogs_impl_qt.h"
#include "platform/driver.h"
#include "platform/view.h"
#include "screen/sample_app.h"
#include "screen/window_input.h"

using platform::Value;
namespace driver = platform::driver;
using windowinput::clickAt;
using windowinput::mouseAt;

namespace {

// Two rows of the sample's scroll view (the window's 10, 234, over a content
// 1000 high), each 80 high with two labels stacked, whose taps the sample
// records as "row1_click" and "row2_click". Row 1 stands at the window's 234
// to 314, its labels meeting at 274; row 2 from 314 to 394.
void addRows(sample::SampleApp& app) {
    for (int i = 0; i < 2; ++i) {
        const std::string prefix = "row" + std::to_string(i + 1);
        app.sub(prefix + "_click", 0, [&app, prefix](const platform::Call&) {
            app.events.push_back(prefix + "_click()");
            return Value();
        });
        auto row = platform::Panel::create(&app, prefix);
        app.scroll->panel()->addView(row, 0, 80 * i, 355, 80);
        for (int part = 0; part < 2; ++part) {
            auto label = platform::Label::create();
            label->setText(part == 0 ? "Mercatino di Natale" : "Piazza Garibaldi");
            row->addView(label, 0, 40 * part, 355, 40);
        }
    }
}

}  // namespace

TEST(TapScreen, APressThatDriftsAFewDipTapsTheViewPressedWhereverInItTheReleaseLands) {
    const struct {
        const char* what;
        double x1, y1, x2, y2;
        std::size_t row1, row2;  // the taps on each
    } cases[] = {
        {"within the first label", 180, 250, 180, 256, 1, 0},
        {"from the first label onto the second", 180, 271, 180, 277, 1, 0},
        {"from the second label onto the first, at a slant", 180, 277, 185, 272, 1, 0},
        {"from the first row onto the second", 180, 311, 180, 317, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = sample::launchSample();
        addRows(*app);
        ASSERT_TRUE(driver::waitIdle(5000));
        ASSERT_TRUE(driver::drag(c.x1, c.y1, c.x2, c.y2, 40));
        ASSERT_TRUE(driver::waitIdle(5000));
        EXPECT_EQ(app->eventsNamed("row1_click").size(), c.row1);
        EXPECT_EQ(app->eventsNamed("row2_click").size(), c.row2);
        EXPECT_EQ(app->scroll->offsetY(), 0) << "a press within the slop scrolled";
    }
}

TEST(TapScreen, OnlyThePrimaryButtonTapsDragsOrScrolls) {
    const struct {
        const char* what;
        double x, y;
        const char* event;
    } places[] = {
        {"a panel", 100, 80, "pnl_click"},
        {"a button", 290, 74, "btn_click"},
        {"a table row", 100, 466, "tbl_selectedchanged"},
        {"the bar's menu button", 22, 22, "home_barbuttonclick"},
        {"a row in a scroll view", 180, 250, "row1_click"},
    };
    ulong time = 1000;
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        auto app = sample::launchSample();
        addRows(*app);
        ASSERT_TRUE(driver::waitIdle(5000));
        for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
            clickAt(place.x, place.y, other, time += 1000);
            ASSERT_TRUE(driver::waitIdle(5000));
        }
        EXPECT_TRUE(app->eventsNamed(place.event).empty()) << app->eventsNamed(place.event).front();
        clickAt(place.x, place.y, Qt::LeftButton, time += 1000);
        ASSERT_TRUE(driver::waitIdle(5000));
        EXPECT_EQ(app->eventsNamed(place.event).size(), 1u) << "the left button taps there";
    }

    // A drag with the right button moves nothing; a dialog's button takes no right click.
    auto app = sample::launchSample();
    mouseAt(QEvent::MouseButtonPress, 180, 350, Qt::RightButton, time += 1000);
    for (int y = 340; y >= 250; y -= 10) mouseAt(QEvent::MouseMove, 180, y, Qt::RightButton, time += 16);
    mouseAt(QEvent::MouseButtonRelease, 180, 250, Qt::RightButton, time += 16);
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->scroll->offsetY(), 0);

    auto content = platform::Panel::create();
    content->setLayout(0, 0, 200, 80);
    auto dialog = platform::CustomDialog::create(*app, content);
    dialog->show("Titolo", "OK", "", "", false);
    ASSERT_TRUE(driver::waitIdle(5000));
    const std::vector<platform::OpenDialog> open = platform::openDialogs();
    ASSERT_FALSE(open.empty());
    QWidget* ok = open.back().buttonWidgets.front();
    const QPoint at = ok->mapTo(ok->window(), ok->rect().center());
    clickAt(at.x(), at.y(), Qt::RightButton, time += 1000);
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(app->eventsNamed("dialog_result").empty());
}

TEST(TapScreen, ATableRowTakesATapDriftingIntoTheNextRowAndNothingPastTheSlopOrOffTheTable) {
    // Rows are 44 high. Where the table's first row starts in the window, for
    // each table: the sample's own (three rows that fit), the same holding its
    // rows four times (they scroll), and one of three rows inside the scroll
    // view (the view around it scrolls).
    const struct {
        const char* what;
        std::function<double(sample::SampleApp&)> prepare;
    } tables[] = {
        {"a table whose rows fit", [](sample::SampleApp&) { return 444.0; }},
        {"a table whose rows scroll",
         [](sample::SampleApp& app) {
             std::vector<platform::TableRow> rows;
             for (int i = 0; i < 4; ++i)
                 for (const platform::TableRow& row : app.table->rows()) rows.push_back(row);
             app.table->setRows(rows);
             app.table->reloadAll();
             return 444.0;
         }},
        {"a table inside a view that scrolls",
         [](sample::SampleApp& app) {
             auto inner = platform::TableView::create(&app, "tbl");
             inner->setRows(app.table->rows());
             inner->reloadAll();
             app.scroll->panel()->addView(inner, 0, 0, 355, 132);
             return 234.0;
         }},
    };
    const struct {
        const char* what;
        double from, to;  // in the window, down from the first row's top
        const char* picked;  // the event, or none
    } drags[] = {
        {"pressed near the first row's foot, let go 6 dip into the second", 40, 46, "tbl_selectedchanged(0, 0)"},
        {"pressed near the second row's head, let go 6 dip into the first", 47, 41, "tbl_selectedchanged(0, 1)"},
        {"let go past the slop", 30, 44, nullptr},
        {"let go off the table", 3, -3, nullptr},
    };
    for (const auto& table : tables) {
        for (const auto& drag : drags) {
            SCOPED_TRACE(std::string(table.what) + ", " + drag.what);
            auto app = sample::launchSample();
            const double top = table.prepare(*app);
            ASSERT_TRUE(driver::waitIdle(5000));
            ASSERT_TRUE(driver::drag(100, top + drag.from, 100, top + drag.to, 40));
            ASSERT_TRUE(driver::waitIdle(5000));
            const std::vector<std::string> picked = app->eventsNamed("tbl_selectedchanged");
            EXPECT_EQ(picked, drag.picked ? std::vector<std::string>{drag.picked} : std::vector<std::string>{});
        }
    }
}
