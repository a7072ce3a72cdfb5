// The keyboard while message boxes and dialogs are shown: keys typed on it go
// to the topmost box alone, to its field when it has one, else nowhere; when
// the box closes, the view that had the keyboard before has it again.

#include <gtest/gtest.h>

#include <functional>

#include "platform/dialogs.h"
#include "platform/driver.h"
#include "screen/sample_app.h"

namespace driver = platform::driver;

namespace {

// A dialog whose content holds a label and a field, as the acts search's does.
struct FieldDialog {
    // The field is kept to check its text and whether it has the keyboard, separately from the
    // sample's own field.
    platform::CustomDialogPtr dialog;
    platform::TextFieldPtr field;
};

// The dialog, shown and at rest.
FieldDialog showFieldDialog(sample::SampleApp& app) {
    // The content panel is 300 by 90, with the label above the field.
    auto content = platform::Panel::create();
    content->setLayout(0, 0, 300, 90);
    auto label = platform::Label::create();
    label->setText("Oggetto dell'atto");
    content->addView(label, 10, 8, 280, 22);
    auto field = platform::TextField::create(&app, "dlg");
    content->addView(field, 10, 38, 280, 40);
    FieldDialog shown{platform::CustomDialog::create(app, content), field};
    // "Cerca" and "Annulla" are the buttons the tests tap to close it. Once shown, the dialog's
    // field takes the keyboard.
    shown.dialog->show("Ricerca per oggetto", "Cerca", "Annulla", "", false);
    // EXPECT rather than ASSERT, so the dialog is still returned for the test to inspect.
    EXPECT_TRUE(driver::waitIdle(5000));
    return shown;
}

// The sample's field, typed into: it has the keyboard and reads "via".
void typeVia(sample::SampleApp& app) {
    // After launch, the sample's field takes the typed keys. Every test starts from "via" there.
    ASSERT_TRUE(driver::typeText("via")) << driver::lastError();
    ASSERT_TRUE(driver::waitIdle(5000));
    ASSERT_EQ(app.field->text(), "via");
}

void pressKeys(const std::string& keys) {
    // Each key press is followed by waitIdle, so its effects are visible before the next check.
    ASSERT_TRUE(driver::pressKeys(keys)) << driver::lastError();
    ASSERT_TRUE(driver::waitIdle(5000));
}

void tapDialogButton(const std::string& text) {
    ASSERT_TRUE(driver::tapDialogButton(text)) << driver::lastError();
    ASSERT_TRUE(driver::waitIdle(5000));
}

}  // namespace

TEST(DialogKeys, KeysTypedWhileABoxCoversTheFieldGoNowhereAndTheFieldTakesThemAgainAfterIt) {
    const struct {
        const char* box;
        std::function<void(sample::SampleApp&)> show;
        std::function<void()> close;
    } cases[] = {
        {"a message box", [](sample::SampleApp&) { platform::msgbox("Strada chiusa per lavori", "Push message!"); },
         [] { tapDialogButton("OK"); }},
        {"a message box with buttons",
         [](sample::SampleApp& app) { platform::msgbox2(app, "Msg", "Nuova versione rilasciata!", "Civora", {"OK"}); },
         [] { tapDialogButton("OK"); }},
        {"an asynchronous message box",
         [](sample::SampleApp& app) { platform::msgboxAsync(app, "Lunedì 8:00 - 12:00", "Orari", "Chiudi", "", ""); },
         [] { tapDialogButton("Chiudi"); }},
        {"a dialog without a field",
         [](sample::SampleApp& app) {
             auto content = platform::Panel::create();
             content->setLayout(0, 0, 300, 60);
             platform::CustomDialog::create(app, content)->show("Fontana", "Naviga Verso", "Chiudi", "", true);
         },
         [] { tapDialogButton("Chiudi"); }},
        {"a dialog closed by a tap outside",
         [](sample::SampleApp& app) {
             auto content = platform::Panel::create();
             content->setLayout(0, 0, 300, 60);
             platform::CustomDialog::create(app, content)->show("Fontana", "Naviga Verso", "Chiudi", "", true);
         },
         [] {
             ASSERT_TRUE(driver::tapOutsideDialog()) << driver::lastError();
             ASSERT_TRUE(driver::waitIdle(5000));
         }},
    };
    // Each case launches a fresh sample, so no keyboard state carries over from the previous box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto app = sample::launchSample();
        typeVia(*app);
        // The count of text-change events before the box. The keys pressed while it is shown must
        // add none.
        const std::size_t changes = app->eventsNamed("fld_textchanged").size();
        c.show(*app);
        ASSERT_TRUE(driver::waitIdle(5000));
        // A tab would move the keyboard on to whatever takes it next, the field too.
        pressKeys("\tle");
        EXPECT_EQ(app->field->text(), "via");
        EXPECT_FALSE(app->field->hasFocus());
        EXPECT_EQ(app->eventsNamed("fld_textchanged").size(), changes);

        // Once the box closes, no dialog remains in the dump. The field has the keyboard again,
        // and "le" extends "via" to "viale".
        c.close();
        EXPECT_TRUE(driver::dump()["dialogs"].asList().items().empty());
        EXPECT_EQ(app->field->text(), "via");
        EXPECT_TRUE(app->field->hasFocus());
        pressKeys("le");
        EXPECT_EQ(app->field->text(), "viale");
    }
}

TEST(DialogKeys, ADialogsFieldTakesTheKeysAsItOpensAndGivesTheKeyboardBackAsItCloses) {
    auto app = sample::launchSample();
    typeVia(*app);
    FieldDialog shown = showFieldDialog(*app);
    // The dialog's field has the keyboard as soon as it opens, so "strade" lands there and the
    // sample's field keeps "via".
    pressKeys("strade");
    EXPECT_EQ(shown.field->text(), "strade");
    EXPECT_EQ(app->field->text(), "via");
    // A tab keeps the keyboard inside the dialog.
    pressKeys("\t!");
    EXPECT_EQ(shown.field->text(), "strade!");
    EXPECT_EQ(app->field->text(), "via");

    // Closing the dialog leaves its field's text as it was and gives the keyboard back to the
    // sample's field.
    tapDialogButton("Cerca");
    EXPECT_EQ(shown.field->text(), "strade!");
    pressKeys("le");
    EXPECT_EQ(app->field->text(), "viale");
    EXPECT_EQ(shown.field->text(), "strade!");
}

TEST(DialogKeys, ABoxOverADialogTakesTheKeysFromItsFieldUntilItCloses) {
    auto app = sample::launchSample();
    typeVia(*app);
    FieldDialog shown = showFieldDialog(*app);
    pressKeys("str");
    // The box over the dialog takes the keyboard. "zz" reaches neither field, and after OK the
    // dialog's field continues with "ade".
    platform::msgbox("Strada chiusa per lavori", "Push message!");
    ASSERT_TRUE(driver::waitIdle(5000));
    pressKeys("zz");
    EXPECT_EQ(shown.field->text(), "str");
    EXPECT_EQ(app->field->text(), "via");

    tapDialogButton("OK");
    pressKeys("ade");
    EXPECT_EQ(shown.field->text(), "strade");
    tapDialogButton("Annulla");
    pressKeys("le");
    EXPECT_EQ(app->field->text(), "viale");
}

TEST(DialogKeys, ADialogClosedUnderABoxLeavesTheKeyboardToTheFieldBehindBoth) {
    auto app = sample::launchSample();
    typeVia(*app);
    FieldDialog shown = showFieldDialog(*app);
    platform::msgbox("Strada chiusa per lavori", "Push message!");
    ASSERT_TRUE(driver::waitIdle(5000));
    // The dialog under the box is closed directly. The box still holds the keyboard, and after OK
    // the keyboard goes to the sample's field, not to the closed dialog.
    shown.dialog->close(platform::DialogResponse::Cancel);
    ASSERT_TRUE(driver::waitIdle(5000));
    pressKeys("zz");
    EXPECT_EQ(app->field->text(), "via");

    tapDialogButton("OK");
    pressKeys("le");
    EXPECT_EQ(app->field->text(), "viale");
    // Nothing ever reached the dialog's field.
    EXPECT_EQ(shown.field->text(), "");
}

TEST(DialogKeys, AFieldThatAsksForTheKeyboardUnderABoxGetsItWhenTheBoxCloses) {
    auto app = sample::launchSample();
    platform::msgbox("Strada chiusa per lavori", "Push message!");
    ASSERT_TRUE(driver::waitIdle(5000));
    // A focus request made under a box is not granted at once: the keys go nowhere until OK, and
    // then the field has the keyboard.
    app->field->requestFocus();
    pressKeys("via");
    EXPECT_EQ(app->field->text(), "");

    tapDialogButton("OK");
    EXPECT_TRUE(app->field->hasFocus());
    pressKeys("via");
    EXPECT_EQ(app->field->text(), "via");
}

TEST(DialogKeys, AFieldThatGivesUpTheKeyboardUnderABoxDoesNotGetItBack) {
    auto app = sample::launchSample();
    typeVia(*app);
    platform::msgbox("Strada chiusa per lavori", "Push message!");
    ASSERT_TRUE(driver::waitIdle(5000));
    // Giving up the keyboard under the box is remembered, so closing the box does not hand it
    // back.
    app->field->clearFocus();

    tapDialogButton("OK");
    EXPECT_FALSE(app->field->hasFocus());
    pressKeys("le");
    EXPECT_EQ(app->field->text(), "via");
}

TEST(DialogKeys, KeysNeverReachUnderTheTopBoxWhateverItsFieldDoes) {
    const struct {
        const char* what;
        std::function<void(FieldDialog&)> act;
    } cases[] = {
        {"the dialog's field gives the keyboard up", [](FieldDialog& shown) { shown.field->clearFocus(); }},
        {"the dialog's field is hidden while it has the keyboard",
         [](FieldDialog& shown) {
             // The case only makes sense while the dialog's field has the keyboard when it is
             // hidden.
             ASSERT_TRUE(shown.field->hasFocus());
             shown.field->setVisible(false);
             ASSERT_TRUE(driver::waitIdle(5000));
         }},
        {"the dialog's field is hidden under a box, which then closes",
         [](FieldDialog& shown) {
             platform::msgbox("Strada chiusa per lavori", "Push message!");
             ASSERT_TRUE(driver::waitIdle(5000));
             shown.field->setVisible(false);
             tapDialogButton("OK");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = sample::launchSample();
        typeVia(*app);
        FieldDialog shown = showFieldDialog(*app);
        c.act(shown);
        // In every case the dialog stays on top. The tab and the letters reach neither the
        // sample's field nor the dialog's emptied or hidden one.
        pressKeys("\tle");
        EXPECT_EQ(app->field->text(), "via");
        EXPECT_EQ(shown.field->text(), "");
    }
}
