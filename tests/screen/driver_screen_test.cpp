// The screen driver behind the harness and the drive tool: side-menu entries
// by their text without the glyph, rows of the topmost list, typing into the
// field in sight, and the dump of what the window shows.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dialogs.h"
#include "platform/driver.h"
#include "screen/sample_app.h"

using platform::Value;
namespace driver = platform::driver;

namespace {

// Takes a fresh dump on each call and returns the texts of the topmost list's rows in order.
std::vector<std::string> rowTexts() {
    std::vector<std::string> texts;
    Value screen = driver::dump();
    for (const Value& row : screen["list"].asList().items()) texts.push_back(row["text"].toText());
    return texts;
}

}  // namespace

TEST(DriverScreen, MenuEntriesAreFoundByTheirTextWithoutTheGlyphAndByOccurrence) {
    auto app = sample::launchSample();
    // The second entry with this text is row 2, whose value is 30, so the event reads `(2, 30)`.
    // Choosing an entry closes the drawer.
    ASSERT_TRUE(driver::openMenu("Comune di Orvenzo", 2));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("lstmenu_itemclick"), std::vector<std::string>{"lstmenu_itemclick(2, 30)"});
    EXPECT_FALSE(driver::dump()["drawerOpen"].toBool());

    // Without a count the first entry is taken. Here that is row 0, value 1, found although its
    // text starts with a glyph.
    ASSERT_TRUE(driver::openMenu("Home"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("lstmenu_itemclick").back(), "lstmenu_itemclick(0, 1)");

    // There is no third entry with this text, so the call fails and `lastError` names the text
    // with `#3`.
    EXPECT_FALSE(driver::openMenu("Comune di Orvenzo", 3));
    EXPECT_EQ(driver::lastError(), "no menu entry Comune di Orvenzo#3");
}

TEST(DriverScreen, WhileTheDrawerIsOpenTheListIsTheSideMenu) {
    auto app = sample::launchSample();
    // With the drawer closed, the list is the sample page's own list of streets.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Via Roma", "Via Milano", "Piazza Garibaldi"}));
    app->drawer->openLeftMenu();
    ASSERT_TRUE(driver::waitIdle(5000));
    std::vector<std::string> rows = rowTexts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "\xEF\x80\x95 Home");
    EXPECT_EQ(driver::dump()["list"].asList().get(2)["value"].toInt(), 30);
    // Row 1 of the side menu has value 50, so the tap gives `(1, 50)`.
    ASSERT_TRUE(driver::tapRow(1));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("lstmenu_itemclick"), std::vector<std::string>{"lstmenu_itemclick(1, 50)"});
}

TEST(DriverScreen, TheTopmostListTakesRowTapsAndShowsAsOneViewInTheDump) {
    auto app = sample::launchSample();
    auto holder = platform::Panel::create();
    // The panel with the list is added at y 300 and covers the page's own list, so the new list
    // becomes the topmost one.
    app->home->rootPanel()->addView(holder, 0, 300, 375, 323);
    holder->loadLayout("layclv", *app);
    ASSERT_TRUE(app->clv);
    app->clv->addtextitem("Farmacia Centrale", "F1");
    app->clv->addtextitem("Farmacia San Rocco", 7);

    // The list is one view of the page; its rows are the dump's list, the table's are not.
    int lists = 0;
    Value screen = driver::dump();
    for (const Value& view : screen["views"].asList().items())
        if (view["type"].toText() == "list" && view["name"].toText() == "clv") ++lists;
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Farmacia Centrale", "Farmacia San Rocco"}));
    // Row values keep their type: 7 is given as an integer and read back as one.
    EXPECT_EQ(driver::dump()["list"].asList().get(1)["value"].toInt(), 7);

    ASSERT_TRUE(driver::tapRow(1));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("clv_itemclick"), std::vector<std::string>{"clv_itemclick(1, 7)"});
    // There are only two rows, so tapping row 2 fails.
    EXPECT_FALSE(driver::tapRow(2));
}

TEST(DriverScreen, TypingGoesToTheOpenDialogsFieldAndClearUsesItsClearButton) {
    auto app = sample::launchSample();
    auto content = platform::Panel::create();
    content->setLayout(0, 0, 325, 100);
    content->loadLayout("layatti", *app);
    auto dialog = platform::CustomDialog::create(*app, content);
    dialog->show("Ricerca per oggetto", "Cerca", "Annulla", "", false);
    // The dialog's field receives the text, while the page's field beneath stays empty.
    ASSERT_TRUE(driver::typeText("bilancio"));
    EXPECT_TRUE(app->field->text().empty());  // the page's field lies under the dialog
    Value shown = driver::dump()["dialogs"].asList().get(0);
    EXPECT_EQ(shown["text"].toText(), "Oggetto dell'atto");
    ASSERT_TRUE(driver::clearText());
    // Typing after the clear replaces "bilancio", so the field holds only "delibera" when "Cerca"
    // is tapped.
    ASSERT_TRUE(driver::typeText("delibera"));
    ASSERT_TRUE(driver::tapDialogButton("Cerca"));
    ASSERT_TRUE(driver::waitIdle(5000));
    bool typed = false;
    for (const platform::ViewPtr& view : content->children())
        if (auto field = std::dynamic_pointer_cast<platform::TextField>(view)) typed = field->text() == "delibera";
    EXPECT_TRUE(typed);
}

TEST(DriverScreen, AScreenshotIsAPictureOfTheWindow) {
    auto app = sample::launchSample();
    std::string path = (std::filesystem::temp_directory_path() / "civora-driver-shot.png").string();
    ASSERT_TRUE(driver::screenshot(path));
    // More than 1000 bytes shows that a real picture was written, not an empty file.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
}
