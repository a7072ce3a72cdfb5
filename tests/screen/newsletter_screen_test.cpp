// The newsletter archive through the whole application: the folder listing
// sorted newest first, and a newsletter's page.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "news_fixtures.h"
#include "platform/json.h"
#include "support/temp_dir.h"

namespace {

using namespace newstest;

// Fixture for the archive tests, whose listing points each download address at the test server.
class NewsletterArchive : public NewsScreen {
protected:
    // The archive listing with its download addresses on the test server.
    std::string listing() const {
        // Each {{origin}} mark is replaced by the server origin. The search restarts from the
        // beginning each time and ends because the origin contains no mark.
        std::string text = fixture("newsletter_archive.json");
        const std::string mark = "{{origin}}";
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), origin(server));
        return text;
    }
};

TEST_F(NewsletterArchive, RowsComeNewestFirstAndTheListingCarriesTheUserAgent) {
    server.on(listingPath, json(listing()));
    start();
    const auto logged = app->log().size();
    ASSERT_TRUE(app->openMenu("Newsletter Orvenzo")) << app->lastError();

    EXPECT_EQ(app->title(), "Newsletter Orvenzo");
    // Names compare as text, descending: a name without a date ("LEGGIMI.md")
    // sorts above the digits and shows no date; the same date orders by the rest.
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               "Newsletter del ",
                               "Newsletter del 10/01/2019",
                               "Newsletter del 20/11/2018",
                               "Newsletter del 20/11/2018",
                               "Newsletter del 05/03/2018",
                           }));
    // Each row's value is its file's download address from the listing, in the same newest-first
    // order as the titles.
    const std::string folder = origin(server) + "/newsletter/";
    EXPECT_EQ(rowValues(), (std::vector<std::string>{
                               folder + "LEGGIMI.md",
                               folder + "2019-01-10.html",
                               folder + "2018-11-20.html",
                               folder + "2018-11-20-bis.html",
                               folder + "2018-03-05.html",
                           }));
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(app->log().size(), logged + 1);  // the name without a date
    const auto requests = server.requestsFor(listingPath);
    ASSERT_EQ(requests.size(), 1u);
    // The listing path is requested with ?ref=master added and with the CIVORA user agent.
    EXPECT_EQ(requests[0].target, "/api/repos/comune-orvenzo/newsletter/contents/archivio?ref=master");
    EXPECT_EQ(requests[0].header("User-Agent"), "CIVORA");
}

TEST_F(NewsletterArchive, ARowOpensItsNewsletterWithTheUserAgent) {
    server.on(listingPath, json(listing()));
    server.on("/newsletter/2019-01-10.html", html(fixture("newsletter_2019-01-10.html")));
    start();
    ASSERT_TRUE(app->openMenu("Newsletter Orvenzo"));

    // Row 1 is 2019-01-10 in the sorted order, and its page shows the downloaded HTML unchanged.
    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->title(), "Newsletter");
    EXPECT_TRUE(app->hasBack());
    EXPECT_EQ(webHtml(), fixture("newsletter_2019-01-10.html"));
    EXPECT_FALSE(app->indicatorShown());
    const auto requests = server.requestsFor("/newsletter/2019-01-10.html");
    ASSERT_EQ(requests.size(), 1u);
    // The newsletter download carries the same user agent as the listing.
    EXPECT_EQ(requests[0].header("User-Agent"), "CIVORA");
}

TEST_F(NewsletterArchive, AFailedNewsletterLeavesItsPageEmptyWithOneToast) {
    server.on(listingPath, json(listing()));
    server.on("/newsletter/2018-03-05.html", status(404));
    start();
    ASSERT_TRUE(app->openMenu("Newsletter Orvenzo"));

    // Row 4 is the oldest entry, 2018-03-05, which the server refuses with 404.
    ASSERT_TRUE(app->tapRow(4));
    EXPECT_EQ(app->title(), "Newsletter");
    EXPECT_EQ(webHtml(), "");
    EXPECT_FALSE(app->indicatorShown());
    // The page keeps its title but gets no HTML, and the one short connection toast is the only
    // toast.
    EXPECT_EQ(app->toasts(), std::vector<std::string>{"Connessione non presente"});
    EXPECT_TRUE(toastsAreShort());
}

// Download addresses with the file, qrc and data schemes must be refused before anything is read.
// The file address is a FIFO, so an attempt to read it would hang instead of passing.
TEST_F(NewsletterArchive, AListingThatPointsAwayFromTheWebOpensNothing) {
    testsupport::TempDir folder;
    const std::string pipe = folder.file("newsletter.fifo");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // opening it for reading would wait for a writer for good
    const struct {
        std::string name, address, scheme;
    } cases[] = {
        {"2020-01-03.html", "file://" + pipe, "file"},
        {"2020-01-02.html", "qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png", "qrc"},
        {"2020-01-01.html", "data:text/html,<p>segreto</p>", "data"},
    };
    // The listing is built as a List of Maps and turned into JSON so the pipe's path can go into
    // it. The names descend by date, so the newest-first sort keeps the rows in the order of
    // cases.
    platform::List entries;
    for (const auto& c : cases) {
        platform::Map entry;
        entry.put("name", c.name);
        entry.put("type", "file");
        entry.put("download_url", c.address);
        entries.add(entry);
    }
    server.on(listingPath, json(platform::toJson(entries)));
    start();
    ASSERT_TRUE(app->openMenu("Newsletter Orvenzo"));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(cases[row].address);
        ASSERT_TRUE(app->tapRow(row));
        EXPECT_EQ(app->title(), "Newsletter");
        EXPECT_EQ(webHtml(), "");
        EXPECT_FALSE(app->indicatorShown());
        // Toasts accumulate across rows, so the count after row n is n + 1. The log line names the
        // refused scheme with status code 0.
        EXPECT_EQ(toastCount("Connessione non presente"), row + 1);
        EXPECT_TRUE(app->logHas("ResponseError: Protocol \"" + cases[row].scheme + "\" is not allowed, status code: 0"));
        // Returns to the listing before the next row is tapped.
        ASSERT_TRUE(app->back());
    }
}

// Every case leaves the title and an empty list. An empty array logs nothing, 403 logs and toasts,
// and an object, HTML, or an array holding a non-object logs without a toast. The last case drops
// even its first entry.
TEST_F(NewsletterArchive, EmptyRefusedAndMalformedListings) {
    const struct {
        TestServer::Reply reply;
        int toasts;
        bool logged;
    } cases[] = {
        {json("[]"), 0, false},
        {status(403), 1, true},
        {json(R"({"message": "Not Found"})"), 0, true},
        {json(fixture("not_json.html")), 0, true},
        {json(R"([{"name": "2018-03-05.html", "download_url": "x"}, 7])"), 0, true},
    };
    TestServer::Reply reply;
    // The handler returns `reply` at each request, so setting it before openMenu selects the case.
    server.on(listingPath, [&reply](const TestServer::Request&) { return reply; });
    start();
    int toasts = 0;
    for (const auto& c : cases) {
        reply = c.reply;
        const auto logged = app->log().size();
        ASSERT_TRUE(app->openMenu("Newsletter Orvenzo")) << c.reply.body;
        EXPECT_EQ(app->title(), "Newsletter Orvenzo");
        EXPECT_TRUE(app->rows().empty()) << c.reply.body;
        EXPECT_FALSE(app->indicatorShown()) << c.reply.body;
        // Only whether something was logged is checked, not how many lines.
        EXPECT_EQ(app->log().size() > logged, c.logged) << c.reply.body;
        toasts += c.toasts;
        // `toasts` is a running total, because toasts shown earlier stay in the harness's list.
        EXPECT_EQ(toastCount("Connessione non presente"), toasts) << c.reply.body;
    }
    EXPECT_TRUE(toastsAreShort());
}

}  // namespace
