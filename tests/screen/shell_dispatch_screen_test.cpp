// Taps on main's content lists: what a tap means follows the side-menu entry
// chosen last, not the feature that filled the list.

#include "shell_fixtures.h"

namespace {

using namespace shelltest;

// Starts the application and shows the municipal news list (one row).
class ContentList : public ShellScreen {
protected:
    void showNewsList() {
        server.on(newsPath, TestServer::Reply{200, fixture("news_one.json", server)});
        start();
        ASSERT_TRUE(app->openMenu("Comune di Orvenzo")) << app->lastError();
        ASSERT_EQ(app->rows().size(), 1u);
    }
};

TEST_F(ContentList, TapsDoNothingWhileTheLastChoiceHasNoListAction) {
    showNewsList();
    const std::size_t requests = server.requests().size();
    for (int menu : {0, 1, 20, 21, 22}) {
        SCOPED_TRACE(menu);
        civora::Main::instance()->imenu = menu;
        ASSERT_TRUE(app->tapRow(0)) << app->lastError();
        EXPECT_EQ(app->title(), "News Comune di Orvenzo");
        EXPECT_FALSE(app->hasBack());
        EXPECT_TRUE(app->openedUrls().empty());
        EXPECT_EQ(server.requests().size(), requests);
        EXPECT_TRUE(app->toasts().empty());
    }
}

TEST_F(ContentList, AfterTheRatingEntryTheListStillShownNoLongerReacts) {
    showNewsList();
    ASSERT_TRUE(app->openMenu("Valuta sull'App Store")) << app->lastError();
    ASSERT_EQ(app->openedUrls(), std::vector<std::string>{storeUrl()});
    ASSERT_TRUE(app->tapRow(0)) << app->lastError();
    EXPECT_EQ(app->title(), "News Comune di Orvenzo");
    EXPECT_FALSE(app->hasBack());
    EXPECT_EQ(app->openedUrls(), std::vector<std::string>{storeUrl()});
}

TEST_F(ContentList, AnEventCardOpensItsPageOnTheSocialNetworkOutside) {
    showNewsList();
    // An event card as the event lists add it: the event's id as the row's value.
    civora::Main::instance()->clv->addtextitem("Sagra del paese", "1849305521");
    for (int menu : {30, 31, 32}) {
        SCOPED_TRACE(menu);
        civora::Main::instance()->imenu = menu;
        const std::size_t opened = app->openedUrls().size();
        ASSERT_TRUE(app->tapRow(1)) << app->lastError();
        ASSERT_EQ(app->openedUrls().size(), opened + 1);
        EXPECT_EQ(app->openedUrls().back(), server.url("/social/1849305521"));
        EXPECT_EQ(app->title(), "News Comune di Orvenzo");
        EXPECT_FALSE(app->hasBack());
    }
}

}  // namespace
