// Taps on main's content lists: a row means what the rows of the feature that
// filled its list mean, for as long as the list is shown, whatever the side
// menu has chosen since.

#include "events_fixtures.h"
#include "shell_fixtures.h"

namespace {

using namespace shelltest;

// The zones path is answered with an empty list, so the waste entry can show its page in the
// detour below.
const std::string zonesPath = "/raw/Civora/raccoltarifiuti/master/zone.json";

// Starts the application and shows the municipal news list (one row).
class ContentList : public ShellScreen {
protected:
    // news_one.json is filled in with the server's origin. The single row it gives is the
    // precondition every test here builds on.
    void showNewsList() {
        server.on(newsPath, TestServer::Reply{200, fixture("news_one.json", server)});
        start();
        ASSERT_TRUE(app->openMenu("Comune di Orvenzo")) << app->lastError();
        ASSERT_EQ(app->rows().size(), 1u);
    }
};

TEST_F(ContentList, ANewsRowOpensItsNewsAfterEveryDetourThatLeavesTheListShown) {
    server.on(zonesPath, TestServer::Reply{200, "[]"});
    // This events page fails with status 500, so its entry toasts and shows nothing, and the news
    // list stays on screen.
    server.on(eventstest::eventsPath("live.in.orvenzo"), status(500));
    showNewsList();
    const struct {
        const char* what;
        const char* entry;
        bool leave;  // the entry shows a page of its own, which the resident leaves again
    } detours[] = {
        {"the store page opened outside", "Valuta sull'App Store", false},
        {"the waste page, left again", "Raccolta rifiuti", true},
        {"an events load that failed before it showed anything", "Live in Orvenzo", false},
    };
    // The detours run in order on the same list. After each one, the news row must still open a
    // news page, whatever the side menu has chosen meanwhile.
    for (const auto& detour : detours) {
        SCOPED_TRACE(detour.what);
        ASSERT_TRUE(app->openMenu(detour.entry)) << app->lastError();
        if (detour.leave) {
            ASSERT_TRUE(app->back()) << app->lastError();
        }
        ASSERT_EQ(app->title(), "News Comune di Orvenzo");
        ASSERT_EQ(app->rows().size(), 1u);

        ASSERT_TRUE(app->tapRow(0)) << app->lastError();
        EXPECT_EQ(app->title(), "News");
        EXPECT_TRUE(app->hasBack());
        ASSERT_TRUE(app->back()) << app->lastError();
    }
    // Over all three detours, only the rating entry opens a URL and only the failed events load
    // toasts, once each.
    EXPECT_EQ(app->openedUrls(), std::vector<std::string>{storeUrl()});
    EXPECT_EQ(app->toasts(), std::vector<std::string>{toastNoConnection});
}

TEST_F(ContentList, AnEventCardOfEachEventsEntryOpensItsPageOutside) {
    // A single event with a fixed id; tapping its card is expected to open server.url("/social/")
    // followed by that id.
    const std::string events = R"({"data": [{"id": "1849305521", "name": "Sagra del paese",
                                             "start_time": "2024-05-16T10:00:00+0200"}]})";
    for (const char* page : {"Comune.di.Orvenzo", "live.in.orvenzo", "sport.a"})
        server.on(eventstest::eventsPath(page), TestServer::Reply{200, events});
    // The sport entry reads this file, and its one association points at the "sport.a" events path
    // registered above.
    server.on(eventstest::sportFilePath, TestServer::Reply{200, R"([{"Nome": "Sport a", "URL": "sport.a"}])"});
    start();
    const struct {
        const char* entry;
        int occurrence;
        const char* title;
    } entries[] = {
        {"Comune di Orvenzo", 2, "Eventi - Comune di Orvenzo"},
        {"Live in Orvenzo", 1, "Eventi - Live in Orvenzo"},
        {"Sport", 1, "Eventi - Associazioni sportive Orvenzo"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        // "Comune di Orvenzo" appears twice in the menu; occurrence 2 picks the second row with
        // that text, the events entry, rather than the news entry.
        ASSERT_TRUE(app->openMenu(e.entry, e.occurrence)) << app->lastError();
        ASSERT_EQ(app->rows().size(), 1u);
        const std::size_t opened = app->openedUrls().size();
        ASSERT_TRUE(app->tapRow(0)) << app->lastError();
        // Each tap adds exactly one URL, and the title and the missing back button show that the
        // list page stayed in place.
        ASSERT_EQ(app->openedUrls().size(), opened + 1);
        EXPECT_EQ(app->openedUrls().back(), server.url("/social/1849305521"));
        EXPECT_EQ(app->title(), e.title);
        EXPECT_FALSE(app->hasBack());
    }
}

}  // namespace
