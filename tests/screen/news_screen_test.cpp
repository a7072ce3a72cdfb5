// Municipal news through the whole application: the list of the news
// service's items and an item's detail page.

#include <optional>
#include <string>
#include <vector>

#include "news_fixtures.h"
#include "platform/driver.h"
#include "platform/font.h"
#include "platform/runtime.h"
#include "platform/view.h"
#include "shell/main.h"

namespace {

using namespace newstest;

// The font of the run of row `index` of the content list holding `part`.
std::optional<platform::Font> fontOf(int index, const std::string& part) {
    // Walks the panel of row `index` and skips children that are not labels or have no rich text.
    // It returns the font of the first run whose text contains `part`.
    const auto& list = civora::Main::instance()->clv;
    for (const auto& view : list->getpanel(index)->children()) {
        const auto label = std::dynamic_pointer_cast<platform::Label>(view);
        if (!label || !label->richText()) continue;
        for (const auto& run : label->richText()->runs)
            if (run.text.find(part) != std::string::npos) return run.font;
    }
    // Reached only when no run matched. The non-fatal failure names the row and the text, and the
    // test goes on, so the caller's comparison reports as well.
    ADD_FAILURE() << "row " << index << " has no rich-text run with \"" << part << "\"";
    return std::nullopt;
}

class NewsList : public NewsScreen {};

// Each row's text is the item's title, an empty line and its short description. The third item's
// title is the digits 2018 and still shows as plain text.
TEST_F(NewsList, ThreeItemsGiveThreeRowsOfBoldTitleAndShortDescription) {
    server.on(newsPath, json(fixture("news_three.json")));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo")) << app->lastError();

    EXPECT_EQ(app->title(), "News Comune di Orvenzo");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               "Chiusura uffici comunali\n\nVenerdì gli uffici restano chiusi.",
                               "Raccolta straordinaria\n\nSabato raccolta degli ingombranti.",
                               "2018\n\nBilancio approvato.",
                           }));
    // For each row, the title run must be bold 18 and the short-description run system 14, each
    // found by a piece of its text.
    const struct {
        int row;
        std::string title, brief;
    } rows[] = {{0, "Chiusura uffici comunali", "Venerdì gli uffici"},
                {1, "Raccolta straordinaria", "Sabato raccolta"},
                {2, "2018", "Bilancio approvato."}};
    for (const auto& r : rows) {
        EXPECT_EQ(fontOf(r.row, r.title), platform::Font::bold(18)) << r.row;
        EXPECT_EQ(fontOf(r.row, r.brief), platform::Font::system(14)) << r.row;
        EXPECT_EQ(fontOf(r.row, "\n"), std::nullopt) << r.row;  // the empty line takes the list's font
    }
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(app->toasts().empty());
    // One request: building the list and its fonts downloads the news only once.
    EXPECT_EQ(server.requestsFor(newsPath).size(), 1u);
}

TEST_F(NewsList, DetailShowsThePictureOnlyWhenTheItemHasOne) {
    server.on(newsPath, json(fixture("news_three.json")));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo"));

    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(app->title(), "News");
    EXPECT_TRUE(app->hasBack());
    // The picture address joins the server origin, the notizie folder and the item's picture name,
    // so it follows the test server's port. The description's HTML comes after the image
    // unchanged.
    EXPECT_EQ(webHtml(), "<img style=\"max-width: 100%;\" src=\"" + origin(server) +
                             "/upload/orvenzo/notizie/uffici.jpg\"><p>Venerdì 9 marzo gli uffici comunali restano "
                             "chiusi. <a href=\"https://www.example.org/orari\">Orari</a></p>");
    // The page title stays the generic News. The item's own title is looked for among all shown
    // labels, in the one named subtitle.
    bool subtitleShown = false;
    for (const auto& label : app->views("label"))
        subtitleShown |= label["name"].toText() == "subtitle" && label["text"].toText() == "Chiusura uffici comunali";
    EXPECT_TRUE(subtitleShown);

    ASSERT_TRUE(app->back());
    EXPECT_EQ(app->title(), "News Comune di Orvenzo");
    ASSERT_TRUE(app->tapRow(1));
    // The second item has no picture, so its page holds only the description.
    EXPECT_EQ(webHtml(), "<p>Sabato mattina raccolta degli ingombranti in piazza.</p>");
}

// The picture name is percent-encoded as one path segment: the space becomes %20, the quote %22,
// each slash %2F and è its UTF-8 bytes %C3%A8. So the name cannot close the src attribute, add a
// tag or climb out of the folder with /../.
TEST_F(NewsList, ThePictureNameCannotLeaveTheAddressOfThePicture) {
    server.on(newsPath, json(R"({"NewDataSet": {"Table": [{"Titolo": "Festa", "Descrizione": "<p>In piazza</p>",
                                  "IMG": "festa 1\"><script>open('x')</script>/../è.jpg"}]}})"));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo"));
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(webHtml(), "<img style=\"max-width: 100%;\" src=\"" + origin(server) +
                             "/upload/orvenzo/notizie/"
                             "festa%201%22%3E%3Cscript%3Eopen%28%27x%27%29%3C%2Fscript%3E%2F..%2F%C3%A8.jpg\">"
                             "<p>In piazza</p>");
}

// A 500 answer still sets the title and hides the indicator. It gives exactly one toast, the short
// connection one.
TEST_F(NewsList, FailedDownloadLeavesTheTitleAnEmptyListAndOneToast) {
    server.on(newsPath, status(500));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo"));

    EXPECT_EQ(app->title(), "News Comune di Orvenzo");
    EXPECT_TRUE(app->rows().empty());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(toastCount("Connessione non presente"), 1);
    EXPECT_EQ(app->toasts().size(), 1u);
    EXPECT_TRUE(toastsAreShort());
}

// Each case gives an answer body, the rows expected and the start of the one line it should log.
// The fifth case keeps the row built before the bad item 1. The last shows a missing title as null
// and a numeric description as 12.5, logging nothing.
TEST_F(NewsList, MalformedAnswersKeepTheRowsBuiltSoFarAndHideTheIndicator) {
    const struct {
        std::string body;
        std::vector<std::string> rows;
        std::string logged;  // the start of the line logged; empty: nothing
    } cases[] = {
        {fixture("not_json.html"), {}, "JSON parse error"},
        {fixture("news_no_table.json"), {}, "News answer has no NewDataSet.Table array"},
        {R"({"NewDataSet": {"Table": 5}})", {}, "News answer has no NewDataSet.Table array"},
        {R"(["NewDataSet"])", {}, "News answer is not a JSON object"},
        {fixture("news_partly_malformed.json"), {"Prima notizia\n\nBreve"}, "News item 1 is not an object"},
        {R"({"NewDataSet": {"Table": [{"DescrizioneBreve": 12.5}]}})", {"null\n\n12.5"}, ""},
    };
    std::string answer;
    // The handler reads `answer` by reference at each request, so setting it before openMenu
    // decides what that opening receives.
    server.on(newsPath, [&answer](const TestServer::Request&) { return json(answer); });
    start();
    for (const auto& c : cases) {
        answer = c.body;
        const auto logged = app->log().size();
        ASSERT_TRUE(app->openMenu("Comune di Orvenzo")) << c.body;
        EXPECT_EQ(app->rows(), c.rows) << c.body;
        EXPECT_FALSE(app->indicatorShown()) << c.body;
        const auto lines = app->log();
        // A logged case adds exactly one log line and the others add none. rfind at position 0
        // tests that the line starts with the expected text.
        ASSERT_EQ(lines.size(), logged + (c.logged.empty() ? 0 : 1)) << c.body;
        if (!c.logged.empty()) {
            EXPECT_EQ(lines.back().rfind(c.logged, 0), 0u) << lines.back();
        }
        EXPECT_EQ(app->title(), "News Comune di Orvenzo");
    }
    // Malformed answers only log: none of the six openings left a toast.
    EXPECT_TRUE(app->toasts().empty());
}

// 1500 items make the filling long enough to be seen partway. The JSON array puts a comma before
// every item but the first.
TEST_F(NewsList, RowsAppearWhileTheListFillsUnderTheIndicatorUntilTheLast) {
    constexpr int count = 1500;
    std::string table;
    for (int i = 0; i < count; ++i)
        table += (i ? "," : "") + std::string(R"({"Titolo": "Notizia )") + std::to_string(i) +
                 R"(", "DescrizioneBreve": "Breve"})";
    server.on(newsPath, json(R"({"NewDataSet": {"Table": [)" + table + "]}}"));
    start();
    // Driven without settling, so the list is seen while it fills.
    ASSERT_TRUE(platform::driver::openMenu("Comune di Orvenzo")) << platform::driver::lastError();
    // Counts rows straight from the content list, giving 0 while the list does not exist yet.
    const auto rowsAdded = [] {
        const auto& list = civora::Main::instance()->clv;
        return list ? list->getsize() : 0;
    };
    // Waits up to 20 s for the first row. A count still below 1500 at that point, with the
    // indicator and its loading text shown, means rows are added while the rest are still pending.
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return rowsAdded() > 0; }, 20000));
    EXPECT_LT(rowsAdded(), count) << "the rows came all at once";
    EXPECT_TRUE(app->indicatorShown());
    EXPECT_EQ(app->indicatorText(), "Caricamento dati in corso...");

    // After up to 60 s of settling, every item is a row, in the answer's order, and the indicator
    // is gone.
    ASSERT_TRUE(app->waitIdle(60000));
    EXPECT_FALSE(app->indicatorShown());
    const auto rows = app->rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(rows.front(), "Notizia 0\n\nBreve");
    EXPECT_EQ(rows.back(), "Notizia " + std::to_string(count - 1) + "\n\nBreve");
}

// Two openings make two downloads but only three rows, not six, because the list is emptied before
// the second fill.
TEST_F(NewsList, OpeningTwiceDownloadsAgainAndStartsFromAnEmptyList) {
    server.on(newsPath, json(fixture("news_three.json")));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo"));
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo"));
    EXPECT_EQ(app->rows().size(), 3u);
    EXPECT_EQ(server.requestsFor(newsPath).size(), 2u);
}

TEST_F(NewsList, ADragOnARowScrollsTheListAndOpensNothing) {
    // Twenty items with descriptions make the list long enough to scroll, and each row can open a
    // detail page.
    std::string table;
    for (int i = 0; i < 20; ++i)
        table += (i ? "," : "") + std::string(R"({"Titolo": "Notizia )") + std::to_string(i) +
                 R"(", "DescrizioneBreve": "Breve", "Descrizione": "Testo"})";
    server.on(newsPath, json(R"({"NewDataSet": {"Table": [)" + table + "]}}"));
    start();
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo")) << app->lastError();
    // 40 dip up from the middle of the fourth row (the list starts under the 44 high bar).
    ASSERT_TRUE(app->drag(180, 200, 180, 160)) << app->lastError();
    // The unchanged title and the absent back button show that no row opened, while the list moved
    // at least the 40 dip dragged.
    EXPECT_EQ(app->title(), "News Comune di Orvenzo");
    EXPECT_FALSE(app->hasBack());
    EXPECT_GE(listScrolled(), 40);
    // A tap still opens a row.
    ASSERT_TRUE(app->tapRow(10)) << app->lastError();
    // Row 10 opens the detail page, so taps still work after the drag.
    EXPECT_EQ(app->title(), "News");
}

}  // namespace
