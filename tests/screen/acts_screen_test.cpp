// The register of acts through the whole application: the acts list, the
// search by subject, an act's detail with its attachments, and loads that
// overlap.

#include <functional>
#include <string>
#include <vector>

#include "news_fixtures.h"
#include "platform/driver.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "screen/shot_ink.h"
#include "shell/main.h"
#include "support/push_alert.h"

namespace {

using namespace newstest;

// The opening load sends the subject parameter with an empty value. The handler below compares
// whole targets, so this exact string is what returns every act.
const std::string allTarget = actsPath + "?oggetto=";
// "a b" with its space percent-encoded as %20. The handler matches targets exactly, so a subject
// encoded any other way gets the empty list instead of the search fixture.
const std::string searchTarget = actsPath + "?oggetto=a%20b";

// Each expected row joins, with newlines: the register and act numbers, the two dates, the
// proposer, the subcategory, an empty line and the subject, and it ends in a newline.
const std::string act5012Row =
    "Registro: 2018/154 Atto: 2018/37\nData Registro: 05/03/2018 Data documento: 01/03/2018\n"
    "Area Tecnica\nDetermina\n\nManutenzione strade comunali\n";
const std::string act5013Row =
    "Registro: 2018/155 Atto: 2018/12\nData Registro: 06/03/2018 Data documento: 02/03/2018\n"
    "Area Amministrativa\nDelibera di Giunta\n\nContributi alle associazioni\n";
// The row for an act whose numbers cannot be read: the register shows only "/", the act keeps its
// year before "/", and the register date is empty.
const std::string actWithoutNumbersRow =
    "Registro: / Atto: 2017/\nData Registro:  Data documento: 30/12/2017\n"
    "Segreteria\nAvviso\n\nAtto senza numeri\n";
const std::string act6001Row =
    "Registro: 2019/3 Atto: 2019/1\nData Registro: 10/01/2019 Data documento: 09/01/2019\n"
    "Area Tecnica\nOrdinanza\n\nPiazza a b chiusa al traffico\n";

// The handlers read allActs and attachments through `this` when each request arrives, not when
// they are set up. A test can therefore reassign either member between taps and change the next
// answer.
class ActsRegister : public NewsScreen {
protected:
    void SetUp() override {
        NewsScreen::SetUp();
        // The acts answer by subject: everything for none, the search fixture for "a b".
        server.on(actsPath, [this](const TestServer::Request& r) {
            if (r.target == allTarget) return allActs;
            if (r.target == searchTarget) return json(fixture("acts_search.json"));
            return json("[]");
        });
        // Only act 5012 has attachments. Every other id, 6001 included, gets an empty list, so its
        // detail shows no rows.
        server.on(attachmentsPath, [this](const TestServer::Request& r) {
            return r.target == attachmentsPath + "?id=5012" ? attachments : json("[]");
        });
    }
    // Starts the whole application and opens the acts page from the menu, which triggers the first
    // load with allTarget.
    void openActs() {
        start();
        ASSERT_TRUE(app->openMenu("Storico Atti Orvenzo")) << app->lastError();
    }
    // Every request made to the acts path, in arrival order, reduced to its target. Tests compare
    // the whole sequence, so an extra or missing load shows as a mismatch.
    std::vector<std::string> actsTargets() const {
        std::vector<std::string> out;
        for (const auto& r : server.requestsFor(actsPath)) out.push_back(r.target);
        return out;
    }
    // The order matters: the dialog must be open before typing, and "Cerca" both closes it and
    // sends the subject.
    void search(const std::string& subject) {
        ASSERT_TRUE(app->tapTag("SEARCH_ATTI")) << app->lastError();
        ASSERT_TRUE(app->type(subject)) << app->lastError();
        ASSERT_TRUE(app->tapDialogButton("Cerca")) << app->lastError();
    }

    // The default answers. Tests reassign them before the tap that triggers the request.
    TestServer::Reply allActs = json(fixture("acts_all.json"));
    TestServer::Reply attachments = json(fixture("attachments.json"));
};

// Opening sends exactly one request, the empty-subject one. The page's only right button is the
// search button.
TEST_F(ActsRegister, OpeningAsksForEveryActAndShowsTheSearchButton) {
    openActs();
    EXPECT_EQ(app->title(), "Storico Atti Orvenzo");
    EXPECT_EQ(actsTargets(), std::vector<std::string>{allTarget});
    EXPECT_EQ(rightButtonTags(), std::vector<std::string>{"SEARCH_ATTI"});
    // Numbers as texts and as decimals are whole numbers; an act whose numbers
    // cannot be read is shown without them.
    EXPECT_EQ(app->rows(), (std::vector<std::string>{act5012Row, act5013Row, actWithoutNumbersRow}));
    EXPECT_FALSE(app->indicatorShown());
}

// The search dialog closes and a second request follows the first. Its rows replace the three rows
// of the first load rather than being added to them.
TEST_F(ActsRegister, SearchSendsTheSubjectEncodedAndReplacesTheRows) {
    openActs();
    search("a b");
    EXPECT_EQ(app->dialogs().size(), 0u);
    EXPECT_EQ(actsTargets(), (std::vector<std::string>{allTarget, searchTarget}));
    EXPECT_EQ(app->rows(), std::vector<std::string>{act6001Row});
}

// A tap outside leaves the dialog open. Text typed and then dropped with "Annulla" sends no
// request and leaves the first three rows in place.
TEST_F(ActsRegister, TheSearchDialogStaysOnATapOutsideAndAnnullaKeepsTheList) {
    openActs();
    ASSERT_TRUE(app->tapTag("SEARCH_ATTI"));
    ASSERT_EQ(app->dialogs().size(), 1u);
    const platform::Value dialog = app->dialogs().get(0);
    EXPECT_EQ(dialog["title"].toText(), "Ricerca per oggetto");
    std::vector<std::string> buttons;
    const platform::List shown = dialog["buttons"].asList();
    for (const auto& b : shown.items()) buttons.push_back(b.toText());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Cerca", "Annulla"}));

    ASSERT_TRUE(app->tapOutsideDialog());
    EXPECT_EQ(app->dialogs().size(), 1u);
    ASSERT_TRUE(app->type("strade"));
    ASSERT_TRUE(app->tapDialogButton("Annulla"));
    EXPECT_EQ(app->dialogs().size(), 0u);
    EXPECT_EQ(actsTargets(), std::vector<std::string>{allTarget});
    EXPECT_EQ(app->rows(), (std::vector<std::string>{act5012Row, act5013Row, actWithoutNumbersRow}));
}

// The search field has the keyboard without being tapped. A push alert stacks a second dialog over
// the search dialog.
TEST_F(ActsRegister, TheSearchFieldTakesTheKeysAndAPushMessageOverItKeepsThemWhileShown) {
    openActs();
    ASSERT_TRUE(app->tapTag("SEARCH_ATTI")) << app->lastError();
    // No tap on the field: the dialog gives it the keyboard as it opens.
    ASSERT_TRUE(app->keys("a"));

    // waitIdle lets the alert's dialog appear before its count is checked.
    testsupport::deliverAlert("Strada chiusa per lavori");
    ASSERT_TRUE(app->waitIdle());
    ASSERT_EQ(app->dialogs().size(), 2u);
    // These keys go to the alert, not to the field: the later request carries only "a b".
    ASSERT_TRUE(app->keys("xyz"));
    ASSERT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    ASSERT_EQ(app->dialogs().size(), 1u);

    // Once the alert is closed, typing resumes in the field after the earlier "a", so the field
    // holds "a b" and the target equals searchTarget.
    ASSERT_TRUE(app->keys(" b"));
    ASSERT_TRUE(app->tapDialogButton("Cerca")) << app->lastError();
    EXPECT_EQ(actsTargets(), (std::vector<std::string>{allTarget, searchTarget}));
    EXPECT_EQ(app->rows(), std::vector<std::string>{act6001Row});
}

// Row 0 is act 5012. Its detail loads the attachments by that id, shows them as rows under the act
// text, and opens a tapped attachment outside the app.
TEST_F(ActsRegister, DetailListsTheAttachmentsUnderTheTextAndOpensThemOutside) {
    openActs();
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(app->title(), "Storico atti - Dettaglio");
    EXPECT_TRUE(app->hasBack());
    EXPECT_EQ(rightButtonTags(), std::vector<std::string>{"WEB"});
    EXPECT_EQ(server.requestsFor(attachmentsPath).at(0).target, attachmentsPath + "?id=5012");
    EXPECT_EQ(app->rows(), (std::vector<std::string>{"Determina firmata.pdf", "Allegato A.pdf"}));

    // The act's text, then the attachments list 10 dip under it and 5 dip
    // above the page's bottom.
    const auto dump = app->dump();
    const platform::List tree = dump["views"].asList();
    const auto& all = tree.items();
    // The second page's root panel gives the page size that the expected positions below are
    // derived from.
    const auto root = civora::Main::instance()->secondpage->rootPanel();
    platform::Value text, listPanel;
    // Searches the view dump for the label with the act's row text followed by "\nElenco
    // documenti:". The first panel after it in dump order is taken as the attachments list.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]["type"].toText() == "label" && all[i]["text"].toText() == act5012Row + "\nElenco documenti:") {
            text = all[i];
            // The loop stops at the first panel because listPanel is no longer null.
            for (std::size_t j = i + 1; j < all.size() && listPanel.isNull(); ++j)
                if (all[j]["type"].toText() == "panel") listPanel = all[j];
        }
    }
    ASSERT_FALSE(text.isNull()) << platform::toJson(dump["views"]);
    ASSERT_FALSE(listPanel.isNull());
    EXPECT_EQ(text["left"].toNumber(), 10);
    EXPECT_EQ(text["top"].toNumber(), 10);
    // A 10-dip margin on each side: root width minus 20.
    EXPECT_EQ(text["width"].toNumber(), root->width() - 20);
    EXPECT_EQ(listPanel["left"].toNumber(), 10);
    // The label's height is cut to a whole number before the 10-dip gap is added. With top 10 and
    // height 123.6, the list top is 10 + 123 + 10 = 143.
    EXPECT_EQ(listPanel["top"].toNumber(),
              static_cast<int>(text["top"].toNumber() + static_cast<int>(text["height"].toNumber())) + 10);
    // The list's bottom edge sits 5 dip above the root's bottom.
    EXPECT_EQ(listPanel["top"].toNumber() + listPanel["height"].toNumber(), root->height() - 5);

    // Row 1 is the second attachment. Its link is opened outside the app, and the title shows the
    // page stays on the detail.
    ASSERT_TRUE(app->tapRow(1));
    EXPECT_EQ(app->openedUrls(), std::vector<std::string>{"https://albo.example.org/doc/5012-2.pdf"});
    EXPECT_EQ(app->title(), "Storico atti - Dettaglio");
}

// After the store entry is opened from the menu, the acts list still opens act 5012's detail, and
// an attachment tap still opens exactly one link.
TEST_F(ActsRegister, AnActAndItsAttachmentsOpenAfterTheStorePageWasOpened) {
    openActs();
    ASSERT_TRUE(app->openMenu("Valuta sull'App Store")) << app->lastError();
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(app->title(), "Storico atti - Dettaglio");
    ASSERT_EQ(app->rows(), (std::vector<std::string>{"Determina firmata.pdf", "Allegato A.pdf"}));

    ASSERT_TRUE(app->openMenu("Valuta sull'App Store")) << app->lastError();
    // Counting from here means only the link of the next tap is checked, whatever the menu entries
    // opened before it.
    const std::size_t opened = app->openedUrls().size();
    ASSERT_TRUE(app->tapRow(1));
    ASSERT_EQ(app->openedUrls().size(), opened + 1);
    EXPECT_EQ(app->openedUrls().back(), "https://albo.example.org/doc/5012-2.pdf");
    EXPECT_EQ(app->title(), "Storico atti - Dettaglio");
}

TEST_F(ActsRegister, SitoWebOpensThePortalPageOfTheActId) {
    const std::string portal = "http://" + origin(server).substr(7) + "/web/albo/storico-atti/-/papca/display/";
    const struct {
        int row;
        std::string id;
    } cases[] = {{0, "5012"}, {1, "5013"}, {2, ""}};
    openActs();
    std::vector<std::string> expected;
    // Each case opens the detail, taps "Sito WEB" and goes back. The growing list of expected
    // links is compared whole each time, so each tap must add exactly one link.
    for (const auto& c : cases) {
        ASSERT_TRUE(app->tapRow(c.row));
        ASSERT_TRUE(app->tapText("Sito WEB"));
        expected.push_back(portal + c.id);
        EXPECT_EQ(app->openedUrls(), expected);
        ASSERT_TRUE(app->back());
    }
    // A row that came from a search also links by its own id, 6001.
    ASSERT_TRUE(app->tapTag("SEARCH_ATTI"));
    ASSERT_TRUE(app->type("a b"));
    ASSERT_TRUE(app->tapDialogButton("Cerca"));
    ASSERT_TRUE(app->tapRow(0));
    ASSERT_TRUE(app->tapText("Sito WEB"));
    EXPECT_EQ(app->openedUrls().back(), portal + "6001");
}

// An empty attachments answer still shows the act's text label with no rows. A failed answer shows
// no label at all, one short toast, and a "Sito WEB" that still works.
TEST_F(ActsRegister, EmptyAndFailedAttachments) {
    openActs();
    // Set before the tap, because the handler reads the member when the request arrives.
    attachments = json("[]");
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_TRUE(app->rows().empty());
    bool textShown = false;
    for (const auto& label : app->views("label"))
        textShown |= label["text"].toText() == act5012Row + "\nElenco documenti:";
    EXPECT_TRUE(textShown);
    ASSERT_TRUE(app->back());

    attachments = status(500);
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(app->title(), "Storico atti - Dettaglio");
    EXPECT_EQ(rightButtonTags(), std::vector<std::string>{"WEB"});
    // Unlike the empty answer, the failure leaves no label on the page, not even the act's text.
    EXPECT_TRUE(app->views("label").empty());
    EXPECT_EQ(toastCount("Connessione non presente"), 1);
    EXPECT_TRUE(toastsAreShort());
    ASSERT_TRUE(app->tapText("Sito WEB"));
    // It is the first link this test opens, so the count is one.
    EXPECT_EQ(app->openedUrls().size(), 1u);
}

// Returning from a detail and searching replaces the list. Its only row then opens act 6001, whose
// attachments answer is empty.
TEST_F(ActsRegister, OpeningAnActAndSearchingAgainRefillsTheActsList) {
    openActs();
    ASSERT_TRUE(app->tapRow(0));
    ASSERT_TRUE(app->back());
    search("a b");
    EXPECT_EQ(app->rows(), std::vector<std::string>{act6001Row});
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(app->rows(), std::vector<std::string>{});  // act 6001 has no attachments
}

TEST_F(ActsRegister, FailedAndMalformedAnswersLeaveTheAppRunning) {
    // A server error adds one toast and no rows. A page that is not JSON, or an object instead of
    // a list, adds neither. In the mixed list, only one row comes out of three elements: missing
    // numbers and dates stay empty, and missing proposer and subcategory read "null".
    const struct {
        TestServer::Reply reply;
        std::vector<std::string> rows;
        int toasts;
    } cases[] = {
        {status(500), {}, 1},
        {json(fixture("not_json.html")), {}, 0},
        {json(R"({"ID": 1})"), {}, 0},
        {json(R"([{"ID": "x", "OGGETTO": "Primo"}, 3, {"OGGETTO": "Mai"}])"),
         {"Registro: / Atto: /\nData Registro:  Data documento: \nnull\nnull\n\nPrimo\n"}, 0},
    };
    openActs();
    int toasts = 0;
    for (const auto& c : cases) {
        // The next menu opening reloads the page, so each case's reply is the answer to that
        // reload.
        allActs = c.reply;
        ASSERT_TRUE(app->openMenu("Storico Atti Orvenzo")) << c.reply.body;
        EXPECT_EQ(app->rows(), c.rows) << c.reply.body;
        EXPECT_FALSE(app->indicatorShown());
        toasts += c.toasts;
        // The toast count is a running total across the cases, so each case must add exactly its
        // own count.
        EXPECT_EQ(toastCount("Connessione non presente"), toasts) << c.reply.body;
    }
    EXPECT_TRUE(toastsAreShort());
    // Still answering taps afterwards.
    allActs = json(fixture("acts_all.json"));
    // After every bad answer, a good one fills the list again with its three acts.
    ASSERT_TRUE(app->openMenu("Storico Atti Orvenzo"));
    EXPECT_EQ(app->rows().size(), 3u);
}

// The search button exists only while the acts page is shown. It goes away on other pages,
// including Home, and comes back when the acts page is reopened.
TEST_F(ActsRegister, TheSearchButtonLeavesWithTheActsPage) {
    server.on(newsPath, json(fixture("news_three.json")));
    openActs();
    ASSERT_EQ(rightButtonTags(), std::vector<std::string>{"SEARCH_ATTI"});
    ASSERT_TRUE(app->openMenu("Comune di Orvenzo"));
    EXPECT_TRUE(rightButtonTags().empty());
    // The tap fails because no view with that tag is left.
    EXPECT_FALSE(app->tapTag("SEARCH_ATTI"));
    ASSERT_TRUE(app->openMenu("Newsletter Orvenzo"));
    EXPECT_TRUE(rightButtonTags().empty());
    ASSERT_TRUE(app->openMenu("Storico Atti Orvenzo"));
    EXPECT_EQ(rightButtonTags(), std::vector<std::string>{"SEARCH_ATTI"});
    ASSERT_TRUE(app->openMenu("Home"));
    EXPECT_EQ(app->title(), "Civora");
    EXPECT_TRUE(rightButtonTags().empty());
}

// Runs the loop until `done` holds, without waiting for the application to
// settle: the acts load before it goes on meanwhile.
bool until(const std::function<bool()>& done) { return platform::Runtime::runUntil(done, 20000); }

// The acts page opens with its answer held by the test server; a search
// starts while the test decides when that first answer arrives.
class OverlappingActsLoads : public ActsRegister {
protected:
    // Opens the acts page, its answer held, and waits for the drawer to close.
    void openWithTheAnswerHeld() {
        // The next acts answer is held until the test releases it. The menu is opened through the
        // driver, and `until` polls until the server reports the request as held. Only then does
        // the test wait for the screen to settle.
        server.holdNext(actsPath);
        start();
        ASSERT_TRUE(platform::driver::openMenu("Storico Atti Orvenzo")) << platform::driver::lastError();
        ASSERT_TRUE(until([&] { return server.holding(actsPath); }));
        ASSERT_TRUE(app->waitSettled());
    }
    // Opens the search dialog and types "a b".
    void typeSearch() {
        ASSERT_TRUE(platform::driver::tapTag("SEARCH_ATTI")) << platform::driver::lastError();
        // Both checks are retried together within `until`'s limit: typing is tried only once
        // exactly one dialog is open.
        ASSERT_TRUE(until([&] { return app->dialogs().size() == 1 && platform::driver::typeText("a b"); }))
            << platform::driver::lastError();
    }
    // Taps "Cerca", noting how many rows the list held then.
    void tapSearch() {
        // Counted before the tap, so it records how many rows the first load had added when the
        // search began.
        rowsWhenSearched = app->rows().size();
        ASSERT_TRUE(platform::driver::tapDialogButton("Cerca")) << platform::driver::lastError();
    }
    std::size_t rowsWhenSearched = 0;
};

// The first answer is released only after the search's row shows. The late answer must neither add
// rows nor send another request.
TEST_F(OverlappingActsLoads, AnOlderAnswerArrivingAfterTheSearchAddsNoRows) {
    ASSERT_NO_FATAL_FAILURE(openWithTheAnswerHeld());
    ASSERT_NO_FATAL_FAILURE(typeSearch());
    ASSERT_NO_FATAL_FAILURE(tapSearch());
    ASSERT_TRUE(until([&] { return app->rows() == std::vector<std::string>{act6001Row}; }));
    server.release(actsPath);
    ASSERT_TRUE(app->waitIdle());
    // Zero rows: the first answer was still held when the search was tapped.
    EXPECT_EQ(rowsWhenSearched, 0u);
    // The held request still counts as the first target, ahead of the search.
    EXPECT_EQ(actsTargets(), (std::vector<std::string>{allTarget, searchTarget}));
    EXPECT_EQ(app->rows(), std::vector<std::string>{act6001Row});
}

TEST_F(OverlappingActsLoads, AnOlderLoadStillAddingRowsStopsWhenTheSearchStarts) {
    // A first answer long enough that its rows are still being added when the
    // search starts: the search is tapped as soon as the first row shows.
    constexpr int acts = 20000;
    // Builds a JSON array of 20000 acts, with a comma before every element except the first. Each
    // act has an id and a subject only.
    std::string many = "[";
    for (int i = 0; i < acts; ++i)
        many += std::string(i ? "," : "") + R"({"ID": )" + std::to_string(i) + R"(, "OGGETTO": "Atto )" +
                std::to_string(i) + "\"}";
    allActs = json(many + "]");
    ASSERT_NO_FATAL_FAILURE(openWithTheAnswerHeld());
    ASSERT_NO_FATAL_FAILURE(typeSearch());
    server.release(actsPath);
    // The search is tapped as soon as the first row of the released answer appears, while the
    // other rows are still being added.
    ASSERT_TRUE(until([&] { return !app->rows().empty(); }));
    ASSERT_NO_FATAL_FAILURE(tapSearch());
    // A longer wait than usual, to let the large first answer finish processing.
    ASSERT_TRUE(app->waitIdle(60000));
    // A count strictly between 0 and 20000 shows the search started while the first load was
    // part-way through. The final rows show that load then stopped adding.
    EXPECT_GT(rowsWhenSearched, 0u);
    EXPECT_LT(rowsWhenSearched, static_cast<std::size_t>(acts)) << "the first load ended before the search started";
    EXPECT_EQ(app->rows(), std::vector<std::string>{act6001Row});
}

// Acts enough for a list many screens long.
TestServer::Reply manyActs(int count) {
    // Each act i has id i, register number i and full fields, so each row is as tall as a real
    // one.
    std::string acts = "[";
    for (int i = 0; i < count; ++i)
        acts += std::string(i ? "," : "") + R"({"ID": )" + std::to_string(i) +
                R"(, "REG_ANNO": 2018, "REG_NUM": )" + std::to_string(i) +
                R"(, "ATTO_ANNO": 2018, "ATTO_NUM": 1, "DATA_REG": "2018-03-05T00:00:00", )" +
                R"("DATA_DOC": "2018-03-01T00:00:00", "PROPONENTE": "Area Tecnica", )" +
                R"("SOTTOCATEGORIA": "Determina", "OGGETTO": "Atto )" + std::to_string(i) + "\"}";
    return json(acts + "]");
}

class ActsScrolledFarDown : public ActsRegister {
protected:
    void SetUp() override {
        ActsRegister::SetUp();
        // Sixty acts replace the default answer for the empty subject, giving a list several
        // screens long.
        allActs = manyActs(60);
    }
    // Three drags up the list.
    void scrollFarDown() {
        // Each drag moves 600 − 100 = 500 up the list. The check expects three of them to scroll
        // 1500.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(app->drag(180, 600, 180, 100, 100)) << app->lastError();
        ASSERT_EQ(listScrolled(), 1500);
    }
    // The whole window as a picture.
    QImage shot() const {
        // Writes the window's screenshot into the app's data directory, then loads that file as an
        // image.
        const std::string path = app->dataDir() + "/shot.png";
        EXPECT_TRUE(platform::driver::screenshot(path)) << platform::driver::lastError();
        return QImage(QString::fromStdString(path));
    }
};

// A search run from far down the list resets the scroll to 0. The text of its one row is drawn
// just below the 44-dip title bar.
TEST_F(ActsScrolledFarDown, ASearchShowsItsFirstRowAtTheTop) {
    openActs();
    scrollFarDown();
    search("a b");
    EXPECT_EQ(app->rows(), std::vector<std::string>{act6001Row});
    EXPECT_EQ(listScrolled(), 0);
    // Its text is drawn under the title bar.
    EXPECT_GT(shotink::inkIn(QRect(0, 44, 375, 120)), 200);
}

// An empty result looks pixel for pixel the same whether the list was at the top or scrolled far
// down before the search.
TEST_F(ActsScrolledFarDown, ASearchWithoutMatchesLooksTheSameWhereverTheListWas) {
    openActs();
    search("nessuno");
    ASSERT_TRUE(app->rows().empty());
    const QImage fromTheTop = shot();

    // An empty subject sends allTarget, which brings back all 60 rows.
    search("");
    ASSERT_EQ(app->rows().size(), 60u);
    scrollFarDown();
    search("nessuno");
    ASSERT_TRUE(app->rows().empty());
    EXPECT_EQ(listScrolled(), 0);
    EXPECT_TRUE(shot() == fromTheTop);

    // The next search's rows show from the top.
    search("a b");
    EXPECT_EQ(listScrolled(), 0);
}

}  // namespace
