// The city guide through the whole application: the categories list, a
// category's entity list and the entity page with its taps.

#include <algorithm>
#include <string>
#include <vector>

#include "cityguide_fixtures.h"
#include "platform/font.h"
#include "platform/view.h"

namespace {

using namespace cityguidetest;

// The labels of entity-page item `index`, by their layout names.
platform::LabelPtr itemLabel(int index, const std::string& name) {
    // Scans the children of item `index`'s panel for the first view with that layout name and
    // casts it to a label. When none matches, it records a non-fatal failure and returns nullptr.
    for (const auto& view : civora::InfocittaEntity::instance()->clv->getpanel(index)->children())
        if (view->name() == name) return std::dynamic_pointer_cast<platform::Label>(view);
    ADD_FAILURE() << "item " << index << " has no label " << name;
    return nullptr;
}

// Uses the shared set-up unchanged.
class CityGuide : public CityGuideScreen {};

// Only the tapped category's file is downloaded. Going back shows the categories again without a
// second request and without any toast.
TEST_F(CityGuide, TwoCategoriesThenTheTappedCategorysEntitiesAndBackWithoutDownloading) {
    server.on(categoriesPath, json(fixture("menu.json")));
    server.on(entityFilePath("sanita"), json(fixture("sanita.json")));
    start();
    ASSERT_TRUE(app->openMenu("InfoCittà")) << app->lastError();
    EXPECT_EQ(app->title(), "InfoCittà");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{"Uffici comunali", "Sanità"}));
    EXPECT_FALSE(app->indicatorShown());

    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->title(), "Sanità");
    EXPECT_TRUE(app->hasBack());
    EXPECT_EQ(app->rows(), (std::vector<std::string>{"Ambulatorio medico", "Guardia medica", "Centro prelievi"}));
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(server.requestsFor(entityFilePath("sanita")).size(), 1u);
    EXPECT_TRUE(server.requestsFor(entityFilePath("uffici")).empty());

    ASSERT_TRUE(app->back());
    EXPECT_EQ(app->title(), "InfoCittà");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{"Uffici comunali", "Sanità"}));
    EXPECT_EQ(server.requestsFor(categoriesPath).size(), 1u);
    EXPECT_TRUE(app->toasts().empty());
}

// A link with slashes, a space, "#" and "?" becomes one percent-encoded path segment, so the file
// path cannot climb out of the folder. A category without a link requests "null.json".
TEST_F(CityGuide, TheCategoryFileIdIsOnePercentEncodedPathSegment) {
    server.on(categoriesPath, json(R"([{"Nome": "Strana", "Link": "../../config/master/x y#z?q"}, {"Nome": "Nulla"}])"));
    start();
    ASSERT_TRUE(app->openMenu("InfoCittà"));
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(app->title(), "Strana");
    ASSERT_TRUE(app->back());
    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->title(), "Nulla");

    std::vector<std::string> targets;
    // rfind with position 0 is a prefix test. The categories file itself is left out, so only
    // entity-file requests are collected.
    for (const auto& request : server.requests())
        if (request.target.rfind("/raw/Civora/infocitta/master/", 0) == 0 && request.target != categoriesPath)
            targets.push_back(request.target);
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/raw/Civora/infocitta/master/..%2F..%2Fconfig%2Fmaster%2Fx%20y%23z%3Fq.json",
                           "/raw/Civora/infocitta/master/null.json",
                       }));
    // No request ever reached the path that the unencoded "../.." would have pointed to.
    EXPECT_TRUE(server.requestsFor("/raw/Civora/config/master/x y").empty());
}

// After a 404, the category page stays with its title and back button, shows no rows, hides the
// indicator and shows one short toast. A later 500 on the categories adds a second toast.
TEST_F(CityGuide, AFailedDownloadKeepsThePageWithItsTitleAndShowsOneShortToast) {
    server.on(categoriesPath, json(fixture("menu.json")));
    server.on(entityFilePath("sanita"), status(404));
    start();
    ASSERT_TRUE(app->openMenu("InfoCittà"));
    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->title(), "Sanità");
    EXPECT_TRUE(app->hasBack());
    EXPECT_TRUE(app->rows().empty());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(app->toasts(), (std::vector<std::string>{"Connessione non presente"}));
    const platform::List toasts = app->dump()["toasts"].asList();
    // Checks the newest toast, the last in the dump.
    EXPECT_FALSE(toasts.get(toasts.size() - 1)["long"].toBool()) << "a short toast";

    // Set before going back, so the next menu opening meets the error.
    server.on(categoriesPath, status(500));
    ASSERT_TRUE(app->back());
    ASSERT_TRUE(app->openMenu("InfoCittà"));
    EXPECT_EQ(app->title(), "InfoCittà");
    EXPECT_TRUE(app->rows().empty());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_EQ(app->toasts().size(), 2u);
}

// A categories file that is an object, and an entity file cut off mid-array, both give empty lists
// with no indicator and no toast.
TEST_F(CityGuide, MalformedFilesShowNoRowsAndHideTheIndicator) {
    server.on(categoriesPath, json(R"({"Nome": "non una lista"})"));
    server.on(entityFilePath("prova"), json("[{\"Name\": \"Prima\"}, 5"));
    start();
    ASSERT_TRUE(app->openMenu("InfoCittà"));
    EXPECT_TRUE(app->rows().empty());
    EXPECT_FALSE(app->indicatorShown());

    server.on(categoriesPath, json(R"([{"Nome": "Categoria", "Link": "prova"}])"));
    ASSERT_TRUE(app->openMenu("InfoCittà"));
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(app->title(), "Categoria");
    EXPECT_TRUE(app->rows().empty());
    EXPECT_FALSE(app->indicatorShown());
    EXPECT_TRUE(app->toasts().empty());
}

// The items come in the order telephone, e-mail, address, calendar. Each is 80 high and as wide as
// the list, has its glyph in the icon font at size 10, and carries a TYPE in its copy of the
// record.
TEST_F(CityGuide, AnEntityShowsTelephoneEmailAddressAndCalendarInOrderWithTheirGlyphs) {
    start();
    openEntity("sanita.json", 0);
    EXPECT_EQ(app->title(), "Ambulatorio medico");
    EXPECT_TRUE(app->hasBack());
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               item(glyphTelephone, "Telefono", "+39 0363 12 34&5#6", "Prenotazioni"),
                               item(glyphEmail, "E-mail", "ambulatorio@orvenzo.example", ""),
                               item(glyphAddress, "Sede", "Via Roma 1, Orvenzo", "Piano terra"),
                               item(glyphCalendar, "Orari di apertura", "Lunedì  08:30 - 12:30    14:00 - 17:00",
                                    "Su appuntamento"),
                           }));
    auto& list = entityList();
    // Telephone and e-mail share the CONTACT type.
    const char* const kinds[] = {"CONTACT", "CONTACT", "ADDRESS", "CALENDAR"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.getpanel(i)->height(), 80) << i;
        EXPECT_EQ(list.getpanel(i)->width(), list.asview()->width()) << i;
        EXPECT_EQ(itemLabel(i, "item_image")->font(), platform::Font::materialIcons(10)) << i;
        EXPECT_EQ(list.getvalue(i)["TYPE"], platform::Value(kinds[i])) << i;
    }
    EXPECT_EQ(list.getvalue(3)["WeekDays"].asList().size(), 2u) << "the calendar's copy keeps its weekdays";
    EXPECT_TRUE(app->toasts().empty());

    // The entity row still holds the map it was given, untouched, after every tap.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(app->tapRow(i));
        if (app->dialogs().size() > 0) {
            ASSERT_TRUE(app->tapDialogButton("Chiudi"));
        }
    }
    ASSERT_TRUE(app->back());
    const platform::Map entity = civora::Infocitta::instance()->clv->getvalue(0).asMap();
    EXPECT_FALSE(entity.contains("TYPE"));
    for (const char* group : {"Contacts", "Addresses", "Calendar"}) {
        const platform::List records = entity.get(group).asList();
        for (const auto& record : records.items()) EXPECT_FALSE(record.asMap().contains("TYPE")) << group;
    }
}

// Items follow their records' order. A contact with an empty value is left out, and contact types
// other than telephone and e-mail get no icon. A malformed group drops only its own items and
// writes one log line.
TEST_F(CityGuide, ItemsFollowTheirRecordsAndAMalformedGroupStopsAloneWithALogLine) {
    start();
    openEntity("dettagli.json", 0);
    EXPECT_EQ(app->title(), "Contatti vari");
    // The contact with an empty value is left out; unknown types get no icon.
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               item("", "Fax", "0363 999", ""),
                               item("", "Testo", "0363 888", ""),
                               item(glyphTelephone, "Centralino", "0363 1", ""),
                               item(glyphAddress, "Vecchia sede", "Via Vecchia 2", ""),
                               item(glyphAddress, "Nuova sede", "Via Nuova 3", ""),
                           }));

    ASSERT_TRUE(app->back());
    const auto logged = app->log().size();
    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->title(), "Gruppo malformato");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{
                               item(glyphAddress, "Sede", "Piazza Garibaldi", ""),
                               item(glyphCalendar, "Orari", "NESSUN VALORE TROVATO", ""),
                           }));
    // Two malformed groups give exactly two new log lines.
    EXPECT_EQ(app->log().size(), logged + 2) << "one line for the contacts, one for the addresses";

    ASSERT_TRUE(app->back());
    ASSERT_TRUE(app->tapRow(2));
    EXPECT_EQ(app->title(), "12.5");
    EXPECT_TRUE(app->rows().empty());
    EXPECT_FALSE(app->indicatorShown());
}

// A telephone tap opens a tel: link with the whole number: the space becomes %20, "&" %26 and "#"
// %23. The address tap opens a map link on the test server with q=latitude,longitude.
TEST_F(CityGuide, TapsCallWriteAndShowTheMapWithEachValueKeptWhole) {
    start();
    openEntity("sanita.json", 0);
    const auto opened = app->openedUrls().size();
    for (int row : {0, 1, 2}) ASSERT_TRUE(app->tapRow(row));
    const auto urls = app->openedUrls();
    // `opened` is cast to long for the iterator offset. The slice keeps only the links these three
    // taps opened.
    EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<long>(opened), urls.end()),
              (std::vector<std::string>{
                  "tel:+39%200363%2012%2034%265%236",
                  "mailto:ambulatorio@orvenzo.example",
                  "http://127.0.0.1:" + std::to_string(server.port()) + "/?q=45.3714,9.8127",
              }));
    EXPECT_TRUE((app->dialogs().size() == 0));

    // Without both coordinates, or with a contact type that is neither kind, a tap opens nothing.
    ASSERT_TRUE(app->back());
    ASSERT_TRUE(app->back());
    openEntity("dettagli.json", 0);
    const auto before = app->openedUrls().size();
    // Rows 0 and 1 have contact types that are neither telephone nor e-mail, and row 3 lacks a
    // coordinate. None of them opens a link.
    for (int row : {0, 1, 3}) ASSERT_TRUE(app->tapRow(row));  // Fax (type 2), type "0", Vecchia sede
    EXPECT_EQ(app->openedUrls().size(), before);
    // Row 4 has both coordinates and row 2 is a telephone, so exactly two links follow, in tap
    // order.
    ASSERT_TRUE(app->tapRow(4));
    ASSERT_TRUE(app->tapRow(2));
    const auto after = app->openedUrls();
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before), after.end()),
              (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(server.port()) + "/?q=45.37,9.81",
                                        "tel:0363%201"}));
}

// The dialog lists each day followed by its periods, one per line, and has a single "Chiudi"
// button. Closing it returns to the same entity page with its four items.
TEST_F(CityGuide, ACalendarTapShowsTheWeeklyTimetableUntilChiudi) {
    start();
    openEntity("sanita.json", 0);
    ASSERT_TRUE(app->tapRow(3));
    EXPECT_EQ(dialogTexts("title"), (std::vector<std::string>{"Orari di apertura"}));
    EXPECT_EQ(dialogTexts("text"),
              (std::vector<std::string>{"Lunedì\n08:30 - 12:30\n14:00 - 17:00\nMartedì\n09:00 - 12:00\n"}));
    const platform::List buttons = app->dialogs().get(0)["buttons"].asList();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons.get(0), platform::Value("Chiudi"));

    ASSERT_TRUE(app->tapDialogButton("Chiudi"));
    EXPECT_TRUE((app->dialogs().size() == 0));
    EXPECT_EQ(app->title(), "Ambulatorio medico");
    EXPECT_EQ(app->rows().size(), 4u);
}

// The long address is marked cut on screen, but the row text holds it whole. The calendar line
// with Monday's two periods fits without cutting.
TEST_F(CityGuide, AValueOfTwoLinesShowsWholeAboveItsNoteAndALongerOneEndsWithAnEllipsis) {
    testsupport::AppOptions options;
    options.now = "2024-05-18T10:00";  // a Saturday: the calendar line names Monday and both its periods
    start(options);
    openEntity("lunghi.json", 0);
    const platform::Value screen = app->dump();
    EXPECT_EQ(screen["titleShown"].toText(), "Banca di Credito Cooperativo");
    const platform::List rows = screen["list"].asList();
    ASSERT_EQ(rows.size(), 2u);
    const std::string address =
        "Piazza della Libertà 9, ingresso dal cortile interno del palazzo municipale, scala B, secondo piano, Orvenzo";
    EXPECT_EQ(rows.get(0)["text"].toText(), item(glyphAddress, "Indirizzo", address, "Sede")) << "kept whole";
    EXPECT_TRUE(rows.get(0)["cut"].toBool());
    EXPECT_EQ(rows.get(1)["text"].toText(), item(glyphCalendar, "Sportello", "Lunedì  08:30 - 13:00    14:30 - 16:00",
                                                 "Bancomat sempre disponibile"));
    EXPECT_FALSE(rows.get(1)["cut"].toBool());

    // The value line ends above the note, and both inside the item.
    const auto value = itemLabel(1, "item_value");
    const auto note = itemLabel(1, "item_note");
    // The half-dip tolerance allows for fractional positions. The note must also end within the
    // item's 80-dip height.
    EXPECT_LE(value->top() + value->height(), note->top() + 0.5);
    EXPECT_LE(note->top() + note->height(), 80);

    // A tap still shows the whole timetable.
    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(dialogTexts("text"), (std::vector<std::string>{"Lunedì\n08:30 - 13:00\n14:30 - 16:00\nMartedì\n08:30 - 13:00\n"}));
}

// The calendar lines of one entity's calendars, and whether each value line took the note's room.
class CalendarLines : public CityGuideScreen {
protected:
    // Starts the app at the given time and opens the first entity of calendari.json. Every item
    // must be a calendar row whose value line matches `lines` and is not cut. Item 4 has no note,
    // and its value line is 60 high, unlike item 0's.
    void check(const std::string& now, const std::vector<std::string>& lines) {
        testsupport::AppOptions options;
        options.now = now;
        start(options);
        openEntity("calendari.json", 0);
        ASSERT_EQ(app->rows().size(), lines.size());
        const platform::Value screen = app->dump();
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            EXPECT_EQ(itemLabel(i, "item_value")->text(), lines[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(itemLabel(i, "item_image")->text(), glyphCalendar) << i;
            EXPECT_FALSE(screen["list"].asList().get(static_cast<std::size_t>(i))["cut"].toBool()) << i;
        }
        EXPECT_EQ(itemLabel(4, "item_value")->height(), 60) << "a calendar without a note";
        EXPECT_NE(itemLabel(0, "item_value")->height(), 60);
    }
};

// On a Wednesday, the first line shows periods without a day name, while the second and fourth
// name the day they refer to.
TEST_F(CalendarLines, OnAWednesday) {
    check("2024-05-15T10:00", {"08:30 - 12:30    14:00 - 17:00", "Venerdì  15:00 - 18:00", "10:00 - 12:00",
                               "Domenica  ", "NESSUN VALORE TROVATO"});
}

// On a Saturday night, every line except the last names a day before its periods.
TEST_F(CalendarLines, OnASaturday) {
    check("2024-05-18T23:30", {"Mercoledì  08:30 - 12:30    14:00 - 17:00", "Lunedì  09:00 - 12:00",
                               "Lunedì  09:00 - 12:00", "Domenica  ", "NESSUN VALORE TROVATO"});
}

}  // namespace
