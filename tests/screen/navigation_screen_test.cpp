// Pages on the navigation controller and the drawer around it: bar buttons
// raise their page's BarButtonClick with their tags, pages above the first
// get the back button, the drawer opens animated and a tap outside closes it.

#include <gtest/gtest.h>

#include "platform/driver.h"
#include "platform/page.h"
#include "screen/sample_app.h"

using platform::Value;
namespace driver = platform::driver;

TEST(NavigationScreen, BarButtonTapsCarryTheirTags) {
    auto app = sample::launchSample();
    ASSERT_TRUE(driver::tapText("Salva"));
    ASSERT_TRUE(driver::tapTag("FIND"));
    ASSERT_TRUE(driver::tapTag("left"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("home_barbuttonclick"),
              (std::vector<std::string>{"home_barbuttonclick(SAVE)", "home_barbuttonclick(FIND)",
                                        "home_barbuttonclick(left)"}));
    // The drawer's menu button only reports its tag; the sample's sub opened the drawer.
    EXPECT_TRUE(app->drawer->isOpen());
    EXPECT_FALSE(driver::tapTag("NONE"));
}

TEST(NavigationScreen, PagesAboveTheFirstHaveABackButtonThatPopsThem) {
    auto app = sample::launchSample();
    auto second = platform::Page::create(app.get(), "second");
    second->setTitle("Storico atti - Dettaglio");
    second->setTopRightButtons({platform::BarButton::textButton("Sito WEB", "WEB")});
    app->navigation->showPage(second);
    EXPECT_EQ(app->eventsNamed("second_resize"), std::vector<std::string>{"second_resize(375, 623)"});
    Value screen = driver::dump();
    EXPECT_EQ(screen["title"].toText(), "Storico atti - Dettaglio");
    EXPECT_TRUE(screen["back"].toBool());
    EXPECT_TRUE(screen["leftButtons"].asList().items().empty());

    ASSERT_TRUE(driver::tapText("Sito WEB"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("second_barbuttonclick"), std::vector<std::string>{"second_barbuttonclick(WEB)"});

    // The title follows the page while it is shown.
    second->setTitle("News");
    EXPECT_EQ(driver::dump()["title"].toText(), "News");

    ASSERT_TRUE(driver::back());
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(driver::dump()["title"].toText(), "Sample");
    EXPECT_FALSE(driver::dump()["back"].toBool());
    EXPECT_FALSE(driver::back());
    EXPECT_EQ(app->navigation->pages().size(), 1u);

    // Showing a page already on the stack goes back to it.
    app->navigation->showPage(second);
    app->navigation->showPage(platform::Page::create(app.get(), "third"));
    app->navigation->showPage(app->home);
    EXPECT_EQ(app->navigation->pages().size(), 1u);
}

TEST(NavigationScreen, TheDrawerOpensAnimatedAndATapOutsideClosesIt) {
    auto app = sample::launchSample();
    app->drawer->openLeftMenu();
    EXPECT_TRUE(app->drawer->isOpen());
    EXPECT_FALSE(driver::isIdle());  // sliding
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_TRUE(driver::dump()["drawerOpen"].toBool());

    // The centre page still shows its label at the drawer's edge; the tap
    // lands on the drawer's shield, not on the page.
    ASSERT_TRUE(driver::tapText("Etichetta"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_FALSE(app->drawer->isOpen());
    EXPECT_TRUE(app->eventsNamed("pnl_click").empty());

    // Closed again, the page takes taps as before.
    ASSERT_TRUE(driver::tapText("Etichetta"));
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_EQ(app->eventsNamed("pnl_click").size(), 1u);
}

TEST(NavigationScreen, TheLeftPagesViewsAreInSightOnlyWhileTheDrawerIsOpen) {
    auto app = sample::launchSample();
    EXPECT_FALSE(driver::tapText("Ver. prova"));
    app->drawer->openLeftMenu();
    ASSERT_TRUE(driver::waitIdle(5000));
    EXPECT_TRUE(driver::tapText("Ver. prova"));
}
