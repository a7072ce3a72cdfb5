// Message boxes and the custom dialog: overlays in the window whose buttons
// raise the dialog's event through the delivery table (a waiting sub first);
// a box's text taller than the window scrolls, its buttons in sight.

#include <gtest/gtest.h>

#include <functional>

#include "platform/dialogs.h"
#include "platform/driver.h"
#include "platform/sub.h"
#include "screen/sample_app.h"
#include "window_input.h"

using platform::DialogResponse::Cancel;
using platform::DialogResponse::Negative;
using platform::DialogResponse::Positive;
using platform::Value;
namespace driver = platform::driver;

namespace {

// The dump lists the shown dialogs, and the last entry is taken as the top one. With none shown,
// it returns an empty Value instead of indexing past the list.
Value topDialog() {
    platform::List dialogs = driver::dump()["dialogs"].asList();
    return dialogs.size() ? dialogs.get(dialogs.size() - 1) : Value();
}

// Button captions come back in the order the dump lists them, so a comparison also checks their
// order and that empty buttons were left out.
std::vector<std::string> buttonsOf(const Value& dialog) {
    std::vector<std::string> texts;
    for (const Value& b : dialog["buttons"].asList().items()) texts.push_back(b.toText());
    return texts;
}

// Suspends on the app's next msg_click, then stores its first argument, the tapped caption, in
// got. got is held by reference, so it must outlive the sub's resumption.
platform::Sub waitForClick(sample::SampleApp& app, std::string& got) {
    std::vector<Value> args = co_await app.waitFor("msg_click");
    got = args.at(0).toText();
}

// Same pattern for a custom dialog: it waits on the dialog's result and stores its first argument
// as an int, to compare with the DialogResponse codes.
platform::Sub waitForDialog(platform::CustomDialogPtr dialog, int& result) {
    std::vector<Value> args = co_await dialog->result();
    result = static_cast<int>(args.at(0).toInt());
}

}  // namespace

// msgbox takes no app, so it has no prefix to raise events through. The event count is recorded
// before and compared at the end, which covers both the blocked tap on the page and the OK tap.
TEST(DialogsScreen, ASimpleMessageBoxShowsOkAndRaisesNothing) {
    auto app = sample::launchSample();
    std::size_t before = app->events.size();
    platform::msgbox("Aggiornamento disponibile", "Versione");
    Value dialog = topDialog();
    EXPECT_EQ(dialog["title"].toText(), "Versione");
    EXPECT_EQ(dialog["text"].toText(), "Aggiornamento disponibile");
    EXPECT_EQ(buttonsOf(dialog), std::vector<std::string>{"OK"});
    // It covers the page: a tap on the page's button does not reach it.
    ASSERT_TRUE(driver::tapText("Premi"));
    ASSERT_TRUE(driver::tapDialogButton("OK"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_TRUE(driver::dump()["dialogs"].asList().items().empty());
    EXPECT_EQ(app->events.size(), before);
}

// The first box has no sub waiting, so the tap arrives as a msg_click event built from the prefix
// "Msg" and the caption. The second round checks that a waiting sub takes the click instead of the
// event list.
TEST(DialogsScreen, MessageBoxClicksReachTheSubOfThePrefixOrAWaitingSub) {
    auto app = sample::launchSample();
    platform::msgbox2(*app, "Msg", "Scaricare la nuova versione?", "Aggiornamento", {"Sì", "No"});
    EXPECT_EQ(buttonsOf(topDialog()), (std::vector<std::string>{"Sì", "No"}));
    ASSERT_TRUE(driver::tapDialogButton("No"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("msg_click"), std::vector<std::string>{"msg_click(No)"});

    std::string got;
    // Created before the box is shown, so the sub is already waiting when the tap is delivered.
    platform::Sub waiting = waitForClick(*app, got);
    platform::msgbox2(*app, "Msg", "Scaricare la nuova versione?", "Aggiornamento", {"Sì", "No"});
    ASSERT_TRUE(driver::tapDialogButton("Sì"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(got, "Sì");
    EXPECT_TRUE(waiting.done());
    EXPECT_EQ(app->eventsNamed("msg_click").size(), 1u);  // the waiting sub took it
}

// The empty middle caption leaves two buttons, so a tap on a caption that is not shown fails. The
// third argument's button, when tapped, reports the Negative code through msgbox_result.
TEST(DialogsScreen, AnAsynchronousMessageBoxLeavesOutEmptyButtonsAndReportsTheirCodes) {
    auto app = sample::launchSample();
    platform::msgboxAsync(*app, "Lunedì\n8:00 - 12:00\n", "Orari", "Chiudi", "", "Altro");
    EXPECT_EQ(buttonsOf(topDialog()), (std::vector<std::string>{"Chiudi", "Altro"}));
    EXPECT_EQ(topDialog()["text"].toText(), "Lunedì\n8:00 - 12:00\n");
    EXPECT_FALSE(driver::tapDialogButton("Annulla"));
    ASSERT_TRUE(driver::tapDialogButton("Altro"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("msgbox_result"), std::vector<std::string>{"msgbox_result(" + std::to_string(Negative) + ")"});
}

// The dump reports the label inside the content panel as the dialog's text. With the last argument
// false, a tap outside changes nothing, and the waiting sub stays suspended until a button is
// tapped.
TEST(DialogsScreen, ACustomDialogThatIsNotCancelableIgnoresATapOutside) {
    auto app = sample::launchSample();
    auto content = platform::Panel::create();
    content->setLayout(0, 0, 325, 100);
    auto text = platform::Label::create();
    text->setText("Piazza del Comune");
    content->addView(text, 10, 10, 300, 30);
    auto dialog = platform::CustomDialog::create(*app, content);
    int result = 0;
    platform::Sub waiting = waitForDialog(dialog, result);
    dialog->show("Farmacia", "Naviga Verso", "Chiudi", "", false);
    Value shown = topDialog();
    EXPECT_EQ(shown["title"].toText(), "Farmacia");
    EXPECT_EQ(shown["text"].toText(), "Piazza del Comune");
    EXPECT_EQ(buttonsOf(shown), (std::vector<std::string>{"Naviga Verso", "Chiudi"}));

    ASSERT_TRUE(driver::tapOutsideDialog());
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_TRUE(dialog->isShown());
    EXPECT_FALSE(waiting.done());

    // The first caption answers with the Positive code.
    ASSERT_TRUE(driver::tapDialogButton("Naviga Verso"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(result, Positive);
    EXPECT_TRUE(app->eventsNamed("dialog_result").empty());  // the waiting sub took it
    EXPECT_EQ(content->parent(), nullptr);  // the content is out of the window again
}

// Here the last argument is true and no sub waits, so a tap outside closes the dialog and the
// Cancel code arrives as a dialog_result event.
TEST(DialogsScreen, ACancelableCustomDialogClosesWithCancelOnATapOutside) {
    auto app = sample::launchSample();
    auto content = platform::Panel::create();
    content->setLayout(0, 0, 300, 80);
    auto dialog = platform::CustomDialog::create(*app, content);
    dialog->show("Ricerca per oggetto", "Cerca", "Annulla", "", true);
    ASSERT_TRUE(driver::tapOutsideDialog());
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(app->eventsNamed("dialog_result"), std::vector<std::string>{"dialog_result(" + std::to_string(Cancel) + ")"});
    // The same dialog shows again.
    dialog->show("Ricerca per oggetto", "Cerca", "Annulla", "", true);
    EXPECT_TRUE(dialog->isShown());
}

// Each case builds a fresh app and shows a 300-line text. It checks that the box starts scrolled
// to 0 and stays inside a window 667 high, then scrolls it to its end with the wheel, brings it
// back with drags, and closes it with a button.
TEST(DialogsScreen, ATextTallerThanTheWindowScrollsToItsEndAndBackUnderTheWheelAndADragItsButtonsInSight) {
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "Riga " + std::to_string(i) + "\n";
    const struct {
        const char* box;
        std::function<void(sample::SampleApp&)> show;
        const char* button;
    } cases[] = {
        {"a message box", [&](sample::SampleApp&) { platform::msgbox(text, "Push message!"); }, "OK"},
        {"a message box with buttons",
         [&](sample::SampleApp& app) { platform::msgbox2(app, "Msg", text, "Aggiornamento", {"Sì", "No"}); }, "No"},
        {"an asynchronous message box with three buttons",
         [&](sample::SampleApp& app) { platform::msgboxAsync(app, text, "Orari", "Chiudi", "Annulla", "Altro"); },
         "Altro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto app = sample::launchSample();
        c.show(*app);
        ASSERT_TRUE(driver::waitIdle(5000));
        Value box = topDialog();
        ASSERT_TRUE(box["scrolls"].toBool());
        EXPECT_EQ(box["scrollY"].toNumber(), 0);
        EXPECT_GE(box["top"].toNumber(), 0);
        EXPECT_LE(box["top"].toNumber() + box["height"].toNumber(), 667) << "the box and its buttons leave the window";
        // x is the box's horizontal middle; high and low lie 150 above and below its vertical
        // middle, so each drag moves 300 down from high to low.
        const int x = static_cast<int>(box["left"].toNumber() + box["width"].toNumber() / 2);
        const int low = static_cast<int>(box["top"].toNumber() + box["height"].toNumber() / 2 + 150);
        const int high = static_cast<int>(box["top"].toNumber() + box["height"].toNumber() / 2 - 150);

        // At most 200 turns, so a scroll that stops short fails the next check instead of looping
        // forever. box is read again after each turn because it only changes when refreshed from a
        // new dump.
        for (int i = 0; i < 200 && box["scrollY"].toNumber() < box["scrollEnd"].toNumber(); ++i) {
            windowinput::turnWheel(QPoint(x, high), 10);
            ASSERT_TRUE(driver::waitIdle(5000));
            box = topDialog();
        }
        EXPECT_EQ(box["scrollY"].toNumber(), box["scrollEnd"].toNumber()) << "the wheel did not reach the end";
        EXPECT_GT(box["scrollEnd"].toNumber(), 1000);

        // Dragged down, the text comes back to its start and rests there.
        for (int i = 0; i < 200 && box["scrollY"].toNumber() > 0; ++i) {
            // Each rests before it lets go: the text follows the finger and stops.
            ASSERT_TRUE(driver::drag(x, high, x, low, 100)) << driver::lastError();
            ASSERT_TRUE(driver::waitIdle(5000));
            box = topDialog();
        }
        EXPECT_EQ(box["scrollY"].toNumber(), 0) << "the drags did not bring the start back";

        // The case's button closes the box, which must leave no dialog in the dump.
        ASSERT_TRUE(driver::tapDialogButton(c.button)) << driver::lastError();
        ASSERT_TRUE(driver::waitIdle(5000));
        EXPECT_TRUE(driver::dump()["dialogs"].asList().items().empty());
    }
}
