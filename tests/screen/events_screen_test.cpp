// Page events through the whole application: the events of a social page as
// picture cards, recurring events once per occurrence, ended ones left out.

#include <string>
#include <vector>

#include "events_fixtures.h"
#include "platform/bitmap.h"
#include "platform/font.h"

namespace {

using namespace eventstest;

// Uses the shared events fixture under a name of its own for these tests.
class PageEvents : public EventsScreen {};

TEST_F(PageEvents, RecurringEventGivesOneCardPerOccurrenceInterleavedByStart) {
    server.on(eventsPath("Comune.di.Orvenzo"), json(fixture("recurring.json")));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo", 2)) << app->lastError();

    EXPECT_EQ(app->title(), "Eventi - Comune di Orvenzo");
    // Occurrences 103, 101 and 102 of the recurring event are sorted by start together with event
    // 900, so the concert on the 22nd falls between the 20th and the 27th.
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"103", "101", "900", "102"}));
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               "Mercatino\nVia Dante\n\nsabato 18 maggio 2024  09:00 - 13:00",
                               "Mercatino\nVia Dante\n\nlunedì 20 maggio 2024  09:00 - 13:00",
                               "Concerto in piazza\nPiazza Roma\n\nmercoledì 22 maggio 2024  21:00 - 23:30",
                               "Mercatino\nVia Dante\n\nlunedì 27 maggio 2024  09:00 - 13:00",
                           }));
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(newToasts().empty());

    // A single request whose target holds the fields, a limit of 50 and the token.
    const auto requests = server.requestsFor(eventsPath("Comune.di.Orvenzo"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target,
              "/graph/v2.9/Comune.di.Orvenzo/events?fields=name,can_guests_invite,attending_count,interested_count,"
              "start_time,end_time,cover,place,event_times&limit=50&access_token=TestGraphToken");
    EXPECT_EQ(requests[0].header("User-Agent"), "CIVORA");

    // A card opens its occurrence's page outside.
    const auto openedBefore = app->openedUrls().size();
    ASSERT_TRUE(app->tapRow(1));
    const auto opened = app->openedUrls();
    ASSERT_EQ(opened.size(), openedBefore + 1);
    EXPECT_EQ(opened.back(), server.url("/social/101"));
}

TEST_F(PageEvents, CardTextsAndWhatCountsAsEndedSeenAtElevenInTheEvening) {
    server.on(eventsPath("live.in.orvenzo"), json(fixture("card_texts.json")));
    testsupport::AppOptions options;
    // At 23:00 on the 15th, event 2 (ended the 14th) is left out, while event 1 (ended 01:00 on
    // the 15th) stays for the whole day.
    options.now = "2024-05-15T23:00";
    start(options);
    ASSERT_TRUE(app->openMenu("Live in Orvenzo")) << app->lastError();

    EXPECT_EQ(app->title(), "Eventi - Live in Orvenzo");
    // Event 2 ended yesterday; event 1 ended today at 01:00 and stays through today.
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"1", "6", "3", "4", "5"}));
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               "Notte bianca\nCentro storico\n\nmartedì 14 maggio 2024  22:00\n"
                               "mercoledì 15 maggio 2024  01:00",
                               "Visita guidata\n\n\nmercoledì 15 maggio 2024  15:00",
                               "Teatro dialettale\nTeatro Sociale\n\ngiovedì 16 maggio 2024  20:30 - 23:00",
                               "Sagra del casoncello\nParco comunale\n\nvenerdì 17 maggio 2024  18:00\n"
                               "domenica 19 maggio 2024  23:00",
                               "Raccolta fondi\n\n\nsabato 18 maggio 2024  10:00 - 12:00",
                           }));
    // In card 2, which starts and ends on the same day: the name is bold 16, the place and the " -
    // " keep the label's own font, and the date and end time are system 12.
    const Card sameDay = card(2);
    EXPECT_EQ(fontOf(sameDay, "Teatro dialettale"), platform::Font::bold(16));
    EXPECT_EQ(fontOf(sameDay, "Teatro Sociale"), std::nullopt);
    EXPECT_EQ(fontOf(sameDay, "giovedì 16 maggio 2024  20:30"), platform::Font::system(12));
    EXPECT_EQ(fontOf(sameDay, " - "), std::nullopt);
    EXPECT_EQ(fontOf(sameDay, "23:00"), platform::Font::system(12));
    // An event ending on another day shows its end on a line of its own, also in system 12.
    EXPECT_EQ(fontOf(card(3), "domenica 19 maggio 2024  23:00"), platform::Font::system(12));
}

TEST_F(PageEvents, CardFramesAtTheWindowWidthWithTheCoverOnTheRightThird) {
    const std::string picture = newstest::fixture("red_4x3.png");
    server.on("/cdn/cover.png", TestServer::Reply{200, picture, "image/png", 0});
    server.on(eventsPath("Comune.di.Orvenzo"),
              json(R"({"data": [{"id": "1", "name": "Festa", "start_time": "2024-05-16T20:30:00+0200",
                       "cover": {"source": ")" + server.url("/cdn/cover.png") + R"("}},
                      {"id": "2", "name": "Senza copertina", "start_time": "2024-05-17T20:30:00+0200"}]})"));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo", 2));

    ASSERT_EQ(rowValues().size(), 2u);
    // The 375-wide card is 220 high. The label takes the left 250 points, two thirds, and the
    // cover the remaining 125.
    const struct {
        std::string what;
        platform::ViewPtr view;
        double left, top, width, height;
    } frames[] = {
        {"panel", card(0).panel, 0, 0, 375, 220},
        {"label", card(0).label, 0, 0, 250, 220},
        {"cover", card(0).cover, 250, 0, 125, 220},
    };
    for (const auto& f : frames) {
        ASSERT_TRUE(f.view) << f.what;
        EXPECT_DOUBLE_EQ(f.view->left(), f.left) << f.what;
        EXPECT_DOUBLE_EQ(f.view->top(), f.top) << f.what;
        EXPECT_DOUBLE_EQ(f.view->width(), f.width) << f.what;
        EXPECT_DOUBLE_EQ(f.view->height(), f.height) << f.what;
    }
    EXPECT_EQ(civora::Main::instance()->clv->getitem(0).Color, 0xFFFFFFFFu);  // the card is white
    EXPECT_EQ(card(0).label->textAlignment(), platform::Align::Center);
    // The cover holds the 4-pixel-wide fixture picture that was fetched.
    EXPECT_EQ(card(0).cover->bitmap().width(), 4);
    // Without a cover nothing is asked for and the picture stays empty.
    EXPECT_TRUE(card(1).cover->bitmap().isNull());
    // Only the first card's cover is requested, once.
    EXPECT_EQ(server.requestsFor("/cdn/cover.png").size(), 1u);
    EXPECT_TRUE(newToasts().empty());
}

TEST_F(PageEvents, EmptyDataShowsTheLongToastUnderTheTitle) {
    std::string answer;
    // The handler reads `answer` by reference, so each menu opening gets the body set just before
    // it.
    server.on(eventsPath("live.in.orvenzo"), [&answer](const TestServer::Request&) { return json(answer); });
    start();
    int toasts = 0;
    // Both an empty `data` list and an answer with no `data` count as no events.
    for (const std::string body : {R"({"data": []})", R"({"paging": {}})"}) {
        answer = body;
        ASSERT_TRUE(app->openMenu("Live in Orvenzo"));
        EXPECT_EQ(app->title(), "Eventi - Live in Orvenzo") << body;
        EXPECT_TRUE(app->rows().empty()) << body;
        // Each opening adds exactly one toast, so the count grows by one per body.
        EXPECT_EQ(newToastCount("Nessun evento trovato"), ++toasts) << body;
        EXPECT_FALSE(app->indicatorShown()) << body;
    }
    for (const auto& t : newToasts()) EXPECT_TRUE(t["long"].toBool());
}

TEST_F(PageEvents, FailedRequestKeepsThePreviousScreenAndLogsNoToken) {
    server.on(eventsPath("live.in.orvenzo"), json(fixture("recurring.json")));
    server.on(eventsPath("Comune.di.Orvenzo"),
              TestServer::Reply{400, R"({"error": {"message": "Invalid OAuth access token", "code": 190}})",
                                "application/json", 0});
    start();
    ASSERT_TRUE(app->openMenu("Live in Orvenzo"));
    const auto shown = app->rows();
    ASSERT_EQ(shown.size(), 4u);

    // The 400 answer leaves the title and cards of the previous page in place, shows a short toast
    // and logs ResponseError without the token.
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo", 2));
    EXPECT_EQ(app->title(), "Eventi - Live in Orvenzo");
    EXPECT_EQ(app->rows(), shown);
    EXPECT_EQ(newToastCount("Connessione non presente"), 1);
    EXPECT_TRUE(newToastsAreShort());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(app->logHas("ResponseError"));
    EXPECT_FALSE(tokenLogged());
}

TEST_F(PageEvents, UnreachableServiceLogsItsFailureWithoutTheToken) {
    testsupport::AppOptions options;
    // Nothing listens on port 1: the connection is refused.
    options.adjustDeployment = [](platform::Deployment& d) { d.graphApiBase = "http://127.0.0.1:1/graph/"; };
    start(options);
    ASSERT_TRUE(app->openMenu("Live in Orvenzo"));
    EXPECT_EQ(newToastCount("Connessione non presente"), 1);
    EXPECT_TRUE(app->logHas("ResponseError"));
    EXPECT_FALSE(tokenLogged());
}

TEST_F(PageEvents, MalformedAnswersKeepTheCardsBuiltSoFarAndHideTheIndicator) {
    const struct {
        std::string body;
        std::vector<std::string> values;
    } cases[] = {
        {"<html>not json</html>", {}},
        {R"(["data"])", {}},
        {R"({"data": "none"})", {}},
        {R"({"data": [{"id": "1", "start_time": "2024-05-16T10:00"}, 7]})", {}},
        {R"({"data": [{"id": "1", "start_time": "2024-05-16", "event_times": [5]}]})", {}},
        {fixture("partly_malformed.json"), {"1"}},
    };
    std::string answer;
    server.on(eventsPath("live.in.orvenzo"), [&answer](const TestServer::Request&) { return json(answer); });
    start();
    for (const auto& c : cases) {
        answer = c.body;
        // The log size is taken before each case, so a larger log afterwards shows that this case
        // wrote its own entry.
        const auto logged = app->log().size();
        ASSERT_TRUE(app->openMenu("Live in Orvenzo")) << c.body;
        EXPECT_EQ(app->title(), "Eventi - Live in Orvenzo") << c.body;
        EXPECT_EQ(rowValues(), c.values) << c.body;
        EXPECT_FALSE(app->indicatorShown()) << c.body;
        EXPECT_GT(app->log().size(), logged) << c.body;
    }
    // None of the malformed answers shows a toast, unlike a failed request.
    EXPECT_TRUE(newToasts().empty());
    EXPECT_FALSE(tokenLogged());
}

TEST_F(PageEvents, TheSecondPageReplacesEveryCardOfTheFirst) {
    server.on(eventsPath("Comune.di.Orvenzo"), json(fixture("recurring.json")));
    server.on(eventsPath("live.in.orvenzo"), json(fixture("partly_malformed.json")));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo", 2));
    ASSERT_EQ(rowValues().size(), 4u);
    ASSERT_TRUE(app->openMenu("Live in Orvenzo"));
    EXPECT_EQ(app->title(), "Eventi - Live in Orvenzo");
    // After opening the second page, only its one card is left; none of the first page's four
    // remains.
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"1"}));
}

}  // namespace
