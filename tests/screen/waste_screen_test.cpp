// Waste collection through the whole application: the street choice on first
// use, the stored zone (kept across processes), "Cambia via", and what a
// failed download, a malformed streets file or a broken store leaves.

#include <filesystem>
#include <fstream>

#include "platform/json.h"
#include "support/deployment_file.h"
#include "support/drive_run.h"
#include "support/push_alert.h"
#include "waste_fixtures.h"

namespace {

using namespace wastetest;
using platform::Value;

TEST_F(WasteScreen, FirstUseWithoutADatabaseShowsTheStreetChoice) {
    start();
    // start() makes the documents folder but no store file, so the file found later can only have
    // been made by opening the waste page.
    ASSERT_FALSE(std::filesystem::exists(documents() + "/civora.db"));
    // The count is taken after start-up, so toasts raised while the application started do not
    // count against the page.
    const auto toasts = app->toasts().size();
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();

    EXPECT_EQ(app->title(), "Raccolta rifiuti");
    EXPECT_TRUE(streetChoiceShown());
    EXPECT_EQ(zoneLabel(), "");
    EXPECT_FALSE(app->indicatorShown());
    // sv is read straight from the Rifiuti singleton; it must exist before its items are read,
    // hence the fatal assertion.
    const auto box = civora::Rifiuti::instance()->sv;
    ASSERT_TRUE(box);
    // Five records of zone.json, kept in file order; "Via Roma" appears twice as two separate
    // records, not merged.
    ASSERT_EQ(box->allitems.size(), 5u);
    std::vector<std::string> texts;
    for (const auto& item : box->allitems.items()) texts.push_back(item.as<civora::itemsv>()->Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Via Roma", "Via Garibaldi", "Piazza Duomo", "Via Roma",
                                               "Vicolo Stretto"}));
    // The store exists now although nothing was picked: opening the page alone creates it, with no
    // ZONARIFIUTI key in it.
    EXPECT_TRUE(std::filesystem::exists(documents() + "/civora.db")) << "the store is created on first use";
    EXPECT_TRUE(storedZone().isNull());
    EXPECT_EQ(app->toasts().size(), toasts);
}

// Each case types a filter and taps a row of the filtered list; the stored value keeps the JSON
// type that ZONA has in the file, so a number 2 stays a number and text "1" stays text.
TEST_F(WasteScreen, APickedStreetStoresItsOwnZoneAsTheFileGivesItAndShowsItsPage) {
    start();
    const struct {
        std::string typed;
        int row;
        Value stored;
        std::string label;
    } cases[] = {
        {"garibaldi", 0, Value(2), "ZONA 2"},      // a number stays a number
        {"via roma", 0, Value("1"), "ZONA 1"},     // two streets of one name: each its own zone
        {"via roma", 1, Value("2"), "ZONA 2"},
    };
    // All cases run in one process: from the second case on a zone label is shown, so pick() goes
    // through "Cambia via" (tag SETTING) instead of the side menu.
    for (const auto& c : cases) {
        pick(c.typed, c.row);
        EXPECT_EQ(storedZone(), c.stored) << c.typed;
        // Value equality alone is paired with a type check, so that text "2" and the number 2 are
        // told apart.
        EXPECT_EQ(storedZone().type(), c.stored.type()) << c.typed;
        EXPECT_EQ(zoneLabel(), c.label) << c.typed;
        EXPECT_FALSE(streetChoiceShown());
        // After a pick the bar's right side holds just the one button, shown as text#tag.
        EXPECT_EQ(rightButtons(), std::vector<std::string>{"Cambia via#SETTING"});
    }
}

TEST_F(WasteScreen, AStreetTooWideForItsRowEndsWithAnEllipsisAndKeepsItsWholeText) {
    const std::string wide = "Via del Lungo Canale della Bonifica Bergamasca Occidentale";
    // The raw strings are joined around `wide`, so the long name goes into the JSON as it stands.
    streets = json(R"([{"NOME": "Via Roma", "ZONA": "1"}, {"NOME": ")" + wide + R"(", "ZONA": "2"}])");
    start();
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
    // Typing lowercase "via" lists both streets, whose names start with "Via", in file order.
    ASSERT_TRUE(app->type("via")) << app->lastError();
    const platform::List rows = app->dump()["list"].asList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.get(0)["text"].toText(), "Via Roma");
    // "cut" tells whether the row shows its text shortened; the dumped "text" holds the whole name
    // either way.
    EXPECT_FALSE(rows.get(0)["cut"].toBool());
    EXPECT_EQ(rows.get(1)["text"].toText(), wide);
    EXPECT_TRUE(rows.get(1)["cut"].toBool());

    // Tapped, it is picked like any other street.
    ASSERT_TRUE(app->tapRow(1)) << app->lastError();
    // The wide street's zone is stored as the text "2", as the file gives it.
    EXPECT_EQ(storedZone(), Value("2"));
}

TEST_F(WasteScreen, KeysTypedWhileAPushMessageCoversTheStreetChoiceReachNeitherTheFieldNorItsList) {
    streets = json(R"([{"NOME": "Via Roma", "ZONA": "1"}, {"NOME": "Viale Europa", "ZONA": "2"}])");
    start();
    // Reads the first text field from a fresh dump at each call, so every check sees the current
    // text.
    const auto fieldText = [&] { return app->views("textfield").at(0)["text"].toText(); };
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
    ASSERT_TRUE(app->type("via")) << app->lastError();
    const std::vector<std::string> both{"Via Roma", "Viale Europa"};
    ASSERT_EQ(app->rows(), both);

    // The alert arrives while the street choice is shown; waitIdle lets its dialog come up before
    // the keys.
    testsupport::deliverAlert("Strada chiusa per lavori");
    ASSERT_TRUE(app->waitIdle());
    ASSERT_EQ(app->dialogs().size(), 1u);
    // With the dialog on top, "le" changes neither the field's "via" nor the two rows.
    ASSERT_TRUE(app->keys("le"));
    EXPECT_EQ(fieldText(), "via");
    EXPECT_EQ(app->rows(), both);

    // After OK the keys go on into the field.
    ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    // Dismissing the dialog by itself types nothing and filters nothing.
    EXPECT_EQ(fieldText(), "via");
    EXPECT_EQ(app->rows(), both);
    ASSERT_TRUE(app->keys("le"));
    // The keys now append to the field: "via" + "le" gives "viale", which only "Viale Europa"
    // matches.
    EXPECT_EQ(fieldText(), "viale");
    EXPECT_EQ(app->rows(), std::vector<std::string>{"Viale Europa"});
}

TEST_F(WasteScreen, AStoredZoneIsShownAtOnceByANewProcessOnTheSameDocuments) {
    start();
    pick("garibaldi", 0);
    ASSERT_EQ(zoneLabel(), "ZONA 2");
    // Requests for the streets file so far; the second process must not add one.
    const auto streetRequests = server.requestsFor(zonePath).size();

    // This process keeps running, as a killed one would never close the store.
    const std::string deployment = app->dataDir() + "/deployment.json";
    // The second process gets the same deployment from a file and the same data folder, so it
    // opens the same civora.db.
    testsupport::writeDeploymentFile(platform::deployment(), deployment);
    // The drive run opens the menu entry and then dumps the screen; its one output line is that
    // dump as JSON.
    const testsupport::DriveRun run = testsupport::runDrive(
        {"--deployment", deployment, "--data-dir", app->dataDir(), "menu:Raccolta rifiuti", "dump"});
    // When the run fails, its first output line is shown as the reason.
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    ASSERT_EQ(run.lines.size(), 1u);
    const Value screen = platform::parseJson(run.lines[0]);

    EXPECT_EQ(screen["title"].toText(), "Raccolta rifiuti");
    std::vector<std::string> labels;
    bool field = false;
    for (const auto& v : screen["views"].asList().items()) {
        if (v["type"].toText() == "label") labels.push_back(v["text"].toText());
        field |= v["type"].toText() == "textfield";
    }
    ASSERT_FALSE(labels.empty());
    // The first label is the zone label, read from the store that the first process wrote.
    EXPECT_EQ(labels[0], "ZONA 2");
    EXPECT_FALSE(field) << "no street choice";
    EXPECT_EQ(server.requestsFor(zonePath).size(), streetRequests) << "the streets are not downloaded again";
}

TEST_F(WasteScreen, CambiaViaForgetsTheZoneAtOnceSoLeavingShowsTheStreetChoiceNextTime) {
    start();
    pick("duomo", 0);
    // Piazza Duomo's zone in the fixture is the text "3".
    ASSERT_EQ(storedZone(), Value("3"));

    ASSERT_TRUE(app->tapTag("SETTING")) << app->lastError();
    // The zone is cleared as soon as "Cambia via" is tapped, before any new street is picked.
    EXPECT_TRUE(storedZone().isNull());
    EXPECT_TRUE(streetChoiceShown());
    EXPECT_EQ(rightButtons(), std::vector<std::string>{"Cambia via#SETTING"}) << "the button stays";

    // Back leads to the home page; reopening finds nothing stored and shows the street choice
    // again.
    ASSERT_TRUE(app->back());
    ASSERT_EQ(app->title(), "Civora");
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
    EXPECT_TRUE(streetChoiceShown());
    EXPECT_EQ(zoneLabel(), "");
}

TEST_F(WasteScreen, FailedStreetsDownloadToastsAndLeavesTheBoxWithoutStreets) {
    // A 500 reply for the streets file; the configuration is still answered normally.
    streets = TestServer::Reply{500, "error", "text/plain", 0};
    start();
    const int before = toastCount("Connessione non presente");
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
    // Exactly one more toast with that text is raised by opening the page once.
    EXPECT_EQ(toastCount("Connessione non presente"), before + 1);
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(streetChoiceShown());
    EXPECT_EQ(civora::Rifiuti::instance()->sv->allitems.size(), 0u);
}

// The cases share one process: each swaps the reply that is served next, and reopening the page
// downloads it again.
TEST_F(WasteScreen, MalformedStreetsFilesAreLoggedAndLeaveTheAppRunning) {
    const struct {
        std::string body;
        std::size_t items;
        std::string logged;
    } cases[] = {
        {"<html>non trovato</html>", 0, "Streets file: "},
        {R"({"NOME": "Via Roma", "ZONA": "1"})", 0, "Streets file is not a JSON array"},
        {R"([{"NOME": "Via Roma", "ZONA": "1"}, "Via Verdi", 7])", 1, "record 1 is not an object"},
    };
    start();
    for (const auto& c : cases) {
        streets = json(c.body);
        // The log size is taken before each opening, so each case has to add its own log line.
        const auto logged = app->log().size();
        ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << c.body;
        EXPECT_FALSE(app->indicatorShown()) << c.body;
        EXPECT_TRUE(streetChoiceShown()) << c.body;
        // In the last case only the one object record becomes a street; the log names record 1,
        // the first bad one.
        EXPECT_EQ(civora::Rifiuti::instance()->sv->allitems.size(), c.items) << c.body;
        EXPECT_GT(app->log().size(), logged) << c.body;
        EXPECT_TRUE(app->logHas(c.logged)) << c.body;
    }
    // The app still runs: a good file gives its streets.
    streets = json(fixture("zone.json"));
    // After the bad files, the good fixture gives its five streets again in the same process.
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
    EXPECT_EQ(civora::Rifiuti::instance()->sv->allitems.size(), 5u);
}

// A store file that is no database, or a folder in its place: logged, and the
// street choice shown; a pick still shows its zone, which the store cannot keep.
class BrokenStore : public WasteScreen {
protected:
    // The bad file or folder is put at the store path after start(), and so before the page first
    // opens the store.
    void check(bool folder) {
        start();
        const std::string file = documents() + "/civora.db";
        if (folder)
            std::filesystem::create_directories(file);
        else
            std::ofstream(file) << "ZONARIFIUTI=2 -- questo non è un database SQLite, solo testo qualunque.\n";
        const auto logged = app->log().size();
        ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
        EXPECT_TRUE(streetChoiceShown());
        EXPECT_GT(app->log().size(), logged);
        // The store's failure is logged with a line holding "Key-value store"; the page still
        // shows the street choice and no busy indicator.
        EXPECT_TRUE(app->logHas("Key-value store"));
        EXPECT_FALSE(app->indicatorShown());

        ASSERT_TRUE(app->type("garibaldi"));
        ASSERT_TRUE(app->tapRow(0));
        // The zone page is still built from the pick, whether or not the store kept the zone.
        EXPECT_EQ(zoneLabel(), "ZONA 2");
        EXPECT_FALSE(app->indicatorShown());
    }
};

TEST_F(BrokenStore, AFileThatIsNoDatabase) { check(false); }

TEST_F(BrokenStore, AFolderInPlaceOfTheFile) { check(true); }

// A streets file whose every street holds "a", and every third one "az".
TestServer::Reply manyStreets(int count) {
    // All names hold an "a", in "Via" or in "Piazza"; only the Piazza names (i % 3 == 2) hold
    // "az". Zones cycle "1" to "4" as text: i = 2 gives "Piazza 2" in zone "3". 60 streets give 20
    // Piazza names.
    platform::List list;
    for (int i = 0; i < count; ++i) {
        platform::Map street;
        street.put("NOME", (i % 3 == 2 ? "Piazza " : "Via ") + std::to_string(i));
        street.put("ZONA", std::to_string(i % 4 + 1));
        list.add(street);
    }
    return json(platform::toJson(list));
}

class StreetPickList : public WasteScreen {
protected:
    // The base SetUp's handlers read `streets` at each request, so replacing it afterwards still
    // takes effect when start() downloads.
    void SetUp() override {
        WasteScreen::SetUp();
        streets = manyStreets(60);
        start();
        ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
        ASSERT_TRUE(app->type("a")) << app->lastError();
        // Every street matches "a", so all 60 are listed.
        ASSERT_EQ(app->rows().size(), 60u);
    }
    // The pick list stands under the 44 high bar and the 60 high field; its rows are 44 high.
    static double rowMiddle(int row) { return 44 + 60 + 22 + 44 * row; }
    // scrollY of the first table in the dump, that is, how far the pick list has scrolled.
    double pickListScrolled() const { return app->views("table").at(0)["scrollY"].toNumber(); }
    std::string fieldText() const { return app->views("textfield").at(0)["text"].toText(); }
};

TEST_F(StreetPickList, AShortDragOnAStreetChoosesNothingAndStoresNothing) {
    // A 20 dip upward drag starting on row 2 scrolls the list and is not taken as a tap.
    ASSERT_TRUE(app->drag(180, rowMiddle(2), 180, rowMiddle(2) - 20)) << app->lastError();
    EXPECT_TRUE(streetChoiceShown());
    EXPECT_EQ(fieldText(), "a");
    EXPECT_EQ(app->rows().size(), 60u) << "the list was closed";
    EXPECT_TRUE(storedZone().isNull());
    // The list has moved by the drag, so the gesture reached it.
    EXPECT_GT(pickListScrolled(), 0);
}

TEST_F(StreetPickList, EachNewFilteringShowsItsFirstMatchAtTheTop) {
    // Each drag moves 450 (600 to 150), so two give the 900 that the exact check expects.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(app->drag(180, 600, 180, 150, 100)) << app->lastError();
    ASSERT_EQ(pickListScrolled(), 900);
    // "z" is appended to "a": "az" keeps only the 20 Piazza rows, starting with "Piazza 2", and
    // the list goes back to its top.
    ASSERT_TRUE(app->type("z")) << app->lastError();
    ASSERT_EQ(app->rows().size(), 20u);
    EXPECT_EQ(app->rows().front(), "Piazza 2");
    EXPECT_EQ(pickListScrolled(), 0);
}

}  // namespace
