// Restaurants' menus of the day through the whole application: the
// restaurants list, and a restaurant's page with its details and today's
// menu post from the graph answer.

#include <string>
#include <vector>

#include "menus/menudelgiorno.h"
#include "menus_fixtures.h"
#include "platform/dates.h"
#include "shell/main.h"

namespace {

using namespace menustest;

// The pinned day of the harness, Wednesday 15 May 2024.
const std::string pageTitle = "Menu mercoledì 15 maggio 2024";
// The graph answers of the first two rows are served at these paths; row 1's URL field is
// "osteria.quarantadue", the last segment of the second path.
const std::string ginoPath = "/graph/v2.9/trattoria.gino";
const std::string osteriaPath = "/graph/v2.9/osteria.quarantadue";

// Each test starts with the restaurants file, the logo and four pictures answered, and serves its
// own graph answer before it opens a page.
class Restaurants : public MenusScreen {
protected:
    void SetUp() override {
        MenusScreen::SetUp();
        // This comes after MenusScreen::SetUp so the start-up files are answered first; fixture()
        // can already fill in "{{server}}" because the server is a member built before SetUp runs.
        server.on(restaurantsPath, json(fixture("restaurants.json", server)));
        server.on("/cdn/logo.png", png(fixture("logo.png", server)));
        // Every picture path gets the same 2:1 wide.png (320 dip wide shows 160 high on the
        // pizzeria pages). The 4:3 and 1:1, 1:2, 2:1 heights asserted below therefore come from
        // the graph answer, not from these bytes.
        for (const char* picture : {"/cdn/piatto.png", "/cdn/a.png", "/cdn/b.png", "/cdn/c.png"})
            server.on(picture, png(fixture("wide.png", server)));
    }
    // Opens the restaurants list and the page of row `row`.
    void openPage(int row) {
        // A failing ASSERT returns only from this helper, so the calling test goes on; callers
        // that depend on the page read its views afterwards and fail there.
        ASSERT_TRUE(app->openMenu("Menu del Giorno")) << app->lastError();
        ASSERT_TRUE(app->tapRow(row)) << app->lastError();
    }
    // The labels of the post area (those the layout does not name).
    std::vector<platform::Value> postLabels() const {
        // The page's own labels carry names (ltitle, ltel, laddress), so an empty name marks a
        // label added for the post.
        std::vector<platform::Value> out;
        for (const auto& label : app->views("label"))
            if (label["name"].toText().empty()) out.push_back(label);
        return out;
    }
    std::vector<platform::Value> postPictures() const {
        std::vector<platform::Value> out;
        // Only the view named "logo" is left out; any other image view counts as a post picture.
        for (const auto& image : app->views("image"))
            if (image["name"].toText() != "logo") out.push_back(image);
        return out;
    }
    double postWidth() const { return view("ppost")["width"].toNumber(); }
    // Reads the live module rather than the dump, so the value belongs to whichever page was
    // opened last.
    double contentHeight() const { return civora::Menudelgiorno::instance()->ppost->contentHeight(); }
};

TEST_F(Restaurants, ThreeRestaurantsAreListedInFileOrderInTheTwentyPointFont) {
    start();
    ASSERT_TRUE(app->openMenu("Menu del Giorno")) << app->lastError();
    // The list's title is "Menu del giorno", in lower case, unlike the menu entry "Menu del
    // Giorno" that opens it.
    EXPECT_EQ(app->title(), "Menu del giorno");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{"Trattoria da Gino", "42", "Bar Sport"}));
    EXPECT_FALSE(app->indicatorShown());
    const auto list = civora::Main::instance()->clv;
    // Each row's first child must be a rich-text label with exactly one run, and that run must use
    // the 20-point system font.
    for (int i = 0; i < list->getsize(); ++i) {
        const auto children = list->getpanel(i)->children();
        ASSERT_FALSE(children.empty());
        const auto label = std::dynamic_pointer_cast<platform::Label>(children.front());
        ASSERT_TRUE(label && label->richText());
        ASSERT_EQ(label->richText()->runs.size(), 1u);
        EXPECT_EQ(label->richText()->runs[0].font, platform::Font::system(20));
    }
    // The row keeps the very map of the file, with its Type and URL.
    EXPECT_EQ(list->getvalue(1)["URL"].toText(), "osteria.quarantadue");
}

TEST_F(Restaurants, FailedEmptyAndMalformedFilesLeaveTheTitledEmptyList) {
    const struct {
        TestServer::Reply reply;
        int toasts;
    } cases[] = {
        {status(404), 1},
        {json(""), 0},
        {json("[]"), 0},
        {json(R"({"Nome": "non una lista"})"), 0},
        {json("<html>errore</html>"), 0},
    };
    // The handler captures reply by reference, so assigning to it in the loop changes the next
    // answer without registering the path again.
    TestServer::Reply reply;
    server.on(restaurantsPath, [&reply](const TestServer::Request&) { return reply; });
    start();
    int toasts = 0;
    // Only the 404 case adds a toast. The 200 answers with an empty, list, object or HTML body add
    // none, so the running total is checked after each opening.
    for (const auto& c : cases) {
        reply = c.reply;
        ASSERT_TRUE(app->openMenu("Menu del Giorno")) << c.reply.body;
        EXPECT_EQ(app->title(), "Menu del giorno");
        EXPECT_TRUE(app->rows().empty()) << c.reply.body;
        EXPECT_FALSE(app->indicatorShown()) << c.reply.body;
        toasts += c.toasts;
        EXPECT_EQ(toastCount(noConnection, false), toasts) << c.reply.body;
    }
}

TEST_F(Restaurants, TheMenuPostOfTodayIsShownWithTheDetailsOfThePage) {
    server.on(ginoPath, json(fixture("page_today.json", server)));
    start();
    openPage(0);

    EXPECT_EQ(app->title(), pageTitle);
    EXPECT_TRUE(app->hasBack());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(view("ltitle")["text"].toText(), "Trattoria da Gino");
    EXPECT_EQ(view("ltel")["text"].toText(), "+39 0373 123456");
    EXPECT_EQ(view("laddress")["text"].toText(), "Via Roma 12, Orvenzo");
    EXPECT_EQ(server.requestsFor("/cdn/logo.png").size(), 1u);
    EXPECT_FALSE(civora::Menudelgiorno::instance()->logo->bitmap().isNull());

    // The request: the page under the version path, two encoded parameters, the header.
    const auto requests = server.requestsFor(ginoPath);
    ASSERT_EQ(requests.size(), 1u);
    // The brackets, braces and commas of the fields value are percent-encoded, "(" as %28 and ","
    // as %2C, and the token comes from the test configuration.
    EXPECT_EQ(requests[0].target,
              ginoPath +
                  "?fields=posts.limit%285%29%7Bmessage%2Cattachments%7Bmedia%2Csubattachments%7D%2Ccreated_time%7D"
                  "%2Cname%2Cpicture%2Clocation%2Cphone%2Cdescription%2Chours&access_token=TestGraphToken");
    EXPECT_EQ(requests[0].header("User-Agent"), "CIVORA");

    // Only the first tagged post of today: its text above its one picture.
    const auto labels = postLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]["text"].toText(), "Oggi: risotto e arrosto #menudelgiorno");
    EXPECT_EQ(labels[0]["top"].toNumber(), 0);
    EXPECT_EQ(labels[0]["width"].toNumber(), postWidth());
    const auto pictures = postPictures();
    ASSERT_EQ(pictures.size(), 1u);
    const double labelHeight = labels[0]["height"].toNumber();
    EXPECT_GT(labelHeight, 0);
    EXPECT_EQ(pictures[0]["top"].toNumber(), labelHeight);
    EXPECT_EQ(pictures[0]["width"].toNumber(), postWidth());
    // The height is truncated to whole dip: a 321 dip post area would give 240.75, kept as 240.
    EXPECT_EQ(pictures[0]["height"].toNumber(), static_cast<int>(postWidth() * 600 / 800));
    EXPECT_EQ(pictures[0]["tag"].toText(), origin(server) + "/cdn/piatto.png");
    // The content height is the label height plus the truncated picture height, truncated once
    // more, so the area ends exactly under the picture.
    EXPECT_EQ(contentHeight(), static_cast<int>(labelHeight + static_cast<int>(postWidth() * 600 / 800)));
    EXPECT_EQ(server.requestsFor("/cdn/piatto.png").size(), 1u);
    // The page leaves the global date format as it set it.
    EXPECT_EQ(platform::dates::dateFormat(), "yyyy-MM-dd");
}

TEST_F(Restaurants, TheNameAddressAndTelephoneAreTextViewsAndALongAddressWrapsWhole) {
    server.on(ginoPath, json(fixture("page_long_address.json", server)));
    const struct {
        std::string name;
        std::string text;
        int lines;  // at least
    } cases[] = {
        {"ltitle", "Trattoria del Borgo Vecchio", 1},
        {"laddress", "Via del Borgo Vecchio 14, angolo Vicolo dei Mulini, Orvenzo", 2},
        {"ltel", "+39 0373 204 118", 1},
    };
    // app.reset() ends the previous application before start() builds one at the new width; on the
    // first pass it resets an empty pointer.
    for (const int width : {320, 375}) {
        SCOPED_TRACE(width);
        app.reset();
        start(width);
        openPage(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const platform::Value shown = view(c.name);
            EXPECT_EQ(shown["type"].toText(), "textview");
            EXPECT_EQ(shown["text"].toText(), c.text);
            // Only a lower bound is set, because the number of lines depends on the font. The
            // address has to wrap to at least two lines at both 320 and 375 dip.
            EXPECT_GE(shown["lines"].toInt(), c.lines);
            // Every line in sight at once: nothing waits below the view's edge.
            EXPECT_FALSE(shown["scrolls"].toBool());
        }
    }
}

TEST_F(Restaurants, PostsThatAreNotTodaysMenuLeaveTheNotice) {
    const struct {
        const char* file;
        std::string shown;
    } cases[] = {
        {"page_yesterday.json", "MENU ANCORA NON PRESENTE"},
        {"page_no_tag.json", "MENU ANCORA NON PRESENTE"},
        {"page_without_posts.json", "MENU ANCORA NON PRESENTE"},
        {"page_accented_tag.json", "Pasta e fagioli\n#menùdelgiorno"},
    };
    std::string answer;
    server.on(osteriaPath, [&answer](const TestServer::Request&) { return json(answer); });
    start();
    ASSERT_TRUE(app->openMenu("Menu del Giorno"));
    // The answer is changed before each tap and back() returns to the list, so one started
    // application serves all four fixtures.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        answer = fixture(c.file, server);
        ASSERT_TRUE(app->tapRow(1)) << app->lastError();
        EXPECT_EQ(app->title(), pageTitle);
        const auto labels = postLabels();
        ASSERT_EQ(labels.size(), 1u);
        // The accented tag counts as the menu tag, so that post's text shows. The other three
        // cases leave the single notice label.
        EXPECT_EQ(labels[0]["text"].toText(), c.shown);
        EXPECT_FALSE(app->indicatorShown());
        ASSERT_TRUE(app->back());
    }
    EXPECT_TRUE(toasts().empty());
}

TEST_F(Restaurants, SubAttachmentsStackUnderTheTextAndTwoAttachmentsShowTheTextAlone) {
    std::string answer;
    server.on(osteriaPath, [&answer](const TestServer::Request&) { return json(answer); });
    start();
    ASSERT_TRUE(app->openMenu("Menu del Giorno"));

    answer = fixture("page_subattachments.json", server);
    ASSERT_TRUE(app->tapRow(1));
    const double width = postWidth();
    const auto labels = postLabels();
    ASSERT_EQ(labels.size(), 1u);
    // Pictures start at the label height truncated to whole dip.
    const double top = static_cast<int>(labels[0]["height"].toNumber());
    const auto pictures = postPictures();
    ASSERT_EQ(pictures.size(), 3u);
    // At 300 dip wide the heights are 300, 150 and 600, stacked from the label's bottom; the
    // content height ends at top + 1050.
    const int heights[] = {static_cast<int>(width), static_cast<int>(width / 2), static_cast<int>(width * 2)};
    double expectedTop = top;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures[i]["top"].toNumber(), expectedTop) << i;
        EXPECT_EQ(pictures[i]["height"].toNumber(), heights[i]) << i;
        expectedTop += heights[i];
    }
    EXPECT_EQ(contentHeight(), expectedTop);
    ASSERT_TRUE(app->back());

    answer = fixture("page_two_attachments.json", server);
    ASSERT_TRUE(app->tapRow(1));
    const auto alone = postLabels();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0]["text"].toText(), "Due foto #menudelgiorno");
    // With two attachments no picture is placed, and the text label alone fills the post area's
    // full height.
    EXPECT_EQ(alone[0]["height"].toNumber(), view("ppost")["height"].toNumber());
    EXPECT_TRUE(postPictures().empty());
}

TEST_F(Restaurants, AFailedOrMalformedAnswerHidesTheIndicatorAndNeverLogsTheToken) {
    const struct {
        TestServer::Reply reply;
        int toasts;
        std::string notice;  // what the post area says
    } cases[] = {
        {status(400, R"({"error":{"message":"Invalid token TestGraphToken"}})"), 1, ""},
        {json("non json: access_token=TestGraphToken"), 0, ""},
        {json(R"(["una", "lista"])"), 0, ""},
        {json(R"({"name": "Solo nome", "location": "non un oggetto"})"), 0, "MENU ANCORA NON PRESENTE"},
    };
    TestServer::Reply reply;
    server.on(osteriaPath, [&reply](const TestServer::Request&) { return reply; });
    start();
    ASSERT_TRUE(app->openMenu("Menu del Giorno"));
    int toasts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        reply = c.reply;
        // The log length is taken before the tap, because every case, the notice case included,
        // must add at least one line.
        const auto logged = app->log().size();
        ASSERT_TRUE(app->tapRow(1));
        EXPECT_EQ(app->title(), pageTitle);
        EXPECT_FALSE(app->indicatorShown());
        toasts += c.toasts;
        EXPECT_EQ(toastCount(noConnection, false), toasts);
        EXPECT_GT(app->log().size(), logged);
        const auto labels = postLabels();
        // An empty label list is read as "", so the first three cases expect no label with text,
        // and the fourth expects the notice.
        EXPECT_EQ(labels.empty() ? "" : labels[0]["text"].toText(), c.notice);
        ASSERT_TRUE(app->back());
    }
    // The token is echoed in two of the answers' bodies, so this also catches an answer body
    // written to the log as it is.
    EXPECT_FALSE(logMentions("TestGraphToken"));
}

TEST_F(Restaurants, APictureThatIsNotAnObjectIsLoggedAndNothingIsDownloaded) {
    // The picture's address as a bare text, on the local server: a download of it would be seen there.
    server.on(osteriaPath, json(R"({"name": "Osteria", "picture": ")" + server.url("/cdn/logo.png") + R"("})"));
    start();
    ASSERT_TRUE(app->openMenu("Menu del Giorno"));
    const auto logged = app->log().size();
    ASSERT_TRUE(app->tapRow(1));
    const auto log = app->log();
    // The slice from the earlier length to the end must hold exactly this one line; the cast gives
    // the iterator offset a signed type.
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(logged), log.end()),
              std::vector<std::string>{"The page's picture is not an object"})
        << "logged, and no download asked for";
    EXPECT_TRUE(server.requestsFor("/cdn/logo.png").empty());
    EXPECT_EQ(postLabels().at(0)["text"].toText(), "MENU ANCORA NON PRESENTE");
}

TEST_F(Restaurants, ARestaurantThatIsNotOnTheSocialNetworkOpensWithoutARequest) {
    start();
    // Row 2 is Bar Sport. The page opens with no graph request, no post label (not even the
    // notice) and no toast.
    openPage(2);
    EXPECT_EQ(app->title(), pageTitle);
    EXPECT_TRUE(server.requestsFor("/graph/v2.9/bar.sport").empty());
    EXPECT_TRUE(postLabels().empty());
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(app->indicatorShown());
}

}  // namespace
