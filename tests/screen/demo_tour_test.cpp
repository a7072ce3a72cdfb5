// The demo town end to end, as scripts/run shows it: civora-devserver serving
// demo/ on a free port, and civora-drive walking through every built
// side-menu entry of the app pointed at it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <iterator>
#include <vector>

#include "platform/json.h"
#include "support/devserver_process.h"
#include "support/drive_run.h"
#include "support/temp_dir.h"

using platform::Value;

namespace {

namespace fs = std::filesystem;

// CIVORA_SOURCE_DIR comes from the build. Every demo file that the expectations are read from
// lives under this directory.
const fs::path kDemo = fs::path(CIVORA_SOURCE_DIR) / "demo";
// The day both the devserver's placeholders and the app's clock are pinned to: a Monday.
constexpr const char* kToday = "2026-12-14";

// Reads the whole file as bytes and parses it as JSON, so the expectations follow whatever the
// demo data holds.
Value demoJson(const fs::path& file) {
    std::ifstream in(kDemo / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return platform::parseJson(text.str());
}

// "Newsletter del dd/MM/yyyy" for the newest file of the demo's newsletter archive.
std::string newestNewsletterRow() {
    // The stems are compared as plain strings, so the greatest one is the newest only when the
    // names start with a zero-padded year, month and day. substr then takes the day at offset 8,
    // the month at 5 and the year at 0, turning "yyyy-MM-dd" into "dd/MM/yyyy".
    std::string newest;
    for (const auto& entry : fs::directory_iterator(kDemo / "repos/comune-orvenzo/newsletter/archivio"))
        newest = std::max(newest, entry.path().stem().string());
    return "Newsletter del " + newest.substr(8, 2) + "/" + newest.substr(5, 2) + "/" + newest.substr(0, 4);
}

// The streets of the demo whose name holds `typed`, ignoring ASCII case, in file order.
std::vector<std::string> streetsHolding(const std::string& typed) {
    // The cast to unsigned char keeps tolower defined for bytes above 127. Only ASCII letters
    // change case, matching the function's contract.
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::vector<std::string> out;
    // The street names sit in each entry's NOME field. File order is kept, so front() is the first
    // matching street in the file, which is row 0 after typing.
    const Value streets = demoJson("repos/Civora/raccoltarifiuti/zone.json");
    for (const Value& street : streets.asList().items())
        if (lower(street["NOME"].toText()).find(lower(typed)) != std::string::npos)
            out.push_back(street["NOME"].toText());
    return out;
}

std::size_t newsletterCount() {
    // Counts every directory entry of the archive, which is the number of rows the newsletter list
    // must show.
    const auto entries = fs::directory_iterator(kDemo / "repos/comune-orvenzo/newsletter/archivio");
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}

// What one screen of the tour must show after its commands.
struct Screen {
    // Driver commands run before this screen's dump. They are empty for the start screen.
    std::vector<std::string> commands;
    std::string title;
    std::size_t rows;   // rows of the topmost list; 0 for a web page
    std::string shows;  // the first row begins with it, or the web page's HTML holds it
    std::string everyRow = "";  // a pattern every row's text holds somewhere; empty: none
    // Pages of views alone (no list, no web view): a label or text view that holds this text, at least these
    // pictures, and buttons with these texts.
    std::string label = "";
    // A lower bound on the number of image views, not an exact count.
    std::size_t pictures = 0;
    // Each listed text must appear among the page's button texts, in any order.
    std::vector<std::string> buttons = {};
};

// The side menu's entries, without their icon glyphs, in order.
const std::vector<std::string> kMenuEntries = {
    "Home", "Comune di Orvenzo", "Newsletter Orvenzo", "Storico Atti Orvenzo", "Comune di Orvenzo",
    "Live in Orvenzo", "Sport", "InfoCittà", "Mappe", "Farmacia di turno", "Raccolta rifiuti", "Menu Scuola",
    "Menu del Giorno", "Fornolista", "Disclaimer", "Valuta sull'App Store"};

// Every toast so far (a dump lists them all) and every failed request of the log.
void expectNoFailureShown(const Value& shown) {
    // A dump lists every toast shown so far. Any toast fails the test, so checking the last dump
    // covers the whole run.
    for (const Value& toast : shown["toasts"].asList().items()) ADD_FAILURE() << "toast: " << toast["text"].toText();
    for (const Value& line : shown["log"].asList().items())
        EXPECT_EQ(line.toText().find("ResponseError"), std::string::npos) << line.toText();
}

// Each test gets its own devserver on a free port, with its placeholders pinned to kToday, and a
// fresh temporary data directory for the app.
class DemoTour : public ::testing::Test {
public:
    // The tool run on the demo town, the clock pinned to its day.
    testsupport::DriveRun driveCommands(const std::vector<std::string>& commands) const {
        // Points the tool at the devserver's deployment and pins the app's clock to 09:30 of the
        // pinned day in the Rome time zone. The screen commands follow these options.
        std::vector<std::string> arguments = {"--deployment", server.deploymentFile(), "--now",
                                              std::string(kToday) + "T09:30", "--tz", "Europe/Rome",
                                              "--data-dir", data.path()};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        return testsupport::runDrive(arguments);
    }
    // Public so that expectEveryListAnswersAfter, a free function, can build the event URLs it
    // expects.
    int port() const { return server.port(); }

protected:
    // Members are built in declaration order, so the server starts before the data directory is
    // created.
    testsupport::DevserverProcess server{kDemo.string(), kToday};
    testsupport::TempDir data;

    // Each screen's commands, then a dump.
    testsupport::DriveRun drive(const std::vector<Screen>& screens) const {
        // Each screen's commands are followed by a "dump". A successful run therefore prints
        // exactly one JSON line per screen, which the tests check.
        std::vector<std::string> commands;
        for (const Screen& screen : screens) {
            commands.insert(commands.end(), screen.commands.begin(), screen.commands.end());
            commands.push_back("dump");
        }
        return driveCommands(commands);
    }
};

}  // namespace

TEST_F(DemoTour, EveryBuiltMenuEntryShowsItsTitleAndTheDemoContent) {
    const Value news = demoJson("news/newsorvenzo.json")["NewDataSet"]["Table"];
    const Value acts = demoJson("news/storicoatti.json");
    // Attachments are keyed by an act's ID. These are the first act's attachments, which "row:0"
    // opens.
    const Value attachments = demoJson("news/allegati.json")[acts.asList().get(0)["ID"].toText()];
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    ASSERT_GE(news.asList().size(), 30u);
    ASSERT_TRUE(news.asList().get(0).asMap().contains("IMG")) << "the first news item shows a picture";
    ASSERT_GE(attachments.asList().size(), 1u) << "the first act has attachments";
    const Value categories = demoJson("repos/Civora/infocitta/menu.json");
    // Index 2 matches the "row:2" tap on the InfoCittà list.
    const Value category = categories.asList().get(2);
    const Value entities = demoJson("repos/Civora/infocitta/" + category["Link"].toText() + ".json");
    const Value entity = entities.asList().get(0);
    // An entity page shows one row per contact, address and calendar entry, so its row count is
    // the sum of the three lists.
    const std::size_t entityItems = entity["Contacts"].asList().size() + entity["Addresses"].asList().size() +
                                    entity["Calendar"].asList().size();
    ASSERT_EQ(categories.asList().size(), 10u);
    ASSERT_GE(entityItems, 4u) << "the demo entity shows contacts, an address and calendars";
    const Value restaurants = demoJson("repos/Civora/config/menudelgiorno.json");
    const Value pizzerias = demoJson("repos/Civora/fornolista/menu.json");
    // "type:via" followed by "row:0" opens the first street holding "via". Its zone is then looked
    // up by exact name to find the collection days.
    const std::string street = streetsHolding("via").front();
    std::string zone;
    const Value streets = demoJson("repos/Civora/raccoltarifiuti/zone.json");
    for (const Value& entry : streets.asList().items())
        if (entry["NOME"].toText() == street) zone = entry["ZONA"].toText();
    const Value waste = demoJson("repos/Civora/raccoltarifiuti/config.json");

    // One entry per dump, in order. The start page shows a web page, "tap:#left" opens the drawer
    // with one row per menu entry, and each "back" returns to the list the previous row was tapped
    // on. The view-only entries leave rows and shows empty and fill the label, the pictures and
    // the buttons instead.
    const std::vector<Screen> screens = {
        {{}, "Civora", 0, "Oggi è lunedì 14 dicembre 2026."},
        {{"tap:#left"}, "Civora", kMenuEntries.size(), "\uF015 Home"},
        {{"menu:Home"}, "Civora", 0, "Benvenuti a Orvenzo"},
        {{"menu:Comune di Orvenzo"}, "News Comune di Orvenzo", news.asList().size(),
         news.asList().get(0)["Titolo"].toText()},
        {{"row:0"}, "News", 0, base + "/upload/orvenzo/notizie/" + news.asList().get(0)["IMG"].toText()},
        {{"back", "menu:Newsletter Orvenzo"}, "Newsletter Orvenzo", newsletterCount(), newestNewsletterRow(),
         R"(^Newsletter del \d\d/\d\d/\d{4}$)"},
        {{"row:0"}, "Newsletter", 0, "Orvenzo Informa"},
        {{"back", "menu:Storico Atti Orvenzo"}, "Storico Atti Orvenzo", acts.asList().size(), "Registro: ",
         R"(\nData Registro: \d\d/\d\d/\d{4} Data documento: \d\d/\d\d/\d{4}\n)"},
        {{"row:0"}, "Storico atti - Dettaglio", attachments.asList().size(),
         attachments.asList().get(0)["TITOLO"].toText()},
        {{"back", "menu:Disclaimer"}, "Disclaimer", 0, "Note legali"},
        {{"menu:InfoCittà"}, "InfoCittà", categories.asList().size(), categories.asList().get(0)["Nome"].toText()},
        {{"row:2"}, category["Nome"].toText(), entities.asList().size(), entity["Name"].toText()},
        {{"row:0"}, entity["Name"].toText(), entityItems,
         "\uE0B0\n" + entity["Contacts"].asList().get(0)["Title"].toText()},
        // The shifts file always holds yesterday's and today's shifts, with a day shift today.
        {{"back", "back", "menu:Farmacia di turno"}, "Farmacie di turno", 3,
         "Farmacia di turno fino alle ore 8.30\n", R"(^Farmacia di turno .*\n.+ - .+\n\nTelefono: )"},
        {{"menu:Menu del Giorno"}, "Menu del giorno", restaurants.asList().size(),
         restaurants.asList().get(0)["Nome"].toText()},
        {{"row:0"}, "Menu lunedì 14 dicembre 2026", 0, "", "", restaurants.asList().get(0)["Nome"].toText(), 4},
        {{"back", "menu:Fornolista"}, "Fornolista", pizzerias.asList().size(),
         "   " + pizzerias.asList().get(0)["Type"].toText() + "\n" + pizzerias.asList().get(0)["Title"].toText(),
         "\n"},
        {{"row:0"}, pizzerias.asList().get(0)["Title"].toText(), 0, "", "", "", 3},
        {{"back", "menu:Raccolta rifiuti", "type:via"}, "Raccolta rifiuti", streetsHolding("via").size(), street},
        // The street's zone: its collection days and the exposure note.
        {{"row:0"}, "Raccolta rifiuti", 0, "", "", waste["NOTE"].toText(), 0,
         {waste["ZONE"][zone]["DAY1"]["NAME"].toText(), waste["ZONE"][zone]["DAY2"]["NAME"].toText()}},
    };
    // The chosen street must have a zone in the zone file, or the last screen's expected days
    // would be read from an empty key.
    ASSERT_FALSE(zone.empty());
    const testsupport::DriveRun run = drive(screens);
    // On a non-zero exit, the first output line, usually the tool's error, explains the failure.
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    ASSERT_EQ(run.lines.size(), screens.size());

    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& expected = screens[i];
        const Value shown = platform::parseJson(run.lines[i]);
        SCOPED_TRACE(expected.title + " after screen " + std::to_string(i));
        // Every screen must be settled: no timeout, the expected title, no busy indicator, no open
        // dialog and no failure shown.
        EXPECT_FALSE(shown["timeout"].toBool());
        EXPECT_EQ(shown["title"].toText(), expected.title);
        EXPECT_FALSE(shown["indicator"]["shown"].toBool());
        EXPECT_EQ(shown["dialogs"].asList().size(), 0u);
        expectNoFailureShown(shown);

        // A page of views alone is checked only by its views. The continue skips the list and web
        // checks, which do not apply to it.
        if (!expected.label.empty() || expected.pictures > 0) {
            std::size_t pictures = 0;
            // Starts out true when no label is expected, so only a wanted label can turn it false.
            bool labelShown = expected.label.empty();
            std::vector<std::string> buttons;
            for (const Value& view : shown["views"].asList().items()) {
                // The comparison adds 1 for each image view and 0 for anything else.
                pictures += view["type"].toText() == "image";
                const bool text = view["type"].toText() == "label" || view["type"].toText() == "textview";
                labelShown = labelShown || (text && view["text"].toText().find(expected.label) != std::string::npos);
                if (view["type"].toText() == "button") buttons.push_back(view["text"].toText());
            }
            EXPECT_TRUE(labelShown) << expected.label;
            EXPECT_GE(pictures, expected.pictures);
            for (const std::string& button : expected.buttons)
                EXPECT_NE(std::find(buttons.begin(), buttons.end(), button), buttons.end()) << button;
            continue;
        }
        const auto& rows = shown["list"].asList();
        // Zero rows marks a web page: its HTML must hold the expected text and no unfilled "{{"
        // placeholder.
        if (expected.rows == 0) {
            const std::string html = shown["web"]["html"].toText();
            EXPECT_NE(html.find(expected.shows), std::string::npos) << html;
            EXPECT_EQ(html.find("{{"), std::string::npos) << "every placeholder is filled in";
            continue;
        }
        ASSERT_EQ(rows.size(), expected.rows);
        // rfind with position 0 succeeds only at index 0, so this is a prefix test.
        EXPECT_EQ(rows.get(0)["text"].toText().rfind(expected.shows, 0), 0u) << rows.get(0)["text"].toText();
        if (shown["drawerOpen"].toBool()) {
            for (std::size_t entry = 0; entry < kMenuEntries.size(); ++entry) {
                const std::string text = rows.get(entry)["text"].toText();
                EXPECT_EQ(text.substr(text.find(' ') + 1), kMenuEntries[entry]);
            }
        }
        // An empty pattern means no per-row check. Otherwise regex_search only needs a match
        // somewhere in each row's text.
        if (expected.everyRow.empty()) continue;
        const std::regex pattern(expected.everyRow);
        for (const Value& row : rows.items())
            EXPECT_TRUE(std::regex_search(row["text"].toText(), pattern)) << row["text"].toText();
    }
}

TEST_F(DemoTour, EventsAndSchoolMenusShowTheDemoTownAroundToday) {
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // Only the commands of these screens are used: drive ignores the titles and expectations and
    // simply adds a dump after each screen. That gives seven lines.
    const testsupport::DriveRun run = drive({
        {{"menu:Comune di Orvenzo#2"}, "", 0, ""},
        {{"row:0"}, "", 0, ""},
        {{"menu:Live in Orvenzo"}, "", 0, ""},
        {{"menu:Sport"}, "", 0, ""},
        {{"menu:Menu Scuola"}, "", 0, ""},
        {{"row:1"}, "", 0, ""},
        {{"back", "menu:Valuta sull'App Store"}, "", 0, ""},
    });
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    ASSERT_EQ(run.lines.size(), 7u);
    std::vector<Value> shown;
    for (const std::string& line : run.lines) shown.push_back(platform::parseJson(line));

    // Event lists: title, cards (ended events left out, recurring ones once per
    // occurrence) and the first card, the earliest start.
    const struct {
        std::size_t screen;
        std::string title;
        std::size_t cards;
        std::string first;
    } lists[] = {
        {0, "Eventi - Comune di Orvenzo", 7, "Mostra \"Orvenzo ieri e oggi\"\nBiblioteca civica\n\nsabato 12 dicembre 2026"},
        {2, "Eventi - Live in Orvenzo", 7, "Aperitivo in musica\nBar della Piazza\n\nlunedì 14 dicembre 2026  18:30 - 21:00"},
        {3, "Eventi - Associazioni sportive Orvenzo", 7,
         "Atletica Orvenzo\n\nAllenamento aperto a tutti\n\n\nmercoledì 16 dicembre 2026  18:30 - 20:00"},
        {4, "Menu Scuole", 3, "Scuola dell'infanzia Arcobaleno"},
    };
    // list.screen is the dump index. Screen 1, the tap on an event, and screen 5, the school's day
    // pages, are checked separately below.
    for (const auto& list : lists) {
        const Value& screen = shown[list.screen];
        SCOPED_TRACE(list.title);
        EXPECT_EQ(screen["title"].toText(), list.title);
        EXPECT_FALSE(screen["indicator"]["shown"].toBool());
        ASSERT_EQ(screen["list"].asList().size(), list.cards);
        EXPECT_EQ(screen["list"].asList().get(0)["text"].toText().rfind(list.first, 0), 0u)
            << screen["list"].asList().get(0)["text"].toText();
    }
    // Tapping an event opens its page outside the app, so the dump after "row:0" records exactly
    // one opened URL ending in the event's id.
    const platform::List opened = shown[1]["openedUrls"].asList();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.get(0).toText(), base + "/social/1003");

    // The school's day pages: eleven around a Monday, today the sixth.
    const Value& school = shown[5];
    EXPECT_EQ(school["title"].toText(), "Scuola primaria Gianni Rodari");
    std::vector<std::string> dates, dishes;
    for (const Value& view : school["views"].asList().items()) {
        if (view["name"].toText() == "lbltile") dates.push_back(view["text"].toText());
        if (view["name"].toText() == "lblvalue") dishes.push_back(view["text"].toText());
    }
    // Eleven day pages, and the sixth one, index 5, must be the pinned Monday.
    ASSERT_EQ(dates.size(), 11u);
    EXPECT_EQ(dates[5], "lunedì 14 dicembre");
    // Today's dishes must have been loaded, so the "NON CARICATO" marker must not appear.
    EXPECT_EQ(dishes[5].find("NON CARICATO"), std::string::npos) << dishes[5];

    // The store entry opens the app's page outside, after the event's page.
    const platform::List openedLast = shown[6]["openedUrls"].asList();
    // openedUrls accumulates over the run: the event page from screen 1 comes first, and the store
    // page second.
    ASSERT_EQ(openedLast.size(), 2u);
    std::ifstream deploymentFile(server.deploymentFile());
    // The store link is built from the deployment's storeHost and storeId, so the test follows
    // whatever the devserver writes.
    const Value deployment = platform::parseJson(std::string(std::istreambuf_iterator<char>(deploymentFile), {}));
    EXPECT_EQ(openedLast.get(1).toText(),
              "itms-apps://" + deployment["storeHost"].toText() + "/app/id" + deployment["storeId"].toText());

    // Every request of the tour was answered (pages, associations, covers and menus) and no toast told of a failure.
    for (const Value& screen : shown) {
        EXPECT_FALSE(screen["timeout"].toBool());
        EXPECT_EQ(screen["dialogs"].asList().size(), 0u);
    }
    // The last dump holds every toast and log line of the tour.
    expectNoFailureShown(shown.back());
}

// Each content list of the demo, then `detour` through the side menu, then a
// tap on a row: the row opens what it opens without the detour.
void expectEveryListAnswersAfter(const DemoTour& tour, const std::vector<std::string>& detour) {
    // Event rows open this base followed by the row's value.
    const std::string social = "http://127.0.0.1:" + std::to_string(tour.port()) + "/social/";
    const Value categories = demoJson("repos/Civora/infocitta/menu.json");
    const Value pizzerias = demoJson("repos/Civora/fornolista/menu.json");
    const struct {
        std::string entry;
        std::string row;
        std::string opens;  // the title of the page the row opens; empty: an event's page outside
    } lists[] = {
        {"menu:Comune di Orvenzo", "row:0", "News"},
        {"menu:Newsletter Orvenzo", "row:0", "Newsletter"},
        {"menu:Storico Atti Orvenzo", "row:0", "Storico atti - Dettaglio"},
        {"menu:Comune di Orvenzo#2", "row:0", ""},
        {"menu:Live in Orvenzo", "row:0", ""},
        {"menu:Sport", "row:0", ""},
        {"menu:InfoCittà", "row:2", categories.asList().get(2)["Nome"].toText()},
        {"menu:Mappe", "row:0", "Fontanelle pubbliche"},
        {"menu:Menu Scuola", "row:1", "Scuola primaria Gianni Rodari"},
        {"menu:Menu del Giorno", "row:0", "Menu lunedì 14 dicembre 2026"},
        {"menu:Fornolista", "row:0", pizzerias.asList().get(0)["Title"].toText()},
    };
    // For each list the commands are: the entry, the detour, a dump, the row tap and a dump.
    // "back" is added only when the row opens a page in the app. Event rows open outside and leave
    // the list on screen, so no back is needed.
    std::vector<std::string> commands;
    for (const auto& list : lists) {
        commands.push_back(list.entry);
        commands.insert(commands.end(), detour.begin(), detour.end());
        commands.insert(commands.end(), {"dump", list.row, "dump"});
        if (!list.opens.empty()) commands.push_back("back");
    }
    const testsupport::DriveRun run = tour.driveCommands(commands);
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    // Two dumps per list.
    ASSERT_EQ(run.lines.size(), 2 * std::size(lists));

    for (std::size_t i = 0; i < std::size(lists); ++i) {
        const auto& list = lists[i];
        SCOPED_TRACE(list.entry);
        const Value before = platform::parseJson(run.lines[2 * i]);
        const Value after = platform::parseJson(run.lines[2 * i + 1]);
        EXPECT_FALSE(after["timeout"].toBool());
        // Before the tap, the list must be the root screen, not a page pushed over it, which would
        // mean the detour left an older page in front.
        ASSERT_FALSE(before["back"].toBool()) << "the list is not shown again";
        ASSERT_GT(before["list"].asList().size(), 0u);
        if (list.opens.empty()) {
            const platform::List opened = after["openedUrls"].asList();
            // Exactly one more URL is opened by the tap. The title stays the same because the list
            // remains shown.
            ASSERT_EQ(opened.size(), before["openedUrls"].asList().size() + 1);
            EXPECT_EQ(opened.get(opened.size() - 1).toText(),
                      social + before["list"].asList().get(0)["value"].toText());
            EXPECT_EQ(after["title"].toText(), before["title"].toText());
        } else {
            EXPECT_EQ(after["title"].toText(), list.opens);
            EXPECT_TRUE(after["back"].toBool());
        }
    }
}

TEST_F(DemoTour, EveryListStillShownAnswersItsTapsAfterTheStorePageWasOpened) {
    expectEveryListAnswersAfter(*this, {"menu:Valuta sull'App Store"});
}

TEST_F(DemoTour, EveryListShownAgainAfterTheWastePageAnswersItsTaps) {
    expectEveryListAnswersAfter(*this, {"menu:Raccolta rifiuti", "back"});
}

TEST_F(DemoTour, TheMapsStandOnTheDemoTownsTilesAndOpenTheirDetails) {
    const Value definitions = demoJson("repos/Civora/mappe/mappe.json");
    ASSERT_EQ(definitions.asList().size(), 3u);
    // Five dumps: the maps menu, the first map, its marker's dialog, and the second and third
    // maps. "dialog:Chiudi" closes the dialog before "back".
    const testsupport::DriveRun run = driveCommands(
        {"menu:Mappe", "dump", "row:0", "dump", "marker:0", "dump", "dialog:Chiudi",
         "back", "row:1", "dump", "back", "row:2", "dump"});
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    ASSERT_EQ(run.lines.size(), 5u);
    std::vector<Value> shown;
    for (const std::string& line : run.lines) shown.push_back(platform::parseJson(line));

    EXPECT_EQ(shown[0]["title"].toText(), "Menu Mappe");
    const platform::List rows = shown[0]["list"].asList();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rows.get(i)["text"].toText(), definitions.asList().get(i)["Nome"].toText());

    // The open-data map: its filter leaves out the fountain no longer in service.
    EXPECT_EQ(shown[1]["title"].toText(), "Fontanelle pubbliche");
    // Five markers are left after the map's filter, as the comment above says.
    EXPECT_EQ(shown[1]["markers"].asList().size(), 5u);
    const platform::List dialogs = shown[2]["dialogs"].asList();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.get(0)["title"].toText(), "Fontanella di Piazza Roma");
    EXPECT_NE(dialogs.get(0)["text"].toText().find("dell'Ottocento"), std::string::npos);
    // No placeholder may remain unfilled in the marker's dialog text.
    EXPECT_EQ(dialogs.get(0)["text"].toText().find("{{"), std::string::npos);
    EXPECT_EQ(shown[3]["markers"].asList().size(), 4u);
    EXPECT_EQ(shown[4]["markers"].asList().size(), 5u);
    for (const Value& screen : shown) {
        EXPECT_FALSE(screen["timeout"].toBool());
        EXPECT_FALSE(screen["indicator"]["shown"].toBool());
    }
    // Every tile and every data file was served.
    expectNoFailureShown(shown.back());
}

TEST_F(DemoTour, TheWasteZonePageOpensItsCollectionPointsMapAndTheEcologicalPlatform) {
    const Value config = demoJson("repos/Civora/raccoltarifiuti/config.json");
    const Value points = demoJson("opendata/resource/punti-ritiro-sacchi.json");
    const Value piattaforma = config["PIATTAFORMA"];
    // The first street holding "via" opens its zone page. The bag-collection map is dumped, then
    // "back" returns to the zone page, and the platform entry is tapped and dumped.
    const testsupport::DriveRun run = driveCommands(
        {"menu:Raccolta rifiuti", "type:via", "row:0", "tap:Mappa ritiro sacchi", "dump",
         "back", "tap:Piattaforma Ecologica", "dump"});
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "no output" : run.lines.front());
    ASSERT_EQ(run.lines.size(), 2u);
    const Value map = platform::parseJson(run.lines[0]);
    const Value entity = platform::parseJson(run.lines[1]);

    EXPECT_EQ(map["title"].toText(), config["MAPPA"]["Nome"].toText());
    const platform::List markers = map["markers"].asList();
    // One marker per collection point, each titled with its "luogo" field.
    ASSERT_EQ(markers.size(), points.asList().size());
    EXPECT_EQ(markers.get(0)["title"].toText(), points.asList().get(0)["luogo"].toText());

    EXPECT_EQ(entity["title"].toText(), piattaforma["Name"].toText());
    // The platform page lists its contacts, addresses and calendar entries as rows.
    EXPECT_EQ(entity["list"].asList().size(), piattaforma["Contacts"].asList().size() +
                                                   piattaforma["Addresses"].asList().size() +
                                                   piattaforma["Calendar"].asList().size());
    for (const Value& screen : {map, entity}) {
        EXPECT_FALSE(screen["timeout"].toBool());
        EXPECT_FALSE(screen["indicator"]["shown"].toBool());
        EXPECT_EQ(screen["toasts"].asList().size(), 0u);
    }
}
