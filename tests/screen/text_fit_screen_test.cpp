// Text that does not fit, as the screen shows it: a label draws only whole
// lines and ends the last with "…", a button or a table row too wide ends
// with "…", and a title too wide to be centred moves into the bar's free
// space before it is shortened. The views keep their whole texts.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "platform/driver.h"
#include "platform/page.h"
#include "platform/richtext.h"
#include "screen/sample_app.h"
#include "screen/shot_ink.h"

using platform::Value;
namespace driver = platform::driver;

namespace {

// The dump's entry of the visible view of `type` whose text is `text`.
std::optional<Value> viewEntry(const std::string& type, const std::string& text) {
    const Value screen = driver::dump();
    for (const Value& view : screen["views"].asList().items())
        if (view["type"].toText() == type && view["text"].toText() == text) return view;
    return std::nullopt;
}

// The height of `lines` lines of the label's font, as a label sized to fit them is.
double linesHeight(sample::SampleApp& app, int lines) {
    auto probe = platform::Label::create();
    app.home->rootPanel()->addView(probe, 0, 0, 300, 10);
    probe->setMultiline(true);
    std::string text = "Riga";
    for (int i = 1; i < lines; ++i) text += "\nRiga";
    probe->setText(text);
    probe->sizeToFit();
    const double height = probe->height();
    probe->removeFromParent();
    return height;
}

// Where the title bar's ink lies: the title's (black) and the bar buttons' (blue) columns.
struct BarInk {
    int titleLeft = -1;
    int titleRight = -1;
    std::vector<int> buttonColumns;
};

BarInk barInk() {
    BarInk ink;
    const QImage shot = shotink::windowShot();
    if (shot.isNull()) return ink;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < 43; ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() - c.red() > 80) {
                ink.buttonColumns.push_back(x);
                break;
            }
            if (std::max({c.red(), c.green(), c.blue()}) < 160 && c.blue() - c.red() < 40) {
                if (ink.titleLeft < 0) ink.titleLeft = x;
                ink.titleRight = x;
                break;
            }
        }
    return ink;
}

}  // namespace

TEST(TextFitScreen, ALabelWithMoreLinesThanItsHeightHoldsDrawsTheWholeLinesThatFitAndNoInkBelowThem) {
    auto app = sample::launchSample();
    app->home->rootPanel()->removeAllViews();  // a clear page, so that all its ink is the label's
    const double line = linesHeight(*app, 1);
    const double twoLines = linesHeight(*app, 2);
    // Two and a half lines high: two whole lines, centred, leave a band of a quarter line under them.
    const double height = twoLines + line / 2;
    const double top = 100;
    auto label = platform::Label::create();
    app->home->rootPanel()->addView(label, 10, top, 300, height);
    label->setMultiline(true);
    label->setText("Prima riga\nSeconda riga\nTerza riga");
    ASSERT_TRUE(driver::waitIdle(5000));

    const auto entry = viewEntry("label", "Prima riga\nSeconda riga\nTerza riga");
    ASSERT_TRUE(entry) << "the view keeps its whole text";
    EXPECT_TRUE((*entry)["cut"].toBool());
    const int windowTop = 44;  // the page starts under the title bar
    const double lastLineBottom = top + (height + twoLines) / 2;
    const QRect below(10, static_cast<int>(windowTop + lastLineBottom + 1), 300,
                      static_cast<int>(top + height - lastLineBottom - 1));
    EXPECT_GT(below.height(), 3);
    EXPECT_EQ(shotink::inkIn(below), 0) << "part of a third line is drawn";
    EXPECT_GT(shotink::inkIn(QRect(10, static_cast<int>(windowTop + top), 300, static_cast<int>(twoLines))), 100)
        << "the two whole lines are drawn";

    // Given the room of its three lines, it is drawn whole.
    label->setHeight(linesHeight(*app, 3));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_FALSE((*viewEntry("label", "Prima riga\nSeconda riga\nTerza riga"))["cut"].toBool());
}

TEST(TextFitScreen, OnlyViewsWhoseTextIsNotDrawnWholeAreMarkedCut) {
    auto app = sample::launchSample();
    platform::PanelPtr root = app->home->rootPanel();
    const std::string longText = "Via del Lungo Canale della Bonifica Bergamasca Occidentale";

    auto single = platform::Label::create();
    root->addView(single, 10, 100, 150, 30);
    single->setText(longText);

    auto fitted = platform::Label::create();
    root->addView(fitted, 10, 140, 150, 10);
    fitted->setMultiline(true);
    platform::RichTextBuilder rich;
    rich.initialize();
    rich.openFont(platform::Font::bold(20));
    rich.append("Titolo\n");
    rich.popAll();
    rich.openFont(platform::Font::materialIcons(20));
    rich.append("\uE0B0");
    rich.popAll();
    rich.append(" " + longText);
    fitted->setRichText(rich.result());
    fitted->sizeToFit();

    auto wide = platform::Button::create();
    root->addView(wide, 170, 100, 150, 40);
    wide->setText(longText);
    wide->setBorder(3, 0xFF000000, 5);

    std::vector<platform::TableRow> rows;
    for (const std::string& text : {std::string("Via Roma"), longText}) {
        platform::RichTextBuilder builder;
        builder.append(text);
        rows.push_back({builder.result(), Value(text)});
    }
    app->table->setRows(rows);
    app->table->reloadAll();
    ASSERT_TRUE(driver::waitIdle(5000));

    const struct {
        const char* type;
        std::string text;
        bool cut;
    } cases[] = {
        {"label", longText, true},                                   // one line, too wide
        {"label", "Titolo\n\uE0B0 " + longText, false},              // sized to fit its wrapped lines
        {"label", "Etichetta", false},                               // fits as it is
        {"button", longText, true},                                  // too wide inside its border
        {"button", "Premi", false},
    };
    for (const auto& c : cases) {
        const auto entry = viewEntry(c.type, c.text);
        ASSERT_TRUE(entry) << c.type << " " << c.text;
        EXPECT_EQ((*entry)["cut"].toBool(), c.cut) << c.type << " " << c.text;
    }
    const platform::List list = driver::dump()["list"].asList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list.get(0)["cut"].toBool());
    EXPECT_EQ(list.get(1)["text"].toText(), longText);
    EXPECT_TRUE(list.get(1)["cut"].toBool());
}

TEST(TextFitScreen, ATitleIsCentredWhenItFitsElseInTheFreeSpaceBetweenTheButtonsAndShortenedOnlyBeyondIt) {
    auto app = sample::launchSample();
    const std::string seventy(70, 'a');
    // Where the title's middle stands: on the bar's, well away from it, or either.
    enum class Middle { Centred, Moved, Any };
    const struct {
        std::string title;
        std::vector<std::string> right;
        std::string shown;  // empty: shortened with "…"
        Middle middle;
        int gap;  // at least this many columns without ink between the back button and the title
    } cases[] = {
        {"Raccolta rifiuti", {"Cambia via"}, "Raccolta rifiuti", Middle::Centred, 2},
        {"Banca di Credito Cooperativo", {}, "Banca di Credito Cooperativo", Middle::Moved, 2},
        // A moved title with room to spare does not run into the back button.
        {"Farmacia Centrale - Orvenzo", {}, "Farmacia Centrale - Orvenzo", Middle::Moved, 10},
        {"Fontanelle pubbliche", {}, "Fontanelle pubbliche", Middle::Any, 10},
        {seventy, {"Sito WEB"}, "", Middle::Any, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto page = platform::Page::create(app.get(), "second");
        page->setTitle(c.title);
        std::vector<platform::BarButton> buttons;
        for (const std::string& text : c.right) buttons.push_back(platform::BarButton::textButton(text, text));
        page->setTopRightButtons(buttons);
        app->navigation->showPage(page);
        ASSERT_TRUE(driver::waitIdle(5000));

        const Value screen = driver::dump();
        EXPECT_EQ(screen["title"].toText(), c.title);
        const std::string shown = screen["titleShown"].toText();
        if (c.shown.empty()) {
            ASSERT_GE(shown.size(), 4u);
            EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
            EXPECT_EQ(c.title.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
        } else {
            EXPECT_EQ(shown, c.shown);
        }

        // The title's ink lies in the free space: clear of the buttons' ink and of the bar's edges.
        const BarInk ink = barInk();
        ASSERT_GE(ink.titleLeft, 0);
        ASSERT_FALSE(ink.buttonColumns.empty()) << "the back button";
        int leftButtons = -1;
        int rightButtons = 375;
        for (int x : ink.buttonColumns) {
            EXPECT_TRUE(x < ink.titleLeft || x > ink.titleRight) << "a button drawn under the title at " << x;
            if (x < ink.titleLeft) leftButtons = std::max(leftButtons, x);
            if (x > ink.titleRight) rightButtons = std::min(rightButtons, x);
        }
        EXPECT_GT(ink.titleLeft, leftButtons + c.gap);
        EXPECT_LT(ink.titleRight, rightButtons - 2);
        const double middle = (ink.titleLeft + ink.titleRight + 1) / 2.0;
        if (c.middle == Middle::Centred) {
            EXPECT_NEAR(middle, 187.5, 2);
        } else if (c.middle == Middle::Moved) {
            EXPECT_GT(std::abs(middle - 187.5), 10);
        }
        ASSERT_TRUE(driver::back());
        ASSERT_TRUE(driver::waitIdle(5000));
    }
}
