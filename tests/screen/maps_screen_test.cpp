// The maps list and the map screen through the whole application: rows of
// the maps file, markers chosen by each definition's filters, positions from
// numbers and numeric texts, decoded details, the details dialog and its
// navigation address, the open-data token, failures.

#include <string>
#include <vector>

#include "cityguide/modmaps.h"
#include "maps_fixtures.h"
#include "platform/mapview.h"

namespace {

using namespace mapstest;

// Modmaps::dataUrl is expected to append this token to addresses on the open-data portal, and the
// first MapData test checks that it never shows up anywhere in the log.
constexpr const char* openDataToken = "TestOpenDataToken00000001";

// Serves the shared maps file and its two data files, so each test can open the list and any map
// without setting up the server itself.
class MapsList : public MapsScreen {
protected:
    void serveFixtures() {
        // The maps file is filled in with this server's origin, so the data addresses it lists
        // point back at this server; the two data files are served as written.
        server.on(mapsFilePath, json(fixture("mappe.json", origin(server))));
        server.on("/dati/records.json", json(fixture("records.json")));
        server.on("/dati/vuoto.json", json(fixture("vuoto.json")));
    }
};

// Eight rows, with "Tutti" both first and last: a repeated name is kept as a row of its own, and
// the filter test shows the last one opens its own, empty data.
TEST_F(MapsList, OneRowPerDefinitionInFileOrder) {
    serveFixtures();
    start();
    ASSERT_TRUE(app->openMenu("Mappe")) << app->lastError();
    EXPECT_EQ(app->title(), "Menu Mappe");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{"Tutti", "Nessun filtro valido", "Numero 1", "Testo 1", "Scuole",
                                                     "Scuole e parchi", "Campo assente", "Tutti"}));
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(toasts().empty());
}

// Only the HTTP failure gives a toast. An empty array, an object, or text that is not JSON each
// leave the list empty without a message, and in the mixed array the number and the string are
// skipped.
TEST_F(MapsList, EmptyFailedAndMalformedFiles) {
    const struct {
        TestServer::Reply reply;
        std::vector<std::string> rows;
        std::vector<std::string> toasts;
    } cases[] = {
        {json("[]"), {}, {}},
        {status(500), {}, {"Connessione non presente"}},
        {json(R"({"Nome": "Non un elenco"})"), {}, {}},
        {json("<html>"), {}, {}},
        {json(R"([{"Nome": "Buona", "URL": "x"}, 7, "testo"])"), {"Buona"}, {}},
    };
    TestServer::Reply reply;
    // The handler returns whatever `reply` holds when the request arrives, so each case only swaps
    // the answer and reopens the menu, with no restart.
    server.on(mapsFilePath, [&reply](const TestServer::Request&) { return reply; });
    start();
    for (const auto& c : cases) {
        reply = c.reply;
        // toasts() covers everything since start across all cases, so the count is taken before
        // each case and only the new toasts are compared; after the 500 case, for example, the
        // count grows by one.
        const auto toastsBefore = toasts().size();
        ASSERT_TRUE(app->openMenu("Mappe")) << c.reply.body;
        EXPECT_EQ(app->title(), "Menu Mappe");
        EXPECT_EQ(app->rows(), c.rows) << c.reply.body;
        EXPECT_FALSE(app->indicatorShown()) << c.reply.body;
        const auto shown = toasts();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<long>(toastsBefore), shown.end()), c.toasts)
            << c.reply.body;
    }
}

// Each row opens its own definition: the filters pick the records, and a
// record whose position does not read as a number is left out.
TEST_F(MapsList, FiltersPickTheRecordsOfEachMap) {
    const struct {
        int row;
        std::vector<std::string> markers;
    } cases[] = {
        {0, {"Municipio", "Biblioteca", "Palestra", "Parco"}},  // no FILTER: every placeable record
        {1, {}},                                                // an empty FILTER matches nothing
        {2, {"Municipio", "Biblioteca"}},                       // 1 matches 1 and 1.0, not "1"
        {3, {"Palestra"}},                                      // "1" matches only the text
        {4, {"Municipio"}},                                     // "Scuola": not "scuola", not " Scuola"
        {5, {"Municipio", "Parco"}},                            // any filter is enough; 2.0 matches 2
        {6, {}},                                                // a missing field never matches, not even null
        {7, {}},                                                // the same name, its own (empty) data
    };
    serveFixtures();
    start();
    for (const auto& c : cases) {
        ASSERT_TRUE(app->openMenu("Mappe"));
        // The row's name is read before the tap so the map's title can be checked against it; for
        // row 7 this is the second "Tutti".
        const std::string name = app->rows().at(static_cast<std::size_t>(c.row));
        ASSERT_TRUE(app->tapRow(c.row)) << app->lastError();
        EXPECT_EQ(app->title(), name);
        EXPECT_TRUE(app->hasBack());
        EXPECT_EQ(markerTitles(), c.markers) << "row " << c.row;
        EXPECT_FALSE(app->indicatorShown());
        EXPECT_TRUE(toasts().empty()) << "row " << c.row;
        // Back returns to the list, and the next case reopens the menu before it taps.
        ASSERT_TRUE(app->back());
    }
}

// The camera stands on the deployment's town centre at zoom 14, whatever positions the markers
// have.
TEST_F(MapsList, TheMapStandsOnTheTownCentreAndPositionsReadFromNumbersAndTexts) {
    serveFixtures();
    start();
    ASSERT_TRUE(app->openMenu("Mappe"));
    ASSERT_TRUE(app->tapRow(0));
    const auto& d = platform::deployment();
    const platform::Value camera = app->dump()["camera"];
    EXPECT_DOUBLE_EQ(camera["lat"].toNumber(), d.townLat);
    EXPECT_DOUBLE_EQ(camera["lon"].toNumber(), d.townLon);
    EXPECT_DOUBLE_EQ(camera["zoom"].toNumber(), 14);

    const platform::List markers = app->markers();
    // Of the records in records.json, four place and three do not, which matches the log line
    // checked below.
    ASSERT_EQ(markers.size(), 4u);
    // A number and the same number written as text stand at the same latitude.
    EXPECT_DOUBLE_EQ(markers.get(0)["lat"].toNumber(), 45.3714);
    EXPECT_DOUBLE_EQ(markers.get(1)["lat"].toNumber(), 45.3714);
    EXPECT_DOUBLE_EQ(markers.get(1)["lon"].toNumber(), 9.8160);
    EXPECT_DOUBLE_EQ(markers.get(3)["lat"].toNumber(), 45.3690);  // leading spaces skipped
    // logHas only reads lines written after start, so this message must come from opening this
    // map.
    EXPECT_TRUE(logHas("3 records without a readable position"));
}

// The text goes into each marker's tag. The expected strings keep "&egrave;" and "&amp;" as
// written, so only the entities the decoding handles are turned into characters.
TEST_F(MapsList, DetailsAreDecodedOnlyForTheirThreeEntities) {
    serveFixtures();
    start();
    ASSERT_TRUE(app->openMenu("Mappe"));
    ASSERT_TRUE(app->tapRow(0));
    const struct {
        std::string title;
        std::string details;
    } cases[] = {
        {"Municipio", "L'ufficio &egrave; al 1\u00B0 piano"},
        {"Biblioteca", "Citt\u00E0 &amp; dintorni, l'orario d'estate"},
        {"Palestra", "25"},
        {"Parco", "null"},  // the record has no such field: its value as text
    };
    const platform::List markers = app->markers();
    ASSERT_EQ(markers.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(markers.get(i)["title"].toText(), cases[i].title);
        // Every marker of a map that has a SNIPPET gets the same fixed prompt as its snippet, and
        // the details go into the tag.
        EXPECT_EQ(markers.get(i)["snippet"].toText(), "Click per dettagli");
        EXPECT_EQ(markers.get(i)["tag"].toText(), cases[i].details);
    }
    // A map without SNIPPET: a title only.
    ASSERT_TRUE(app->back());
    ASSERT_TRUE(app->openMenu("Mappe"));
    // Row 2, "Numero 1", has no SNIPPET, so its markers have an empty snippet and a null tag.
    ASSERT_TRUE(app->tapRow(2));
    const platform::List untitled = app->markers();
    ASSERT_FALSE(untitled.items().empty());
    for (const auto& m : untitled.items()) {
        EXPECT_EQ(m["snippet"].toText(), "");
        EXPECT_TRUE(m["tag"].isNull());
    }
}

TEST_F(MapsList, TheDetailsDialogNavigatesToTheMarkerOrCloses) {
    serveFixtures();
    start();
    ASSERT_TRUE(app->openMenu("Mappe"));
    ASSERT_TRUE(app->tapRow(0));

    ASSERT_TRUE(app->tapMarker(1)) << app->lastError();
    platform::List dialogs = app->dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.get(0)["title"].toText(), "Biblioteca");
    EXPECT_EQ(dialogs.get(0)["text"].toText(), "Citt\u00E0 &amp; dintorni, l'orario d'estate");
    std::vector<std::string> buttons;
    for (const auto& b : dialogs.get(0)["buttons"].asList().items()) buttons.push_back(b.toText());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Naviga Verso", "Chiudi"}));

    // The dialog stays open on a tap outside it; only its buttons close it.
    ASSERT_TRUE(app->tapOutsideDialog());
    EXPECT_EQ(app->dialogs().size(), 1u) << "a tap outside does not close it";

    ASSERT_TRUE(app->tapDialogButton("Chiudi"));
    EXPECT_EQ(app->dialogs().size(), 0u);
    // "Chiudi" closes the dialog without opening any address.
    EXPECT_TRUE(openedUrls().empty());

    ASSERT_TRUE(app->tapMarker(0)) << app->lastError();
    ASSERT_TRUE(app->tapDialogButton("Naviga Verso"));
    EXPECT_EQ(app->dialogs().size(), 0u);
    // The navigation address is the server's origin, then "/?q=", then the marker's latitude and
    // longitude joined by a comma, such as 45.3714,9.8127.
    EXPECT_EQ(openedUrls(), std::vector<std::string>{origin(server) + "/?q=45.3714,9.8127"});
}

TEST_F(MapsList, AMarkerWithoutDetailsStillOffersNavigation) {
    serveFixtures();
    start();
    ASSERT_TRUE(app->openMenu("Mappe"));
    ASSERT_TRUE(app->tapRow(3));  // "Testo 1": no SNIPPET, one marker
    ASSERT_TRUE(app->tapMarker(0)) << app->lastError();
    const platform::List dialogs = app->dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.get(0)["title"].toText(), "Palestra");
    EXPECT_EQ(dialogs.get(0)["text"].toText(), "");
    ASSERT_TRUE(app->tapDialogButton("Naviga Verso"));
    // The coordinates appear in the short form the expected address shows, 45.374 and 9.81.
    EXPECT_EQ(openedUrls(), std::vector<std::string>{origin(server) + "/?q=45.374,9.81"});
}

TEST_F(MapsList, ASecondMapWorksLikeTheFirstAndTheKeyIsHandedOverOnce) {
    serveFixtures();
    start();
    ASSERT_TRUE(app->openMenu("Mappe"));
    ASSERT_TRUE(app->tapRow(0));
    // apiKeyHandovers is a process-wide counter that earlier tests may already have raised. So the
    // test keeps the value reached after the first map, rather than expecting a fixed number.
    const int handovers = platform::MapView::apiKeyHandovers();
    EXPECT_GE(handovers, 1);
    ASSERT_TRUE(app->back());
    // Back lands on the list, so the row is tapped without reopening the menu.
    ASSERT_TRUE(app->tapRow(4));
    EXPECT_EQ(app->title(), "Scuole");
    EXPECT_EQ(markerTitles(), std::vector<std::string>{"Municipio"});
    // An unchanged count shows that opening a second map hands the key over no more times.
    EXPECT_EQ(platform::MapView::apiKeyHandovers(), handovers);
    ASSERT_TRUE(app->tapMarker(0)) << app->lastError();
    ASSERT_TRUE(app->tapDialogButton("Naviga Verso"));
    EXPECT_EQ(openedUrls(), std::vector<std::string>{origin(server) + "/?q=45.3714,9.8127"});
}

// One map definition served as the only row of the maps file.
class MapData : public MapsScreen {
protected:
    void serveDefinition(const std::string& url, const std::string& extra = "") {
        // `extra` is pasted into the JSON object as it stands, so it has to begin with a comma.
        // The LAT, LON and TITLE names match the fields of `record`.
        server.on(mapsFilePath, json(R"([{"Nome": "Dati", "URL": ")" + url +
                                     R"(", "LAT": "lat", "LON": "lon", "TITLE": "nome")" + extra + "}]"));
    }
    void openMap() {
        // A failed ASSERT in this void helper returns only from the helper, so the calling test
        // goes on.
        ASSERT_TRUE(app->openMenu("Mappe")) << app->lastError();
        ASSERT_TRUE(app->tapRow(0)) << app->lastError();
        EXPECT_EQ(app->title(), "Dati");
        EXPECT_FALSE(app->indicatorShown());
    }
    const std::string record = R"([{"nome": "Fontana", "lat": 45.3714, "lon": 9.8127}])";
};

TEST_F(MapData, TheOpenDataTokenGoesOnlyToThePortalAndNeverToTheLog) {
    const std::string portal = origin(server);
    const std::string other = "http://localhost:" + std::to_string(server.port());
    // A query already there gets a second "?" before the token (which the
    // test server, like the portal, refuses: the map then shows the download failure).
    const std::string withQuery = portal + "/opendata/b.json?$limit=5";

    const struct {
        std::string url;
        std::string path;
        std::string target;  // as the server receives it
    } cases[] = {
        {portal + "/opendata/a.json", "/opendata/a.json", std::string("/opendata/a.json?$$app_token=") + openDataToken},
        {other + "/altro/c.json", "/altro/c.json", "/altro/c.json"},
        // The portal's address inside another host's address is not the portal.
        {other + "/altro/d.json?via=" + portal, "/altro/d.json", "/altro/d.json?via=" + portal},
    };
    for (const auto& c : cases) server.on(c.path, json(record));
    server.on("/opendata/rotto.json", status(404));
    TestServer::Reply definitions;
    // The maps file answers with whatever `definitions` holds at request time, so each case sets
    // its own single-row definition before openMap.
    server.on(mapsFilePath, [&definitions](const TestServer::Request&) { return definitions; });
    start();
    // dataUrl is called directly here. With a query already present, it still appends
    // "?$$app_token=", which puts a second "?" in the address.
    EXPECT_EQ(civora::Modmaps::dataUrl(withQuery), withQuery + "?$$app_token=" + openDataToken);
    EXPECT_EQ(civora::Modmaps::dataUrl("//" + portal.substr(7) + "/x.json"), "//" + portal.substr(7) + "/x.json")
        << "the portal's host must come after the first character";
    for (const auto& c : cases) {
        definitions = json(R"([{"Nome": "Dati", "URL": ")" + c.url + R"(", "LAT": "lat", "LON": "lon", "TITLE": "nome"}])");
        openMap();
        // requestsFor matches on the path alone, while target keeps the query. So a single request
        // shows the data was fetched once, and its target shows whether the token was added.
        const auto requests = server.requestsFor(c.path);
        ASSERT_EQ(requests.size(), 1u) << c.url;
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_EQ(markerTitles(), std::vector<std::string>{"Fontana"}) << c.url;
        ASSERT_TRUE(app->back());
    }
    // Both the 404 and the double-"?" address end as a failed download: an empty map and one toast
    // each.
    for (const std::string& failing : {portal + "/opendata/rotto.json", withQuery}) {
        definitions = json(R"([{"Nome": "Dati", "URL": ")" + failing + R"(", "LAT": "lat", "LON": "lon", "TITLE": "nome"}])");
        openMap();
        EXPECT_TRUE(app->markers().items().empty());
        ASSERT_TRUE(app->back());
    }
    // There are two toasts, one for each failing map, and none for the three maps that loaded.
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Errore in download dati", "Errore in download dati"}));
    EXPECT_TRUE(logHas("ResponseError"));
    // logMentions reads the whole log, including what was written before start.
    EXPECT_FALSE(logMentions(openDataToken));
}

TEST_F(MapData, AFailedDownloadLeavesTheMapOnTheTownCentreWithAShortToast) {
    serveDefinition(origin(server) + "/dati/assenti.json");
    server.on("/dati/assenti.json", status(500));
    start();
    openMap();
    EXPECT_TRUE(app->markers().items().empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{"Errore in download dati"});
    const platform::List all = app->dump()["toasts"].asList();
    // The toast for the failed download is the short kind: its "long" flag is false.
    EXPECT_FALSE(all.get(all.size() - 1)["long"].toBool());
    // Without data, the camera keeps its place on the town centre.
    EXPECT_DOUBLE_EQ(app->dump()["camera"]["lat"].toNumber(), platform::deployment().townLat);
}

// In each case the data arrives without error, so no case gives a toast. A non-array body places
// nothing, and inside an array only objects with readable positions become markers.
TEST_F(MapData, DataThatIsNotAnArrayOfRecordsPlacesWhatItCan) {
    const struct {
        std::string body;
        std::vector<std::string> markers;
    } cases[] = {
        {"[]", {}},
        {R"({"nome": "Fontana", "lat": 45.3714, "lon": 9.8127})", {}},
        {"<html>non JSON</html>", {}},
        {R"([null, "Fontana", [1, 2], {"nome": "Pozzo", "lat": {"v": 1}, "lon": 9.8}, {"nome": "Lavatoio", "lat": "45.37", "lon": "9.81"}])",
         {"Lavatoio"}},
        {R"([{"nome": "Lontano", "lat": "1e999", "lon": 9.8}, {"nome": "Fontana", "lat": 45.3714, "lon": 9.8127}])",
         {"Fontana"}},
    };
    std::string body;
    // The handler returns `body` as it stands when the request arrives, so each case only changes
    // `body` before it reopens the map.
    server.on("/dati/mix.json", [&body](const TestServer::Request&) { return json(body); });
    serveDefinition(origin(server) + "/dati/mix.json");
    start();
    for (const auto& c : cases) {
        body = c.body;
        openMap();
        EXPECT_EQ(markerTitles(), c.markers) << c.body;
        EXPECT_TRUE(toasts().empty()) << c.body;
        ASSERT_TRUE(app->back());
    }
}

}  // namespace
