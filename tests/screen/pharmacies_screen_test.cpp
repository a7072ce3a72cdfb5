// The pharmacies on duty through the whole application: the cards of
// yesterday's and today's shifts, found by date in the shifts file and by key
// in the pharmacies file, the entity page a card opens, and cards that stay
// on their page when another page's answer arrives late.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cityguide_fixtures.h"
#include "news_fixtures.h"
#include "platform/clock.h"
#include "platform/driver.h"
#include "platform/font.h"
#include "platform/runtime.h"
#include "platform/view.h"
#include "shell/main.h"

namespace {

using namespace cityguidetest;

// Shift texts heading the cards. Yesterday's Turno1 pharmacy gets kUntilThisMorning, today's
// Turno1 kTodayAndTonight and today's Turno2 kTodayDayShift. In the first case below, keys 1, 2
// and 3 give centrale, sanRocco and ponte in that order.
const std::string kUntilThisMorning = "Farmacia di turno fino alle ore 8.30";
const std::string kTodayAndTonight = "Farmacia di turno dalle 8.30 fino alle ore 8.30 del giorno successivo";
const std::string kTodayDayShift = "Farmacia di turno dalle ore 8.30-12.30 - 15.30-19.30";

// A pharmacy of farmacie.json as its card shows it.
struct Pharmacy {
    // Each field is printed by card() exactly as held here, so ponte's telephone keeps its bare
    // digits on the card.
    std::string name, town, telephone, address;
};
const Pharmacy centrale{"Farmacia Centrale", "Orvenzo", "0363 100001", "Piazza Roma 1"};
const Pharmacy sanRocco{"Farmacia San Rocco", "Orvenzo", "0363 100002", "Via San Rocco 12"};
const Pharmacy ponte{"Farmacia del Ponte", "Brignano", "363100003", "Via del Ponte 3"};
const Pharmacy sette{"Farmacia Sette", "Orvenzo", "0363 100007", "Via Sette 7"};

// Builds a card's row text: the shift line, "name - town", a blank line, then the telephone and
// the address followed by the town. For example, card(kTodayDayShift, ponte) ends in "Telefono:
// 363100003\nIndirizzo: Via del Ponte 3, Brignano".
std::string card(const std::string& shift, const Pharmacy& p) {
    return shift + "\n" + p.name + " - " + p.town + "\n\nTelefono: " + p.telephone + "\nIndirizzo: " + p.address +
           ", " + p.town;
}

// One shift-day record; the shift keys are written as JSON (a text in quotes, a number bare).
std::string day(const std::string& giorno, const std::string& mese, const std::string& anno,
                const std::string& turno1, const std::optional<std::string>& turno2 = std::nullopt) {
    // Values are pasted in raw, so the caller supplies the JSON quotes. day("15", "5", "2024",
    // R"("2")") gives {"Giorno": 15, "Mese": 5, "Anno": 2024, "Turno1": "2"}. Leaving out turno2
    // drops the key entirely, while R"("")" writes it as an empty text.
    return R"({"Giorno": )" + giorno + R"(, "Mese": )" + mese + R"(, "Anno": )" + anno + R"(, "Turno1": )" + turno1 +
           (turno2 ? R"(, "Turno2": )" + *turno2 : "") + "}";
}

// Serves farmacie.json unchanged. The shifts file is served from the member below, read when each
// request arrives, so a test can change `shifts` between openings without registering the route
// again.
class Pharmacies : public CityGuideScreen {
protected:
    void SetUp() override {
        CityGuideScreen::SetUp();
        server.on(pharmaciesPath, json(fixture("farmacie.json")));
        server.on(shiftsPath, [this](const TestServer::Request&) { return json(shifts); });
    }
    // The default empty array matches no date and so gives no cards.
    std::string shifts = "[]";
};

TEST_F(Pharmacies, CardsOfYesterdaysAndTodaysShiftsFoundByDateAndKey) {
    // Worked cases. In the first, the 15/4 record has the wrong month and yesterday's Turno2 "7"
    // is never shown. The second 15/5 record is ignored because the first one for the day wins. In
    // the 1 January case, only 31/12/2024 counts as yesterday, and today's empty Turno2 adds no
    // card. In the text-date case, only the 4/5 record matches, giving one card.
    const struct {
        const char* name;
        std::string now;
        std::string shifts;
        std::vector<std::string> cards;
    } cases[] = {
        {"three cards in the fixed order", "2024-05-15T10:00",
         "[" + day("15", "4", "2024", R"("7")", R"("7")") + "," + day("15", "5", "2024", R"("2")", R"("3")") + "," +
             day("14", "5", "2024", R"("1")", R"("7")") + "," + day("15", "5", "2024", R"("7")", R"("7")") + "]",
         {card(kUntilThisMorning, centrale), card(kTodayAndTonight, sanRocco), card(kTodayDayShift, ponte)}},
        {"at 23:00 yesterday's shift is still shown", "2024-05-15T23:00",
         "[" + day("14", "5", "2024", R"("1")", R"("")") + "," + day("15", "5", "2024", R"("2")", R"("3")") + "]",
         {card(kUntilThisMorning, centrale), card(kTodayAndTonight, sanRocco), card(kTodayDayShift, ponte)}},
        {"no day shift today", "2024-05-15T10:00",
         "[" + day("14", "5", "2024", R"("1")", R"("3")") + "," + day("15", "5", "2024", R"("2")", R"("")") + "]",
         {card(kUntilThisMorning, centrale), card(kTodayAndTonight, sanRocco)}},
        {"no record for yesterday", "2024-05-15T10:00",
         "[" + day("13", "5", "2024", R"("1")", R"("")") + "," + day("15", "5", "2024", R"("2")", R"("3")") + "]",
         {card(kTodayAndTonight, sanRocco), card(kTodayDayShift, ponte)}},
        {"on 1 January yesterday is 31 December of the year before", "2025-01-01T09:00",
         "[" + day("31", "12", "2025", R"("3")") + "," + day("31", "1", "2024", R"("3")") + "," +
             day("31", "12", "2024", R"("1")", R"("3")") + "," + day("1", "1", "2025", R"("2")", R"("")") + "]",
         {card(kUntilThisMorning, centrale), card(kTodayAndTonight, sanRocco)}},
        {"a day, month or year written as text is no date", "2024-05-05T10:00",
         "[" + day(R"("5")", "5", "2024", R"("2")", R"("3")") + "," + day("5", R"("5")", "2024", R"("2")") + "," +
             day("5", "5", R"("2024")", R"("2")") + "," + day("4", "5", "2024", R"("1")", R"("")") + "]",
         {card(kUntilThisMorning, centrale)}},
        {"a key given as a number finds the text key, a Chiave stored as a number is never found",
         "2024-05-15T10:00",
         "[" + day("14", "5", "2024", "8", R"("")") + "," + day("15", "5", "2024", "7") + "]",
         {card(kTodayAndTonight, sette)}},
        {"a key that names no pharmacy leaves its card out", "2024-05-15T10:00",
         "[" + day("14", "5", "2024", R"("99")") + "," + day("15", "5", "2024", R"("1")", R"("100")") + "]",
         {card(kTodayAndTonight, centrale)}},
        {"records that are not maps match no date", "2024-05-15T10:00",
         "[5, \"x\", null, [1], " + day("15", "5", "2024", R"("1")", R"("")") + "]",
         {card(kTodayAndTonight, centrale)}},
        {"a shifts file that is not an array gives no card", "2024-05-15T10:00", R"({"Giorno": 15})", {}},
    };
    // The application starts once. Each case pins the clock and reopens the menu, which fetches
    // both files again.
    start();
    for (const auto& c : cases) {
        // "Today" and "yesterday" come from the pinned time, and the 23:00 case shows that the
        // choice goes by calendar date, not by hour.
        platform::clock::pin(c.now);
        shifts = c.shifts;
        ASSERT_TRUE(app->openMenu("Farmacia di turno")) << app->lastError();
        EXPECT_EQ(app->title(), "Farmacie di turno") << c.name;
        EXPECT_EQ(app->rows(), c.cards) << c.name;
        // Once both files are in, the loading indicator must be gone.
        EXPECT_FALSE(app->indicatorShown()) << c.name;
    }
    // Across all cases, even malformed records and a non-array file raise neither a toast nor a
    // dialog.
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_TRUE((app->dialogs().size() == 0));
}

TEST_F(Pharmacies, ACardsRichTextHasTheShiftAndDetailsIn12AndTheNameIn20) {
    shifts = "[" + day("15", "5", "2024", R"("1")", R"("")") + "]";
    start();
    ASSERT_TRUE(app->openMenu("Farmacia di turno"));
    ASSERT_EQ(app->rows().size(), 1u);
    // Goes past the app's helpers to main's content list. Panel 0 is the only card, and the loop
    // keeps the last Label among its children.
    const auto& list = civora::Main::instance()->clv;
    platform::LabelPtr label;
    for (const auto& view : list->getpanel(0)->children())
        if (auto l = std::dynamic_pointer_cast<platform::Label>(view)) label = l;
    ASSERT_TRUE(label && label->richText());
    // Name in size 20, shift and details in size 12. The separator runs carry default attributes.
    std::vector<platform::RichRun> expected = {
        {kTodayAndTonight, platform::Font::system(12), {}, {}},
        {"\n", {}, {}, {}},
        {"Farmacia Centrale - Orvenzo", platform::Font::system(20), {}, {}},
        {"\n\n", {}, {}, {}},
        {"Telefono: 0363 100001", platform::Font::system(12), {}, {}},
        {"\n", {}, {}, {}},
        {"Indirizzo: Piazza Roma 1, Orvenzo", platform::Font::system(12), {}, {}},
    };
    std::vector<platform::RichRun> shown = label->richText()->runs;
    // Line breaks appended one by one may stand as separate runs.
    std::vector<platform::RichRun> merged;
    // Adjacent runs merge only when font, colour and alignment all match. So "\n" and "\n" join
    // into "\n\n", while a default-font break stays apart from the size-12 text around it.
    for (const auto& run : shown) {
        if (!merged.empty() && merged.back().font == run.font && merged.back().color == run.color &&
            merged.back().align == run.align)
            merged.back().text += run.text;
        else
            merged.push_back(run);
    }
    EXPECT_EQ(merged, expected);
}

TEST_F(Pharmacies, BadCoordinatesLeaveThatCardOutAndKeepTheOthers) {
    // The test expects yesterday's key "9" to produce no card and a log entry "Farmacia Senza
    // Mappa". Today's key "2" appears as Turno2 here, so sanRocco takes the day-shift text.
    shifts = "[" + day("14", "5", "2024", R"("9")") + "," + day("15", "5", "2024", R"("1")", R"("2")") + "]";
    start();
    // Counted after start, so only entries written by this opening raise the size.
    const auto logged = app->log().size();
    ASSERT_TRUE(app->openMenu("Farmacia di turno"));
    EXPECT_EQ(app->rows(), (std::vector<std::string>{card(kTodayAndTonight, centrale), card(kTodayDayShift, sanRocco)}));
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_GT(app->log().size(), logged);
    EXPECT_TRUE(app->logHas("Farmacia Senza Mappa"));
}

// Either file missing leaves no pharmacy to show, so the page must not pass
// for "nobody on duty": one short toast per opening, the indicator hidden.
TEST_F(Pharmacies, UnreachableFilesGiveThePageWithoutCardsAndOneToast) {
    const struct {
        const char* name;
        bool pharmaciesFail, shiftsFail;
    } cases[] = {
        {"the shifts file fails", false, true},
        // Without the pharmacies file the shifts file is still read, and no key finds a pharmacy.
        {"the pharmacies file fails", true, false},
        {"both files fail", true, true},
    };
    // A valid shifts list, so only the failing file decides each case.
    shifts = "[" + day("14", "5", "2024", R"("1")") + "," + day("15", "5", "2024", R"("2")", R"("3")") + "]";
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both routes are registered again in every case, so one case's failure does not leak into
        // the next.
        if (c.pharmaciesFail) server.on(pharmaciesPath, status(404));
        else server.on(pharmaciesPath, json(fixture("farmacie.json")));
        if (c.shiftsFail) server.on(shiftsPath, status(500));
        else server.on(shiftsPath, [this](const TestServer::Request&) { return json(shifts); });
        // Cleared so that the single request checked below belongs to this opening alone.
        server.clearRequests();
        // Toasts accumulate across cases, so the count is taken first and exactly one new toast is
        // expected at index `before`.
        const auto before = app->dump()["toasts"].asList().size();

        ASSERT_TRUE(app->openMenu("Farmacia di turno"));
        EXPECT_EQ(app->title(), "Farmacie di turno");
        EXPECT_TRUE(app->rows().empty());
        EXPECT_FALSE(app->indicatorShown());
        // The shifts file is requested exactly once per opening, even when it fails.
        EXPECT_EQ(server.requestsFor(shiftsPath).size(), 1u);
        const platform::List toasts = app->dump()["toasts"].asList();
        ASSERT_EQ(toasts.size(), before + 1);
        EXPECT_EQ(toasts.get(before)["text"].toText(), "Connessione non presente");
        EXPECT_FALSE(toasts.get(before)["long"].toBool());
    }
}

TEST_F(Pharmacies, ACardOpensThePharmacysEntityPage) {
    shifts = "[" + day("14", "5", "2024", R"("1")") + "," + day("15", "5", "2024", R"("2")", R"("")") + "]";
    start();
    ASSERT_TRUE(app->openMenu("Farmacia di turno"));
    // Row 1 is today's Turno1 (key "2", sanRocco); row 0 is yesterday's centrale.
    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->title(), "Farmacia San Rocco - Orvenzo");
    EXPECT_TRUE(app->hasBack());
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               item(glyphTelephone, "Telefono", "0363 100002", ""),
                               item(glyphAddress, "Indirizzo", "Via San Rocco 12, Orvenzo", ""),
                           }));
    // Only URLs opened after this point are compared.
    const auto opened = app->openedUrls().size();
    // The address row opens a map query on the test server with the pharmacy's coordinates. The
    // telephone row then opens a tel: link with its space percent-encoded, and the list keeps the
    // order of the taps.
    ASSERT_TRUE(app->tapRow(1));
    ASSERT_TRUE(app->tapRow(0));
    const auto urls = app->openedUrls();
    EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<long>(opened), urls.end()),
              (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(server.port()) + "/?q=45.369,9.815",
                                        "tel:0363%20100002"}));

    // Back returns to the list with both cards still there.
    ASSERT_TRUE(app->back());
    EXPECT_EQ(app->title(), "Farmacie di turno");
    EXPECT_EQ(app->rows().size(), 2u);
}

// The texts of the labels inside a view, scroll views' contents included, in tree order.
std::vector<std::string> labelTexts(const platform::ViewPtr& view) {
    std::vector<std::string> texts;
    // A label's own text comes before its children's. A scroll view contributes only its inner
    // panel.
    if (auto label = std::dynamic_pointer_cast<platform::Label>(view)) texts.push_back(label->text());
    std::vector<platform::ViewPtr> children;
    if (auto panel = std::dynamic_pointer_cast<platform::Panel>(view)) children = panel->children();
    if (auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(view)) children = {scroll->panel()};
    for (const auto& child : children)
        for (auto& text : labelTexts(child)) texts.push_back(std::move(text));
    return texts;
}

// Runs the loop until `done` holds, without waiting for the application to
// settle: a held answer keeps it busy.
bool until(const std::function<bool()>& done) { return platform::Runtime::runUntil(done, 20000); }

TEST_F(Pharmacies, AnActsAttachmentsArrivingWhileThePageLoadsStayInTheirOwnList) {
    shifts = "[" + day("14", "5", "2024", R"("1")") + "," + day("15", "5", "2024", R"("2")", R"("3")") + "]";
    // One act with one attachment, so the detail page's list should end up holding exactly one
    // title.
    server.on(newstest::actsPath, json(R"([{"ID": 7, "OGGETTO": "Atto con allegato"}])"));
    server.on(newstest::attachmentsPath,
              json(R"([{"TITOLO": "Allegato.pdf", "LINK": "https://albo.example.org/7.pdf"}])"));
    start();
    ASSERT_TRUE(app->openMenu("Storico Atti Orvenzo")) << app->lastError();

    // An act's detail waits for its attachments; the user goes back and opens
    // the pharmacies, whose page waits for its first file.
    server.holdNext(newstest::attachmentsPath);
    server.holdNext(pharmaciesPath);
    // From here on, driver calls and until() polls do the work, since the held answers keep the
    // application busy.
    ASSERT_TRUE(platform::driver::tapRow(0)) << platform::driver::lastError();
    // The act's detail is up and waiting for its attachments. The test then goes back home and
    // opens the pharmacies while that answer is still outstanding.
    ASSERT_TRUE(until([&] { return !server.requestsFor(newstest::attachmentsPath).empty(); }));
    ASSERT_TRUE(until([&] { return app->hasBack(); }));
    ASSERT_TRUE(platform::driver::back()) << platform::driver::lastError();
    ASSERT_TRUE(until([&] { return !app->hasBack(); }));
    ASSERT_TRUE(platform::driver::openMenu("Farmacia di turno")) << platform::driver::lastError();
    ASSERT_TRUE(until([&] { return !server.requestsFor(pharmaciesPath).empty(); }));

    // The attachments arrive first and fill the detail's list under the act's text.
    const platform::PanelPtr detail = civora::Main::instance()->secondpage->rootPanel();
    ASSERT_TRUE(until([&] { return server.holding(newstest::attachmentsPath); }));
    server.release(newstest::attachmentsPath);
    // Two children: the act's text and the attachments list filled by the late answer.
    ASSERT_TRUE(until([&] { return detail->children().size() == 2; }));
    ASSERT_TRUE(until([&] { return server.holding(pharmaciesPath); }));
    // Released only after the attachments have landed, so both answers arrive while the pharmacies
    // page is current.
    server.release(pharmaciesPath);
    ASSERT_TRUE(app->waitIdle());

    EXPECT_EQ(app->title(), "Farmacie di turno");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{card(kUntilThisMorning, centrale), card(kTodayAndTonight, sanRocco),
                                                     card(kTodayDayShift, ponte)}));
    // The attachments list holds only its own title, and the pharmacies page above holds all three
    // cards.
    EXPECT_EQ(labelTexts(detail->children().back()), std::vector<std::string>{"Allegato.pdf"});
    // main's content list is still the one of its page, for whatever fills it next.
    EXPECT_EQ(civora::Main::instance()->clv->getsize(), 3);
}

}  // namespace
