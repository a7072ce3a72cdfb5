// The waste zone page: where its views stand, the zone colour, the kinds'
// message boxes, the optional buttons, and what a failed or malformed
// configuration leaves on the page.

#include <cmath>
#include <string>
#include <vector>

#include "waste_fixtures.h"

namespace {

using namespace wastetest;
using platform::Value;

// The page of the stored zone `zone`, opened from the side menu.
class ZonePage : public WasteScreen {
protected:
    // Starts the application with `zone` stored.
    void begin(const Value& zone, int width = 375) {
        // width sets the window width; the zone is then written straight into the store file, so
        // the page reads it when it first opens.
        testsupport::AppOptions options;
        options.width = width;
        start(options);
        storeZone(zone);
    }
    // An ASSERT inside this helper ends only the helper, so tests that need the page call it
    // within ASSERT_NO_FATAL_FAILURE.
    void open(const Value& zone, int width = 375) {
        begin(zone, width);
        ASSERT_TRUE(app->openMenu("Raccolta rifiuti")) << app->lastError();
    }
    // left, top, width, height of a view of the dump.
    static std::vector<double> frame(const Value& v) {
        // The same order as the expected vectors: left, top, width, height.
        return {v["left"].toNumber(), v["top"].toNumber(), v["width"].toNumber(), v["height"].toNumber()};
    }
    // Collects every view of `type` with exactly `text`, in dump order, so a kind shown on two
    // days gives two frames.
    std::vector<std::vector<double>> frames(const std::string& type, const std::string& text) const {
        std::vector<std::vector<double>> out;
        for (const auto& v : app->views(type))
            if (v["text"].toText() == text) out.push_back(frame(v));
        return out;
    }
    // The content height of the singleton's svw, which the page's last view decides.
    double contentHeight() const { return civora::Rifiuti::instance()->svw->contentHeight(); }
};

TEST_F(ZonePage, At320TheKindButtonsAre93WideAt10_113_216AndTheOptionalButtonsFollowInOrder) {
    // Both passes share one process started at width 320; the second pass only swaps the
    // configuration and reopens the page, which downloads it again.
    for (const bool optional : {true, false}) {
        SCOPED_TRACE(optional ? "with MAPPA, PIATTAFORMA, LINK" : "without them");
        config = json(fixture(optional ? "config.json" : "config_minimal.json"));
        if (!app) begin(Value("1"), 320);
        ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
        ASSERT_EQ(zoneLabel(), "ZONA 1");
        // A 10 dip margin on each side gives a width of 320 - 20 = 300.
        EXPECT_EQ(frames("label", "ZONA 1"), (std::vector<std::vector<double>>{{10, 10, 300, 50}}));
        // The second label is the note, whose text begins with the heading and a line feed.
        const auto note = app->views("label")[1];
        ASSERT_EQ(note["text"].toText().rfind("ORARIO DI ESPOSIZIONE\n", 0), 0u);
        EXPECT_EQ(note["left"].toNumber(), 10);
        EXPECT_EQ(note["top"].toNumber(), 70);
        EXPECT_EQ(note["width"].toNumber(), 300);
        // The note's text height, taken as the label's height less 20.
        const double fitted = note["height"].toNumber() - 20;
        // The zone label ends at 10 + 50 = 60; then a 10 gap, the note (fitted + 20 high) and
        // another 10. For example fitted 50.4 gives trunc(150.4) = 150.
        const double y = std::trunc(60 + 10 + fitted + 20 + 10);

        // Two day blocks stand 120 apart, each a 20 high label, the day button at +20 and a row of
        // kinds at +70.
        EXPECT_EQ(frames("label", "Giorno di ritiro"),
                  (std::vector<std::vector<double>>{{10, y, 300, 20}, {10, y + 120, 300, 20}}));
        EXPECT_EQ(frames("button", "Lunedì"), (std::vector<std::vector<double>>{{10, y + 20, 300, 40}}));
        EXPECT_EQ(frames("button", "Giovedì"), (std::vector<std::vector<double>>{{10, y + 140, 300, 40}}));
        // Kinds go three to a row, each 93 wide with 10 dip gaps: 10, 10 + 93 + 10 = 113, and 113
        // + 103 = 216.
        EXPECT_EQ(frames("button", "UMIDO"),
                  (std::vector<std::vector<double>>{{10, y + 70, 93, 40}, {10, y + 190, 93, 40}}));
        EXPECT_EQ(frames("button", "CARTA"), (std::vector<std::vector<double>>{{113, y + 70, 93, 40}}));
        EXPECT_EQ(frames("button", "PLASTICA"), (std::vector<std::vector<double>>{{216, y + 70, 93, 40}}));
        EXPECT_EQ(frames("button", "VETRO"), (std::vector<std::vector<double>>{{113, y + 190, 93, 40}}));
        EXPECT_EQ(frames("button", "SECCO"), (std::vector<std::vector<double>>{{216, y + 190, 93, 40}}));

        // The second kind row stands at y + 190 and is 40 high: y + 230.
        const double last = y + 230;  // right under the second row of kinds
        if (optional) {
            // Each optional button is 50 high, 10 below the one before: last + 10, + 70, + 130;
            // the content then ends at last + 130 + 50 = last + 180.
            EXPECT_EQ(frames("button", "Mappa ritiro sacchi"),
                      (std::vector<std::vector<double>>{{10, last + 10, 300, 50}}));
            EXPECT_EQ(frames("button", "Piattaforma Ecologica"),
                      (std::vector<std::vector<double>>{{10, last + 70, 300, 50}}));
            EXPECT_EQ(frames("button", "Calendario completo"),
                      (std::vector<std::vector<double>>{{10, last + 130, 300, 50}}));
            EXPECT_EQ(contentHeight(), last + 180);
        } else {
            EXPECT_TRUE(frames("button", "Mappa ritiro sacchi").empty());
            EXPECT_TRUE(frames("button", "Piattaforma Ecologica").empty());
            // Without the optional buttons: 2 day buttons and 6 kind buttons.
            EXPECT_EQ(app->views("button").size(), 8u);
            EXPECT_EQ(contentHeight(), last);
        }
        EXPECT_FALSE(app->indicatorShown());
    }
}

TEST_F(ZonePage, ANoteOfTwoLinesMovesEverythingBelowItDown) {
    ASSERT_NO_FATAL_FAILURE(open(Value("1")));
    ASSERT_FALSE(frames("label", "Giorno di ritiro").empty());
    // The top of the first day label while the note has one line.
    const double oneLine = frames("label", "Giorno di ritiro")[0][1];
    std::string text = fixture("config.json");
    const std::string note = "Esporre i contenitori dopo le ore 20 del giorno precedente.";
    // The configuration is JSON text, so "\\n" writes an escaped line feed, which the label shows
    // as a second line.
    text.replace(text.find(note), note.size(), note + "\\nRitirarli entro le ore 12.");
    config = json(text);
    ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
    const auto noteLabel = app->views("label")[1];
    EXPECT_EQ(noteLabel["text"].toText(), "ORARIO DI ESPOSIZIONE\n" + note + "\nRitirarli entro le ore 12.");
    ASSERT_FALSE(frames("label", "Giorno di ritiro").empty());
    const double twoLines = frames("label", "Giorno di ritiro")[0][1];
    EXPECT_GT(twoLines, oneLine);
    ASSERT_FALSE(frames("button", "CARTA").empty());
    // CARTA stays 70 below its day label: the whole block moves down together.
    EXPECT_EQ(frames("button", "CARTA")[0][1], twoLines + 70);
}

TEST_F(ZonePage, ANoteWiderThanThePageWrapsAtItsWidthAndItsLabelHoldsEveryLine) {
    std::string text = fixture("config.json");
    const std::string note = "Esporre i contenitori dopo le ore 20 del giorno precedente.";
    const std::string longNote = "Esporre i contenitori e i sacchi dopo le ore 20 del giorno precedente la raccolta, "
                                 "davanti alla propria abitazione e senza ingombrare il marciapiede, e ritirarli entro "
                                 "le ore 12 del giorno stesso.";
    text.replace(text.find(note), note.size(), longNote);
    config = json(text);
    ASSERT_NO_FATAL_FAILURE(open(Value("1")));
    const auto noteLabel = app->views("label")[1];
    ASSERT_EQ(noteLabel["text"].toText(), "ORARIO DI ESPOSIZIONE\n" + longNote);
    // The label is tall enough that no wrapped line is shortened.
    EXPECT_FALSE(noteLabel["cut"].toBool()) << "every wrapped line is drawn whole";
    // The heading and the note's three wrapped lines at the least, in 12 and 14 points.
    EXPECT_GT(noteLabel["height"].toNumber() - 20, 12 + 3 * 14);
    ASSERT_FALSE(frames("label", "Giorno di ritiro").empty());
    // The day label begins at or below the note's bottom edge, so they do not overlap.
    EXPECT_GE(frames("label", "Giorno di ritiro")[0][1], noteLabel["top"].toNumber() + noteLabel["height"].toNumber());
}

// The colour text loses its first character and the other six are read as hex with full alpha:
// "X00a1e3" gives 0xFF00A1E3. "00A1E3" leaves five digits, so it is logged and gets no colour,
// like "#12", "#GG0000" and null.
TEST_F(ZonePage, TheZoneColourSkipsTheFirstCharacterAndABadOneIsLoggedWithThePageStillBuilt) {
    const struct {
        std::string colour;
        std::int64_t shown;  // the zone label's colour, 0 for none
        bool logged;
    } cases[] = {
        {R"("#F9A51B")", 0xFFF9A51B, false},
        {R"("X00a1e3")", 0xFF00A1E3, false},
        {R"("#12")", 0, true},
        {R"("00A1E3")", 0, true},
        {R"("#GG0000")", 0, true},
        {"null", 0, true},
    };
    for (const auto& c : cases) {
        std::string text = fixture("config.json");
        const std::string colour = R"("#F9A51B")";
        // The whole token is replaced, quotes included, so "null" becomes a JSON null rather than
        // text.
        text.replace(text.find(colour), colour.size(), c.colour);
        config = json(text);
        // The app starts on the first case only; later cases reopen the page so that the new
        // configuration is downloaded.
        if (!app) begin(Value("1"));
        const auto logged = app->log().size();
        ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
        SCOPED_TRACE(c.colour);
        Value label;
        for (const auto& v : app->views("label"))
            if (v["tag"].toText() == "zona_1") label = v;
        ASSERT_FALSE(label.isNull());
        // 0 here means the label got no colour at all.
        EXPECT_EQ(label["color"].toInt(), c.shown);
        EXPECT_EQ(app->log().size() > logged, c.logged);
        if (c.logged) {
            EXPECT_TRUE(app->logHas("Zone 1: Colour"));
        }
        // 8 day and kind buttons plus the 3 optional ones.
        EXPECT_EQ(app->views("button").size(), 11u) << "the rest of the page is built";
    }
}

TEST_F(ZonePage, AKindTapShowsWhatGoesInAndWhatNotAndAKindMissingFromRifiutiOnlyLogs) {
    std::string text = fixture("config.json");
    // The entry is erased with its trailing comma, so RIFIUTI stays valid JSON without VETRO.
    const std::string vetro = R"("VETRO": {"SI": "Bottiglie e vasetti di vetro", "NO": "Ceramica, lampadine"},)";
    ASSERT_NE(text.find(vetro), std::string::npos);
    text.erase(text.find(vetro), vetro.size());
    config = json(text);
    open(Value("2"));

    ASSERT_TRUE(app->tapText("CARTA"));
    ASSERT_EQ(app->dialogs().size(), 1u);
    const Value box = app->dialogs().get(0);
    EXPECT_EQ(box["title"].toText(), "CARTA");
    // The box text is four lines: "SI", its text, "NO", its text.
    EXPECT_EQ(box["text"].toText(), "SI\nGiornali, cartoni piegati\nNO\nCarta oleata, scontrini");
    EXPECT_EQ(box["buttons"].asList().size(), 1u);
    EXPECT_EQ(box["buttons"].asList().get(0).toText(), "OK");
    ASSERT_TRUE(app->tapDialogButton("OK"));
    EXPECT_EQ(app->dialogs().size(), 0u);

    const auto logged = app->log().size();
    ASSERT_TRUE(app->tapText("VETRO"));
    // With no VETRO entry in RIFIUTI the tap opens no dialog, and only a log line naming the kind
    // is written.
    EXPECT_EQ(app->dialogs().size(), 0u);
    EXPECT_GT(app->log().size(), logged);
    EXPECT_TRUE(app->logHas("VETRO"));
}

// The Material Icons glyphs of the entity page's items.
const std::string glyphTelephone = "\uE0B0";
const std::string glyphEmail = "\uE0BE";
const std::string glyphAddress = "\uE55D";

// An entity-page row as the list shows it: icon, title, value and note lines.
std::string entityRow(const std::string& glyph, const std::string& title, const std::string& value,
                      const std::string& note) {
    // Four parts joined by line feeds; an empty note still leaves the third line feed at the end.
    return glyph + "\n" + title + "\n" + value + "\n" + note;
}

// The zone page whose map button points at the test server's collection points.
class ZonePageButtons : public ZonePage {
protected:
    void SetUp() override {
        ZonePage::SetUp();
        std::string text = fixture("config.json");
        const std::string mark = "{{origin}}";
        std::string origin = server.url("/");
        origin.pop_back();
        text.replace(text.find(mark), mark.size(), origin);
        config = json(text);
        server.on(pointsPath, json(fixture("sacchi.json")));
    }
    // The zone page is back on top just as it was left, without a new download.
    void expectZonePageAgain(std::size_t configRequests) {
        // The same request count shows that the zone page was not built again from a new download.
        EXPECT_EQ(app->title(), "Raccolta rifiuti");
        EXPECT_EQ(zoneLabel(), "ZONA 1");
        EXPECT_EQ(app->views("button").size(), 11u);
        EXPECT_EQ(server.requestsFor(configPath).size(), configRequests);
    }
    const std::string pointsPath = "/dati/sacchi.json";
};

TEST_F(ZonePageButtons, TheMapButtonShowsTheMarkersOfMappaAndBackReturnsToTheZonePage) {
    open(Value("1"));
    // The count of configuration requests before the tap; it must be unchanged after back.
    const auto configRequests = server.requestsFor(configPath).size();
    const auto toasts = app->toasts().size();
    ASSERT_TRUE(app->tapText("Mappa ritiro sacchi")) << app->lastError();
    EXPECT_EQ(app->title(), "Punti ritiro sacchi");
    EXPECT_TRUE(app->hasBack());
    // Opening the map downloads the points file exactly once.
    EXPECT_EQ(server.requestsFor(pointsPath).size(), 1u);
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(app->toasts().size(), toasts);

    const platform::List markers = app->markers();
    // Two markers, in the order the points file gives them.
    ASSERT_EQ(markers.size(), 2u);
    const struct {
        std::string title;
        double lat, lon;
        std::string details;
    } expected[] = {
        {"Municipio", 45.3714, 9.8127, "Lunedì e giovedì 9-12, l'ingresso è dal cortile"},
        {"Biblioteca civica", 45.3701, 9.8160, "Sabato 9-12"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].title);
        const Value marker = markers.get(i);
        EXPECT_EQ(marker["title"].toText(), expected[i].title);
        EXPECT_DOUBLE_EQ(marker["lat"].toNumber(), expected[i].lat);
        EXPECT_DOUBLE_EQ(marker["lon"].toNumber(), expected[i].lon);
        // Every marker has the same snippet; the tag carries the place's details text.
        EXPECT_EQ(marker["snippet"].toText(), "Click per dettagli");
        EXPECT_EQ(marker["tag"].toText(), expected[i].details);
    }

    ASSERT_TRUE(app->back());
    expectZonePageAgain(configRequests);
}

TEST_F(ZonePageButtons, ThePlatformButtonShowsTheEntityPageOfPiattaformaAndBackReturnsToTheZonePage) {
    open(Value("1"));
    const auto configRequests = server.requestsFor(configPath).size();
    const std::vector<std::string> items = {
        entityRow(glyphTelephone, "Telefono", "0373 000000", "Ufficio ecologia"),
        entityRow(glyphEmail, "E-mail", "ecologia@orvenzo.example", ""),
        entityRow(glyphAddress, "Sede", "Via del Serio 12, Orvenzo", ""),
    };
    // A second tap shows the same page: the first left the configuration's entity as it was.
    for (int tap = 0; tap < 2; ++tap) {
        // Each pass taps, checks the entity page's rows and goes back; the second pass must see
        // exactly the rows of the first.
        SCOPED_TRACE(tap);
        ASSERT_TRUE(app->tapText("Piattaforma Ecologica")) << app->lastError();
        EXPECT_EQ(app->title(), "Piattaforma ecologica");
        EXPECT_TRUE(app->hasBack());
        EXPECT_EQ(app->rows(), items);
        ASSERT_TRUE(app->back());
        expectZonePageAgain(configRequests);
    }
    // After both visits, no Contacts or Addresses record of the stored PIATTAFORMA entity holds a
    // TYPE key.
    const platform::Map entity = civora::Rifiuti::instance()->dati.get("PIATTAFORMA").asMap();
    for (const char* group : {"Contacts", "Addresses"})
        for (const auto& record : entity.get(group).asList().items())
            EXPECT_FALSE(record.asMap().contains("TYPE")) << group;
}

TEST_F(ZonePage, TheLinkButtonOpensItsWebAddressOutside) {
    open(Value("1"));
    const auto opened = app->openedUrls().size();
    // One tap opens the configuration's link outside the application, and the opened address is
    // recorded.
    ASSERT_TRUE(app->tapText("Calendario completo"));
    ASSERT_EQ(app->openedUrls().size(), opened + 1);
    EXPECT_EQ(app->openedUrls().back(), "https://www.example.org/calendario");
}

TEST_F(ZonePage, ALinkThatIsNoWebAddressIsNotOpened) {
    std::string text = fixture("config.json");
    const std::string link = "https://www.example.org/calendario";
    // The calendar link in the configuration is replaced by an address that does not start with
    // http.
    text.replace(text.find(link), link.size(), "file:///etc/passwd");
    config = json(text);
    open(Value("1"));
    const auto opened = app->openedUrls().size();
    ASSERT_TRUE(app->tapText("Calendario completo"));
    EXPECT_EQ(app->openedUrls().size(), opened);
    // The refused address shows up in the log.
    EXPECT_TRUE(app->logHas("file:///etc/passwd"));
}

TEST_F(ZonePage, FailedOrMalformedConfigurationsLeaveCambiaViaOverWhatWasBuilt) {
    // In every case the page keeps its title, the "Cambia via" button, one scroll view and no
    // indicator; `buttons` counts what was built before the failure.
    const struct {
        std::string what;
        TestServer::Reply reply;
        Value zone;
        std::size_t buttons;  // kind and day buttons built
        bool toast;
        std::string logged;  // empty: nothing logged
    } cases[] = {
        {"failed download", TestServer::Reply{404, "no", "text/plain", 0}, Value("1"), 0, true, ""},
        {"zone not in ZONE", json(fixture("config.json")), Value("9"), 0, false, ""},
        {"not an object", json("[1, 2]"), Value("1"), 0, false, "Waste configuration is not a JSON object"},
        {"no ZONE", json(R"({"NOTE": "x"})"), Value("1"), 0, false, "Waste configuration has no ZONE object"},
        {"zone without DAY2",
         json(R"({"ZONE": {"1": {"COLOR": "#FFFFFF", "DAY1": {"NAME": "Lunedì"}}}, "NOTE": "n", "RIFIUTI": {}})"),
         Value("1"), 4, false, "Zone 1 has no DAY2 object"},
        {"not JSON", json("<html>"), Value("1"), 0, false, "JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        config = c.reply;
        // Only the first case starts the app; later cases write their zone into the running app's
        // store, where the next opening reads it.
        if (!app)
            begin(c.zone);
        else
            storeZone(c.zone);
        const auto logged = app->log().size();
        const auto toasts = app->toasts().size();
        ASSERT_TRUE(app->openMenu("Raccolta rifiuti"));
        EXPECT_EQ(app->title(), "Raccolta rifiuti");
        EXPECT_EQ(rightButtons(), std::vector<std::string>{"Cambia via#SETTING"});
        EXPECT_FALSE(app->indicatorShown());
        EXPECT_EQ(app->views("scroll").size(), 1u);
        EXPECT_EQ(app->views("button").size(), c.buttons);
        // Only the failed download toasts, with "Connessione non presente".
        EXPECT_EQ(app->toasts().size() > toasts, c.toast);
        if (c.toast) {
            EXPECT_EQ(app->toasts().back(), "Connessione non presente");
        }
        // The log grows either when a message is expected or when the case toasts, since a failed
        // download is logged too.
        EXPECT_EQ(app->log().size() > logged, !c.logged.empty() || c.toast);
        if (!c.logged.empty()) {
            EXPECT_TRUE(app->logHas(c.logged));
        }
    }
}

}  // namespace
