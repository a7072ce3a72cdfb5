// Views on real widgets: the sample builds one of every kind; taps are real
// mouse events, so a tap on a child without a prefix reaches its panel.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWindow>

#include <optional>
#include <string>
#include <vector>

#include "platform/driver.h"
#include "platform/richtext.h"
#include "platform/runtime.h"
#include "screen/sample_app.h"
#include "screen/shot_ink.h"
#include "screen/window_input.h"

using platform::Value;
namespace driver = platform::driver;

namespace {

std::vector<std::string> viewTypes(const Value& screen) {
    std::vector<std::string> types;
    for (const Value& view : screen["views"].asList().items()) types.push_back(view["type"].toText());
    return types;
}

}  // namespace

TEST(ViewsScreen, TheSampleShowsEveryKindOfViewUnderItsTitleAndBarButtons) {
    auto app = sample::launchSample();
    Value screen = driver::dump();
    EXPECT_EQ(screen["title"].toText(), "Sample");
    EXPECT_FALSE(screen["back"].toBool());
    EXPECT_FALSE(screen["drawerOpen"].toBool());
    EXPECT_EQ(viewTypes(screen), (std::vector<std::string>{"panel", "label", "button", "image", "scroll", "label",
                                                           "textfield", "table"}));
    Value label = screen["views"].asList().get(1);
    EXPECT_EQ(label["text"].toText(), "Etichetta");
    EXPECT_EQ(label["left"].toNumber(), 10);  // relative to its panel
    EXPECT_EQ(screen["leftButtons"].asList().get(0)["tag"].toText(), "left");
    EXPECT_EQ(screen["rightButtons"].asList().get(0)["text"].toText(), "Salva");
    EXPECT_EQ(screen["rightButtons"].asList().get(1)["tag"].toText(), "FIND");
    // The table is the only list in sight.
    ASSERT_EQ(screen["list"].asList().size(), 3u);
    EXPECT_EQ(screen["list"].asList().get(2)["text"].toText(), "Piazza Garibaldi");
    EXPECT_EQ(screen["list"].asList().get(2)["value"].toText(), "Piazza Garibaldi");
    EXPECT_EQ(app->image->bitmap().width(), 40);
    // The page reported its size when it was shown: the window less the navigation bar.
    EXPECT_EQ(app->eventsNamed("home_resize"), std::vector<std::string>{"home_resize(375, 623)"});
}

TEST(ViewsScreen, TapsReachThePanelThroughChildrenWithoutPrefixAndRaiseClickOnALaterTurn) {
    auto app = sample::launchSample();
    ASSERT_TRUE(driver::tapText("Etichetta"));
    EXPECT_TRUE(app->eventsNamed("pnl_click").empty());  // queued, not yet delivered
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("pnl_click"), std::vector<std::string>{"pnl_click()"});

    ASSERT_TRUE(driver::tapText("Premi"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("btn_click"), std::vector<std::string>{"btn_click()"});
    EXPECT_EQ(app->eventsNamed("pnl_click").size(), 1u);  // the button keeps its tap
}

TEST(ViewsScreen, TableRowTapsReportSectionAndRowAtOnce) {
    auto app = sample::launchSample();
    ASSERT_TRUE(driver::tapRow(1));
    EXPECT_EQ(app->eventsNamed("tbl_selectedchanged"), std::vector<std::string>{"tbl_selectedchanged(0, 1)"});
    EXPECT_FALSE(driver::tapRow(3));
    EXPECT_EQ(driver::lastError(), "no row 3");
}

TEST(ViewsScreen, OnlyTheUsersEditsRaiseTextChangedWithOldAndNewText) {
    auto app = sample::launchSample();
    app->field->setText("codice");  // set by code: no event
    ASSERT_TRUE(driver::clearText());
    ASSERT_TRUE(driver::typeText("Ro"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("fld_textchanged"),
              (std::vector<std::string>{"fld_textchanged(codice, )", "fld_textchanged(, R)", "fld_textchanged(R, Ro)"}));
    EXPECT_EQ(app->field->text(), "Ro");
    EXPECT_TRUE(app->field->hasFocus());
    app->field->clearFocus();
    EXPECT_FALSE(app->field->hasFocus());
}

TEST(ViewsScreen, ScrollOffsetsRaiseScrollChangedAndAViewOutOfSightIsScrolledToBeforeItsTap) {
    auto app = sample::launchSample();
    app->scroll->setOffset(0, 120);
    EXPECT_EQ(app->eventsNamed("scr_scrollchanged"), std::vector<std::string>{"scr_scrollchanged(0, 120)"});
    // Offsets set by code are kept as given, also past the content.
    app->scroll->setOffset(0, 5000);
    EXPECT_EQ(app->scroll->offsetY(), 5000);
    app->scroll->setOffset(0, 0);
    // "In fondo" lies at 900 in a 1000 high content shown 150 high: the tap scrolls first.
    ASSERT_TRUE(driver::tapText("In fondo"));
    EXPECT_GT(app->scroll->offsetY(), 750);
    EXPECT_LE(app->scroll->offsetY(), 850);
}

TEST(ViewsScreen, AViewFarDownAScrollViewIsListedBeforeAndDrawnOnceScrolledTo) {
    auto app = sample::launchSample();
    const platform::ViewPtr far = app->scroll->panel()->children().front();
    const Value screen = driver::dump();
    bool listed = false;
    for (const Value& view : screen["views"].asList().items()) listed |= view["text"].toText() == "In fondo";
    EXPECT_TRUE(listed);
    EXPECT_TRUE(far->visible());

    // The scroll view stands at 10, 190 under the 44 high bar: "In fondo" then shows 50 below its top.
    const QRect scrollArea(10, 234, 355, 150);
    app->scroll->setOffset(0, 850);
    ASSERT_TRUE(driver::waitIdle(5000));
    const int withText = shotink::inkIn(scrollArea);
    far->setVisible(false);
    ASSERT_TRUE(driver::waitIdle(5000));
    const int withoutText = shotink::inkIn(scrollArea);
    EXPECT_GT(withText, withoutText + 50) << "the label scrolled to is not drawn";
}

TEST(ViewsScreen, AViewTallerThanThousandsOfScreensIsDrawnOnceScrolledInto) {
    auto app = sample::launchSample();
    // A label's text stands in the middle of its height: here 4,000,000 dip down.
    auto tall = platform::Label::create();
    tall->setText("A metà strada");
    app->scroll->setContentSize(355, 6000000);
    app->scroll->panel()->addView(tall, 10, 3000000, 300, 2000000);
    const QRect scrollArea(10, 234, 355, 150);
    ASSERT_TRUE(driver::waitIdle(5000));
    const int before = shotink::inkIn(scrollArea);
    app->scroll->setOffset(0, 4000000 - 75);
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_GT(shotink::inkIn(scrollArea), before + 50) << "the tall label's text is not drawn";
}

TEST(ViewsScreen, AFieldHoldingTheFocusKeepsItWhenScrolledFarAway) {
    auto app = sample::launchSample();
    auto inner = platform::TextField::create(app.get(), "inner");
    inner->setTag("inner");
    app->scroll->panel()->addView(inner, 10, 10, 200, 30);
    ASSERT_TRUE(driver::tapTag("inner"));
    app->scroll->setOffset(0, 850);
    ASSERT_TRUE(driver::waitIdle(5000));
    ASSERT_TRUE(driver::typeText("Ro"));
    EXPECT_EQ(inner->text(), "Ro");
    EXPECT_EQ(app->field->text(), "");
}

TEST(ViewsScreen, AnimatedLayoutsAndColoursEndExactlyWhereAsked) {
    auto app = sample::launchSample();
    app->panel->setLayoutAnimated(200, 20, 30, 300, 90);
    app->button->setColorAnimated(200, 0xFF253F8E);
    EXPECT_FALSE(driver::isIdle());  // two animations running
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->panel->left(), 20);
    EXPECT_EQ(app->panel->height(), 90);
    EXPECT_EQ(app->button->color(), 0xFF253F8Eu);
}

TEST(ViewsScreen, RemovedViewsLeaveTheTreeAndKeepTheirSettings) {
    auto app = sample::launchSample();
    app->home->rootPanel()->removeAllViews();
    EXPECT_TRUE(app->home->rootPanel()->children().empty());
    EXPECT_EQ(app->label->parent(), app->panel);  // the removed panel keeps its own children
    EXPECT_EQ(app->panel->parent(), nullptr);
    EXPECT_EQ(app->label->text(), "Etichetta");
    EXPECT_TRUE(driver::dump()["views"].asList().items().empty());
    app->home->rootPanel()->addView(app->panel, 0, 0, 100, 50);
    ASSERT_TRUE(driver::tapText("Etichetta"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("pnl_click").size(), 1u);
}

TEST(ViewsScreen, ALabelSizedToFitGrowsWithItsWrappedText) {
    auto app = sample::launchSample();
    auto label = platform::Label::create();
    app->home->rootPanel()->addView(label, 10, 10, 120, 10);
    label->setMultiline(true);
    label->setText("Uno");
    label->sizeToFit();
    double oneLine = label->height();
    EXPECT_GT(oneLine, 10);
    EXPECT_EQ(label->width(), 120);
    label->setText("Uno due tre quattro cinque sei sette otto nove dieci");
    label->sizeToFit();
    EXPECT_GT(label->height(), 2.5 * oneLine);
    // The same words in a larger font need more lines.
    double small = label->height();
    label->setFont(platform::Font::system(24));
    label->sizeToFit();
    EXPECT_GT(label->height(), small);

    // A label without a width takes the text's own size: one line per line feed.
    auto loose = platform::Label::create();
    loose->setText("Riga uno\nRiga due");
    loose->sizeToFit();
    EXPECT_GT(loose->width(), 40);
    EXPECT_GT(loose->height(), 1.5 * oneLine);
}

TEST(ViewsScreen, RichTextScopesDecideTheMeasuredSizeAndOutOfScopeTextTakesTheLabelsFont) {
    auto app = sample::launchSample();
    auto measure = [&](const platform::RichText& text, platform::Font labelFont) {
        auto label = platform::Label::create();
        app->home->rootPanel()->addView(label, 0, 0, 300, 10);
        label->setFont(labelFont);
        label->setRichText(text);
        label->sizeToFit();
        return label->height();
    };
    platform::RichTextBuilder builder;
    builder.openFont(platform::Font::bold(40));
    builder.append("Grande");
    builder.popAll();
    double large = measure(builder.result(), platform::Font::system(10));

    builder.initialize();
    builder.append("Grande");  // no scope: the label's font
    double labelsOwn = measure(builder.result(), platform::Font::system(10));
    EXPECT_GT(large, 2.5 * labelsOwn);
    EXPECT_GT(measure(builder.result(), platform::Font::system(40)), 2.5 * labelsOwn);

    // Icon glyphs of both fonts are measured in their own fonts.
    builder.initialize();
    builder.openFont(platform::Font::fontAwesome(30));
    builder.append(std::string("\xEF\x80\x95"));  // U+F015
    builder.pop();
    builder.openFont(platform::Font::materialIcons(30));
    builder.append(std::string("\xEE\xA1\xB8"));  // U+E878
    builder.popAll();
    EXPECT_GE(measure(builder.result(), platform::Font::system(10)), 28);
}

TEST(ViewsScreen, ALabelWideEnoughForItsTextIsAsHighAsTheTextsOwnSize) {
    auto app = sample::launchSample();
    using platform::Font;
    struct Run {
        std::string text;
        std::optional<Font> font;
        std::optional<std::uint32_t> colour;
    };
    struct Case {
        std::string name;
        std::vector<Run> runs;
    };
    const std::vector<Case> cases = {
        {"plain", {{"Farmacia Centrale", {}, {}}}},
        {"news row",
         {{"Avviso n. 12: lavori in via Roma\n", Font::bold(16), {}}, {"12/03/2024 - Ufficio tecnico", {}, 0xFF808080}}},
        {"leading and trailing line feeds", {{"\nTitolo\n", Font::bold(20), {}}}},
        {"empty paragraph in a large font", {{"Uno", {}, {}}, {"\n\n", Font::system(30), {}}, {"Due", {}, {}}}},
        {"sizes mixed on one line", {{"piccolo ", Font::system(10), {}}, {"grande", Font::bold(28), {}}}},
        {"one font in two scopes", {{"Via ", Font::bold(14.6), {}}, {"Roma", Font::bold(15.2), 0xFF808080}}},
        {"accents and punctuation", {{"L\u2019ufficio \u2013 \u201Cperch\u00E9\u201D 5 \u20AC\u2026", {}, {}}}},
        {"tab", {{"Orari:\t9-13", {}, {}}}},
        {"greek and cyrillic", {{"\u03A9\u03BC\u03AD\u03B3\u03B1 \u041F\u0440\u0438\u0432\u0435\u0442", {}, {}}}},
        {"icon beside text", {{"\uF015", Font::fontAwesome(24), {}}, {" Casa", {}, {}}}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RichText text;
        for (const Run& run : c.runs) text.runs.push_back({run.text, run.font, run.colour, {}});
        auto own = platform::Label::create();
        own->setFont(Font::system(17));
        own->setMultiline(true);
        own->setRichText(text);
        own->sizeToFit();  // no width: the text's own size

        auto placed = platform::Label::create();
        app->home->rootPanel()->addView(placed, 0, 0, own->width() + 20, 10);
        placed->setFont(Font::system(17));
        placed->setMultiline(true);
        placed->setRichText(text);
        placed->sizeToFit();
        EXPECT_EQ(placed->height(), own->height());
    }
}

TEST(ViewsScreen, AViewThatIgnoresTouchesLetsThemThroughToTheViewBelow) {
    auto app = sample::launchSample();
    // A panel over the button, as the search box's base lies over its field and list.
    auto cover = platform::Panel::create(app.get(), "cover");
    app->home->rootPanel()->addView(cover, 200, 0, 175, 70);
    ASSERT_TRUE(driver::tapText("Premi"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_TRUE(app->eventsNamed("btn_click").empty());
    cover->setTouchEnabled(false);
    ASSERT_TRUE(driver::tapText("Premi"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("btn_click").size(), 1u);
}

TEST(ViewsScreen, TheDistanceToTheScreensBottomIsMeasuredFromTheViewsTopEdge) {
    auto app = sample::launchSample();
    // The field stands 350 below the page's top, under the 44 high navigation bar.
    EXPECT_EQ(app->field->distanceToScreenBottom(), 667 - 44 - 350);
    EXPECT_EQ(platform::Label::create()->distanceToScreenBottom(), 0);  // in no window
}

namespace {

// Presses a key as the keyboard would: the window hands it to the view that holds the focus.
void pressKey(const QString& key) {
    QWindow* window = screentest::shownWindow();
    if (!window) return;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
    QCoreApplication::sendEvent(window, &release);
}

}  // namespace

TEST(ViewsScreen, ATextViewWrapsAtItsWidthScrollsWithTheWheelAndTakesTypingOnlyWhenEditable) {
    auto app = sample::launchSample();
    app->home->rootPanel()->removeAllViews();
    auto text = platform::TextView::create();
    text->setTag("testo");
    app->home->rootPanel()->addView(text, 10, 10, 150, 44);
    // The view stands at 10, 54 in the window, under the 44 high navigation bar.
    const QRect firstLine(10, 54, 150, 20);
    const std::string written = "Inizio di un testo lungo" + std::string(30, '\n') + "Fine";
    text->setText(written);
    ASSERT_TRUE(driver::waitIdle(5000));

    const Value shown = driver::dump()["views"].asList().get(0);
    EXPECT_EQ(shown["type"].toText(), "textview");
    EXPECT_EQ(shown["lines"].toInt(), 32);  // the first line wraps once at 150 dip
    EXPECT_TRUE(shown["scrolls"].toBool());
    EXPECT_FALSE(text->editable());

    // A tap and a key leave a read-only text as it is.
    ASSERT_TRUE(driver::tapTag("testo"));
    pressKey("x");
    EXPECT_EQ(text->text(), written);

    // The wheel moves the first line out of sight.
    const int inkAtTop = shotink::inkIn(firstLine);
    EXPECT_GT(inkAtTop, 20);
    screentest::turnWheel(QPoint(50, 70), 1);
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_LT(shotink::inkIn(firstLine), inkAtTop / 4) << "the wheel did not scroll the text";

    text->setEditable(true);
    text->setText("Via Roma");
    ASSERT_TRUE(driver::tapTag("testo"));
    pressKey("x");
    EXPECT_NE(text->text(), "Via Roma");
}
