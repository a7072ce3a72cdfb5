// School menus through the whole application: the schools list and a
// school's day pages around today.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/modscuola.h"
#include "news_fixtures.h"
#include "since_start_screen.h"
#include "platform/view.h"
#include "support/fixture_file.h"

namespace {

using newstest::json;
using newstest::status;
using testsupport::TestServer;

// Fixtures come from the "scuola" set of the test data; each test hands the returned text to the
// server as a JSON reply.
std::string fixture(const std::string& name) { return testsupport::fixtureFile("scuola", name); }

// The application requests the schools list and the second school's file on these exact paths, so
// a handler on any other path never answers.
const std::string schoolsPath = "/raw/Civora/menuscuola/master/scuole.json";
const std::string rodariPath = "/raw/Civora/menuscuola/master/primaria_rodari.json";

// One day page as it shows: its date, dishes and note.
struct DayPage {
    // Each field stays empty when its label is missing from a page, which is how a not-loaded day
    // ends up with an empty note.
    std::string date, dishes, note;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of pages, and operator<< below
    // prints them when a comparison fails.
    bool operator==(const DayPage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DayPage& p) {
    return out << "{" << p.date << " | " << p.dishes << " | " << p.note << "}";
}

// Each test registers its server replies first and starts the application afterwards, so the
// replies are in place before the first download.
class SchoolMenus : public screentest::SinceStartScreen {
protected:
    // The application clock is set to `now`, which decides which day pages are built and which one
    // opens.
    void startAt(const std::string& now) {
        testsupport::AppOptions options;
        options.now = now;
        start(options);
    }
    // Row 1 of the schools list is the second school in file order, whose file sits at rodariPath.
    // An ASSERT inside this void helper returns only from the helper, so the calling test goes on
    // after a failure here.
    void openRodari() {
        ASSERT_TRUE(app->openMenu("Menu Scuola")) << app->lastError();
        ASSERT_TRUE(app->tapRow(1)) << app->lastError();
    }
    // The day pages of the school page, read from its labels in page order.
    std::vector<DayPage> dayPages() const {
        // Reads the module singleton's panels directly rather than the screen dump, and yields one
        // DayPage per panel in panel order.
        std::vector<DayPage> pages;
        for (const auto& page : civora::Modscuola::instance()->panels) {
            DayPage shown;
            // Child views that are not labels fail the cast and are skipped. A page whose labels
            // carry other names yields empty fields.
            for (const auto& view : page->children()) {
                const auto label = std::dynamic_pointer_cast<platform::Label>(view);
                if (!label) continue;
                if (label->name() == "lbltile") shown.date = label->text();
                if (label->name() == "lblvalue") shown.dishes = label->text();
                if (label->name() == "lblnote") shown.note = label->text();
            }
            pages.push_back(shown);
        }
        return pages;
    }
    // The expected page of a loaded day. For example, day(d, "2.1") expects the dishes "Primo
    // 2.1\nSecondo 2.1" and the fixed note.
    static DayPage day(const std::string& date, const std::string& rotation) {
        return {date, "Primo " + rotation + "\nSecondo " + rotation, "Menu primaverile"};
    }
    // A day outside the file shows "NON CARICATO" as its dishes and no note.
    static DayPage notLoaded(const std::string& date) { return {date, "NON CARICATO", ""}; }
};

TEST_F(SchoolMenus, SchoolsListInFileOrderAndTheTappedSchoolsFile) {
    server.on(schoolsPath, json(fixture("scuole.json")));
    server.on(rodariPath, json(fixture("primaria_rodari.json")));
    start();
    ASSERT_TRUE(app->openMenu("Menu Scuola"));
    EXPECT_EQ(app->title(), "Menu Scuole");
    // The rows keep the order of the file; they are not sorted.
    EXPECT_EQ(app->rows(), (std::vector<std::string>{"Scuola dell'infanzia Arcobaleno", "Scuola primaria G. Rodari",
                                                     "Scuola secondaria A. Manzoni"}));
    // rowValues, from the base class, gives each row's value: the name of that school's file
    // without its extension.
    EXPECT_EQ(rowValues(),
              (std::vector<std::string>{"infanzia_arcobaleno", "primaria_rodari", "secondaria_manzoni"}));
    EXPECT_FALSE(app->indicatorShown());

    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->title(), "Scuola primaria G. Rodari");
    EXPECT_TRUE(app->hasBack());
    // Exactly one request: opening the school downloads its file once.
    EXPECT_EQ(server.requestsFor(rodariPath).size(), 1u);
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(newToasts().empty());
}

TEST_F(SchoolMenus, OnAWednesdayElevenPagesOpenOnTodayWithTheLastValidDayInside) {
    server.on(schoolsPath, json(fixture("scuole.json")));
    server.on(rodariPath, json(fixture("primaria_rodari.json")));
    // On a Wednesday the expected pages run from the Wednesday before to the Wednesday after,
    // weekdays only. That makes 11 pages, with today at index 5.
    startAt("2024-05-15T10:00");
    openRodari();

    // Rotation from Monday 15 April: 13 May is week 5, that is week 1; 20 May week 2.
    EXPECT_EQ(dayPages(), (std::vector<DayPage>{
                              notLoaded("mercoledì 8 maggio"),
                              notLoaded("giovedì 9 maggio"),
                              notLoaded("venerdì 10 maggio"),
                              day("lunedì 13 maggio", "1.1"),
                              day("martedì 14 maggio", "1.2"),
                              day("mercoledì 15 maggio", "1.3"),
                              day("giovedì 16 maggio", "1.4"),
                              day("venerdì 17 maggio", "1.5"),
                              day("lunedì 20 maggio", "2.1"),
                              day("martedì 21 maggio", "2.2"),
                              day("mercoledì 22 maggio", "2.3"),
                          }));
    // The panels sit side by side in the scroll view: panel i starts at i page widths.
    const auto& module = *civora::Modscuola::instance();
    const double width = module.iwidth;
    // Each page is expected to be the full 375-point screen width.
    EXPECT_EQ(width, 375);
    EXPECT_GT(module.iheight, 0);
    ASSERT_EQ(module.panels.size(), 11u);
    for (std::size_t i = 0; i < module.panels.size(); ++i) {
        // For example, panel 3 starts at 375 × 3 = 1125.
        EXPECT_DOUBLE_EQ(module.panels[i]->left(), width * static_cast<double>(i)) << i;
        EXPECT_DOUBLE_EQ(module.panels[i]->width(), width) << i;
        EXPECT_DOUBLE_EQ(module.panels[i]->height(), module.iheight) << i;
    }
    // 11 panels give a content width of 11 × 375 = 4125. An offset of 5 × 375 = 1875 puts today's
    // page, index 5, in view.
    EXPECT_DOUBLE_EQ(module.scview->contentWidth(), width * 11);
    EXPECT_DOUBLE_EQ(module.scview->offsetX(), width * 5);
}

TEST_F(SchoolMenus, OnASundayTenPagesOpenOnTheNextMonday) {
    server.on(schoolsPath, json(fixture("scuole.json")));
    server.on(rodariPath, json(fixture("primaria_rodari.json")));
    // On a Sunday there are only ten pages: from the Monday before to the Friday of the coming
    // week, with weekends skipped. The next Monday sits at index 5.
    startAt("2024-05-19T18:30");
    openRodari();

    const auto pages = dayPages();
    ASSERT_EQ(pages.size(), 10u);
    EXPECT_EQ(pages.front().date, "lunedì 13 maggio");
    EXPECT_EQ(pages[5], day("lunedì 20 maggio", "2.1"));
    // The last Friday lies beyond the days in the fixture, so it shows as not loaded.
    EXPECT_EQ(pages.back(), notLoaded("venerdì 24 maggio"));
    const auto& module = *civora::Modscuola::instance();
    // An offset of five pages opens on the next Monday rather than on the Sunday itself.
    EXPECT_DOUBLE_EQ(module.scview->offsetX(), module.iwidth * 5.0);
}

// A download that fails is told by a short toast, so the empty page never
// passes for "no school" or "no menu"; a malformed file only goes to the log.
TEST_F(SchoolMenus, FailedOrMalformedFilesLeaveAnEmptyPageAndHideTheIndicator) {
    // Each case replaces only the schools reply. `toasts` lists the toast texts expected from that
    // case alone.
    const struct {
        TestServer::Reply schools;
        std::vector<std::string> toasts;
    } lists[] = {
        {status(500), {"Connessione non presente"}},  // the runtime logs the failure too
        {json("<html>errore</html>"), {}},            // not JSON
        {json(R"({"Nome": "x"})"), {}},               // not a list
    };
    // The handlers capture these replies by reference, so assigning `schools` or `menu` inside the
    // loops changes what the next request gets without registering the paths again.
    TestServer::Reply schools, menu;
    server.on(schoolsPath, [&schools](const TestServer::Request&) { return schools; });
    server.on(rodariPath, [&menu](const TestServer::Request&) { return menu; });
    start();
    // The texts of the toasts shown since `before` of them had been shown.
    const auto toastsSince = [this](std::size_t before) {
        std::vector<std::string> texts;
        const auto all = newToasts();
        for (std::size_t i = before; i < all.size(); ++i) texts.push_back(all[i]["text"].toText());
        return texts;
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.schools.body);
        schools = c.schools;
        const auto logged = app->log().size();
        const auto toasts = newToasts().size();
        ASSERT_TRUE(app->openMenu("Menu Scuola"));
        EXPECT_EQ(app->title(), "Menu Scuole");
        EXPECT_TRUE(app->rows().empty());
        // The log must grow in every case, both for an HTTP error and for a body that is
        // malformed.
        EXPECT_GT(app->log().size(), logged);
        EXPECT_FALSE(app->indicatorShown());
        EXPECT_EQ(toastsSince(toasts), c.toasts);
    }

    const struct {
        TestServer::Reply menu;
        std::string title;
        std::size_t pages;
        std::vector<std::string> toasts;
    } menus[] = {
        {status(404), "", 0, {"Connessione non presente"}},
        {json("[1, 2]"), "", 0, {}},
        {json("not json"), "", 0, {}},
        {json(R"({"name": "Scuola", "menu": 3})"), "Scuola", 11, {}},
    };
    // A valid schools list is restored so that row 1 exists to tap in the cases below.
    schools = json(fixture("scuole.json"));
    ASSERT_TRUE(app->openMenu("Menu Scuola"));
    // Each case taps the school, checks the page and goes back, so every tap starts from the
    // schools list.
    for (const auto& c : menus) {
        SCOPED_TRACE(c.menu.body);
        menu = c.menu;
        const auto logged = app->log().size();
        const auto toasts = newToasts().size();
        ASSERT_TRUE(app->tapRow(1));
        EXPECT_TRUE(app->hasBack());
        EXPECT_EQ(app->title(), c.title);
        EXPECT_EQ(dayPages().size(), c.pages);
        EXPECT_GT(app->log().size(), logged);
        EXPECT_FALSE(app->indicatorShown());
        EXPECT_EQ(toastsSince(toasts), c.toasts);
        // A menu that is not a list: every day shows the empty text.
        for (const auto& page : dayPages()) EXPECT_EQ(page.dishes, "");
        // Going back returns to the schools list before the next case taps again.
        ASSERT_TRUE(app->back());
    }
    // newToastsAreShort comes from the base class; every toast shown in this test must be a short
    // one.
    EXPECT_TRUE(newToastsAreShort());
}

TEST_F(SchoolMenus, ADragTurnsTheDayPagesOnePageAtATime) {
    server.on(schoolsPath, json(fixture("scuole.json")));
    server.on(rodariPath, json(fixture("primaria_rodari.json")));
    startAt("2024-05-15T10:00");
    openRodari();
    const auto& module = *civora::Modscuola::instance();
    // One page is one screen width, and every offset below is a whole multiple of it.
    const double page = module.iwidth;
    ASSERT_DOUBLE_EQ(module.scview->offsetX(), page * 5);
    // x1 and x2 are pointer x positions at height 300. restMs is how long the pointer holds still
    // before release, with 0 meaning a flick. pageAfter is the page index expected afterwards.
    const struct {
        const char* what;
        double x1, x2;
        int restMs;
        double pageAfter;
    } drags[] = {
        {"a flick to the left: the next day", 300, 200, 0, 6},
        {"less than half a page, let go still: the same day", 300, 150, 300, 6},
        {"more than half a page, let go still: that day", 60, 300, 300, 5},
        {"a flick to the right: the day before", 100, 200, 0, 4},
    };
    // The drags run in sequence, each starting where the one before left off: 5 → 6 → 6 → 5 → 4.
    // The third drag moves 240 points, which is more than half of 375 (187.5), so it turns the
    // page. The second moves 150 points, which is less, so it does not.
    for (const auto& d : drags) {
        ASSERT_TRUE(app->drag(d.x1, 300, d.x2, 300, d.restMs)) << d.what;
        EXPECT_DOUBLE_EQ(module.scview->offsetX(), page * d.pageAfter) << d.what;
    }
}

}  // namespace
