// Sports associations' events through the whole application: the events of
// every association merged by start, each card headed by its association.

#include <string>
#include <vector>

#include "events_fixtures.h"
#include "platform/font.h"

namespace {

using namespace eventstest;

// Adds to EventsScreen a helper that serves four associations and their events; the tests that use
// it call it before start().
class SportEvents : public EventsScreen {
protected:
    // Four associations a, b, c, d, each with one event on the 16th at 1x:00.
    void fourAssociations() {
        // The associations file is built as JSON text, opened here and closed once the loop ends.
        std::string file = "[";
        for (const char* name : {"a", "b", "c", "d"}) {
            // A comma goes before every entry but the first, since only after the first entry does
            // the text hold more than "[". For a then b this gives [{"Nome": "Sport a", "URL":
            // "sport.a"},{"Nome": "Sport b", "URL": "sport.b"}.
            file += std::string(file.size() > 1 ? "," : "") + R"({"Nome": "Sport )" + name + R"(", "URL": "sport.)" +
                    name + R"("})";
            // Each association's events page answers one event whose id is the association's name,
            // so the row values come back as "a" to "d".
            server.on(eventsPath(std::string("sport.") + name),
                      json(R"({"data": [{"id": ")" + std::string(name) +
                           R"(", "name": "Gara", "start_time": "2024-05-16T10:00:00+0200"}]})"));
        }
        // Registered only after the loop, so the file lists all four entries.
        server.on(sportFilePath, json(file + "]"));
    }
};

TEST_F(SportEvents, TwoAssociationsInterleaveByTimeEachCardHeadedByItsName) {
    server.on(sportFilePath, json(fixture("sport_two.json")));
    server.on(eventsPath("usorvenzo.calcio"), json(fixture("calcio.json")));
    server.on(eventsPath("volley.orvenzo"), json(fixture("volley.json")));
    testsupport::AppOptions options;
    // A fixed clock means the events still shown do not depend on the day the test runs.
    options.now = "2024-05-15T23:00";
    start(options);
    // On failure, the app's last error is printed with the assertion.
    ASSERT_TRUE(app->openMenu("Sport")) << app->lastError();

    EXPECT_EQ(app->title(), "Eventi - Associazioni sportive Orvenzo");
    // The recurring event is one card with its own dates: it ended today at 01:00 and stays through today.
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"cnight", "c10", "v12", "c18"}));
    // Each card's text is the association name, a blank line, the event name, the place, a blank
    // line, then the dates. Cards of both associations are ordered by start time.
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               "US Orvenzo Calcio\n\nNotte sportiva\n\n\nmartedì 14 maggio 2024  21:00\n"
                               "mercoledì 15 maggio 2024  01:00",
                               "US Orvenzo Calcio\n\nPartita amichevole\nCampo sportivo\n\n"
                               "giovedì 16 maggio 2024  10:00 - 12:00",
                               "Volley Orvenzo\n\nAllenamento aperto\nPalestra comunale\n\n"
                               "giovedì 16 maggio 2024  12:00 - 13:30",
                               "US Orvenzo Calcio\n\nTorneo giovanile\nCampo sportivo\n\n"
                               "giovedì 16 maggio 2024  18:00 - 20:00",
                           }));
    // Index 1 is the second card, the 10:00 match whose texts the font checks below name.
    const Card first = card(1);
    EXPECT_EQ(fontOf(first, "US Orvenzo Calcio"), platform::Font::bold(18));
    EXPECT_EQ(fontOf(first, "Partita amichevole"), platform::Font::system(16));
    EXPECT_EQ(fontOf(first, "giovedì 16 maggio 2024  10:00"), platform::Font::system(12));
    EXPECT_DOUBLE_EQ(first.cover->left(), 250);
    EXPECT_DOUBLE_EQ(first.label->width(), 250);

    // The file first, then each association after the answer before it.
    std::vector<std::string> asked;
    // Only requests for the associations file and the events API are kept, so other requests the
    // app makes do not disturb the expected order.
    for (const auto& request : server.requests())
        if (request.path.rfind("/raw/Civora/config/master/sport", 0) == 0 || request.path.rfind("/graph/", 0) == 0)
            asked.push_back(request.path);
    EXPECT_EQ(asked, (std::vector<std::string>{sportFilePath, eventsPath("usorvenzo.calcio"),
                                               eventsPath("volley.orvenzo")}));
    EXPECT_EQ(server.requestsFor(eventsPath("volley.orvenzo"))[0].header("User-Agent"), "CIVORA");
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(newToasts().empty());

    // Counting before the tap leaves exactly the URL this tap opened at the end of the list. Row 2
    // is the volley event v12.
    const auto openedBefore = app->openedUrls().size();
    ASSERT_TRUE(app->tapRow(2));
    const auto opened = app->openedUrls();
    ASSERT_EQ(opened.size(), openedBefore + 1);
    EXPECT_EQ(opened.back(), server.url("/social/v12"));
}

TEST_F(SportEvents, TheThirdOfFourRequestsFailingShowsTheToastAndNoCard) {
    fourAssociations();
    server.on(eventsPath("sport.c"), status(500));
    start();
    ASSERT_TRUE(app->openMenu("Sport"));

    EXPECT_EQ(app->title(), "Eventi - Associazioni sportive Orvenzo");
    // The events already fetched for a and b are not shown when c fails.
    EXPECT_TRUE(app->rows().empty());
    EXPECT_EQ(newToastCount("Connessione non presente"), 1);
    EXPECT_TRUE(newToastsAreShort());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(server.requestsFor(eventsPath("sport.b")).size(), 1u);
    // The chain stops at the failure, so d is never asked.
    EXPECT_TRUE(server.requestsFor(eventsPath("sport.d")).empty());
    EXPECT_FALSE(tokenLogged());
}

TEST_F(SportEvents, AllFourAssociationsGiveFourCards) {
    fourAssociations();
    start();
    ASSERT_TRUE(app->openMenu("Sport"));
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(SportEvents, TheAssociationsFileDecidesWhatIsAsked) {
    const struct {
        TestServer::Reply file;
        int toasts;
        bool logged;
    } cases[] = {
        {status(404), 1, true},        // not downloaded: the toast
        {json("[]"), 0, false},        // no association: no request, no toast
        {json("{\"a\": 1}"), 0, true},  // not a list: logged
        {json("[{\"Nome\": \"Senza pagina\"}]"), 0, false},  // asked under the page id "null"
    };
    server.on(eventsPath("null"), json(R"({"data": []})"));
    TestServer::Reply file;
    // The handler returns whatever `file` holds when the request arrives, so the loop changes the
    // reply by assigning it, without registering the route again.
    server.on(sportFilePath, [&file](const TestServer::Request&) { return file; });
    start();
    int toasts = 0;
    for (const auto& c : cases) {
        file = c.file;
        // The log size is taken before opening, so only lines written by this opening count.
        const auto logged = app->log().size();
        ASSERT_TRUE(app->openMenu("Sport")) << c.file.body;
        // Expected toasts accumulate because newToasts counts every toast since start.
        toasts += c.toasts;
        EXPECT_EQ(app->title(), "Eventi - Associazioni sportive Orvenzo");
        EXPECT_TRUE(app->rows().empty()) << c.file.body;
        EXPECT_EQ(static_cast<int>(newToasts().size()), toasts) << c.file.body;
        EXPECT_EQ(app->log().size() > logged, c.logged) << c.file.body;
        EXPECT_FALSE(app->indicatorShown()) << c.file.body;
    }
    // Only the last case asks under "null", and only once across all cases.
    EXPECT_EQ(server.requestsFor(eventsPath("null")).size(), 1u);
}

TEST_F(SportEvents, AMalformedAnswerIsLoggedAndTheEventsCollectedSoFarShown) {
    fourAssociations();
    // b's answer is not JSON events, so the chain stops there and keeps a's event.
    server.on(eventsPath("sport.b"), json("<html>errore</html>"));
    start();
    ASSERT_TRUE(app->openMenu("Sport"));
    EXPECT_EQ(rowValues(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(server.requestsFor(eventsPath("sport.c")).empty());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(newToasts().empty());
    EXPECT_FALSE(tokenLogged());
}

}  // namespace
