// The search box loaded from "laysv" into a page: hidden until the user
// types, filtering without regard to case in list order with the first
// occurrence red, and a tapped row handed back to its owner unchanged.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cityguide/searchview.h"
#include "platform/application.h"
#include "platform/page.h"
#include "support/app_harness.h"

namespace {

using platform::Call;
using platform::Value;

// shown() splits each row on runs of exactly this colour; a run of any other colour counts as
// plain text.
constexpr std::uint32_t kRed = 0xFFFF0000;

// The order matters: filtered rows keep this list order, and item i carries posizione i.
const std::vector<std::string> kStreets = {"Via Roma",       "VIA ROMANA",     "Piazza Roma Roma",
                                           "Corso Garibaldi", "via dei romani", "Piazza della Libertà"};

// A main module whose only page holds the search box of "laysv" with the
// streets above, each item's value a map with its position; with
// `handlesClicks` it records every `sv_ItemClick`.
class SearchHost : public platform::Module {
public:
    // The box class is registered in the constructor, before application_start loads the layout
    // that contains a box.
    explicit SearchHost(bool handlesClicks) : platform::Module("searchhost") {
        civora::Searchview::registerClass();
        // The "sv" global receives the box the layout creates. The cast leaves sv null for an
        // object of another type, and SearchBox::start catches that.
        global("sv", [this](const platform::ObjectPtr& box) { sv = std::dynamic_pointer_cast<civora::Searchview>(box); });
        sub("application_start", 1, [this](const Call&) {
            start();
            return Value();
        });
        // Without this sub the module has no item-click handler; the last test checks that a tap
        // then still works and logs nothing.
        if (handlesClicks)
            sub("sv_ItemClick", 1, [this](const Call& call) {
                picked.push_back(call.arg(0));
                return Value();
            });
    }

    civora::SearchviewPtr sv;
    platform::List items;
    std::vector<Value> picked;

private:
    void start() {
        navigation = platform::NavigationController::create(this, "nc");
        home = platform::Page::create(this, "Home");
        platform::Application().setKeyController(navigation);
        navigation->showPage(home);
        home->rootPanel()->loadLayout("laysv", *this);
        // Each item gets its text and a map holding its index, so a picked item can be traced back
        // to its position in `items`.
        for (std::size_t i = 0; i < kStreets.size(); ++i) {
            auto item = std::make_shared<civora::itemsv>();
            item->Initialize();
            item->Text = kStreets[i];
            platform::Map value;
            value.put("posizione", static_cast<int>(i));
            item->Value = value;
            items.add(Value(item));
        }
        // The hint and the items are set only after the layout load, since sv is set only once the
        // layout has created the box.
        sv->sethint("Seleziona via");
        sv->setitems(items);
    }

    platform::NavigationControllerPtr navigation;
    platform::PagePtr home;
};

// One shown row split into the text before the red part, the red part and the rest.
struct ShownRow {
    std::string before, red, after;
    bool operator==(const ShownRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    return out << "[" << row.before << "|" << row.red << "|" << row.after << "]";
}

class SearchBox : public ::testing::Test {
protected:
    // The harness is built after the host so it can run the host's start. sv must be set by then,
    // or every later check would dereference null.
    void start(bool handlesClicks = true) {
        host = std::make_shared<SearchHost>(handlesClicks);
        app = std::make_unique<testsupport::AppHarness>(server, host);
        ASSERT_TRUE(host->sv);
    }
    // Runs before the first red run go to `before`, all red runs are joined into `red`, and every
    // non-red run after the first red one goes to `after`.
    std::vector<ShownRow> shown() const {
        std::vector<ShownRow> out;
        for (const auto& row : host->sv->lv->rows()) {
            ShownRow split;
            bool redSeen = false;
            for (const auto& run : row.text.runs) {
                if (run.color == kRed) {
                    split.red += run.text;
                    redSeen = true;
                } else {
                    (redSeen ? split.after : split.before) += run.text;
                }
            }
            out.push_back(split);
        }
        return out;
    }
    bool listShown() const { return host->sv->lv->visible(); }

    testsupport::TestServer server;
    std::shared_ptr<SearchHost> host;
    std::unique_ptr<testsupport::AppHarness> app;
};

TEST_F(SearchBox, ListStaysHiddenUntilTheUserTypes) {
    start();
    EXPECT_FALSE(listShown());
    EXPECT_TRUE(app->rows().empty());
    EXPECT_EQ(host->sv->allitems.size(), kStreets.size());
    EXPECT_TRUE(host->sv->allitems.sameAs(host->items)) << "the box keeps the list it was given";
}

TEST_F(SearchBox, TypedTextFiltersIgnoringCaseInListOrderWithTheFirstOccurrenceRed) {
    start();
    const struct {
        std::string typed;
        std::vector<ShownRow> rows;
    } cases[] = {
        {"roma",
         {{"Via ", "Roma", ""}, {"VIA ", "ROMA", "NA"}, {"Piazza ", "Roma", " Roma"}, {"via dei ", "roma", "ni"}}},
        {"ROMAN", {{"VIA ", "ROMAN", "A"}, {"via dei ", "roman", "i"}}},
        {"g", {{"Corso ", "G", "aribaldi"}}},
        {"LIBERTÀ", {{"Piazza della ", "Libertà", ""}}},
        {"zz", {{"Pia", "zz", "a Roma Roma"}, {"Pia", "zz", "a della Libertà"}}},
        {"viale", {}},
    };
    // Each case clears the field first, so the filter uses only the typed text and not what the
    // previous case left.
    for (const auto& c : cases) {
        ASSERT_TRUE(app->clear());
        // For example, "roma" matches "VIA ROMANA" without regard to case. In "Piazza Roma Roma"
        // only the first "Roma" is red, which leaves " Roma" after it.
        ASSERT_TRUE(app->type(c.typed)) << app->lastError();
        EXPECT_EQ(shown(), c.rows) << c.typed;
        EXPECT_TRUE(listShown()) << c.typed;
        EXPECT_EQ(app->rows().size(), c.rows.size()) << c.typed;
    }
}

TEST_F(SearchBox, AdditemstolistFiltersOnlyTextsLongerThanFourCharacters) {
    start();
    const struct {
        std::string text;
        std::size_t rows;
    } cases[] = {
        {"àèì", kStreets.size()},  // three characters (six bytes): no filter, no match
        {"àèìòù", 0},              // five characters: filtered
        {"roman", 2},
    };
    for (const auto& c : cases) {
        // Typing makes the list visible and clearing empties it, so the rows counted below come
        // only from additemstolist.
        ASSERT_TRUE(app->type("x"));  // shows the list and empties it
        ASSERT_TRUE(app->clear());
        host->sv->additemstolist(host->items, c.text);
        EXPECT_EQ(shown().size(), c.rows) << c.text;
    }
}

TEST_F(SearchBox, ClearingTheFieldEmptiesTheListWithoutHidingIt) {
    start();
    ASSERT_TRUE(app->type("ro"));
    // "ro" matches the four streets holding "roma" in any case; neither "Corso" nor "Libertà"
    // contains it.
    ASSERT_EQ(shown().size(), 4u);
    ASSERT_TRUE(app->clear());
    EXPECT_TRUE(listShown());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(host->sv->et->text(), "");
}

TEST_F(SearchBox, TapFillsTheFieldHidesTheListAndHandsBackTheVeryItem) {
    start();
    ASSERT_TRUE(app->type("roma"));
    // Row 2 of the "roma" results is "Piazza Roma Roma", which is also index 2 of `items`. That
    // lets the check against items.get(2) tie the row to the same object.
    ASSERT_TRUE(app->tapRow(2)) << app->lastError();

    EXPECT_EQ(host->sv->et->text(), "Piazza Roma Roma");
    EXPECT_FALSE(listShown());
    EXPECT_FALSE(host->sv->et->hasFocus()) << "the keyboard closes";
    ASSERT_EQ(host->picked.size(), 1u);
    const auto item = host->picked[0].as<civora::itemsv>();
    ASSERT_TRUE(item);
    EXPECT_EQ(platform::ObjectPtr(item), host->items.get(2).asObject()) << "the item given to setitems";
    EXPECT_EQ(item->Text, "Piazza Roma Roma");
    EXPECT_EQ(item->Value["posizione"], Value(2));

    // Typing again shows the list anew.
    ASSERT_TRUE(app->type("x"));
    EXPECT_TRUE(listShown());
}

TEST_F(SearchBox, WithoutAnOwnerHandlerATapStillFillsTheFieldAndHidesTheList) {
    start(false);
    ASSERT_TRUE(app->type("garibaldi"));
    // The log size is taken just before the tap, so any entry the unhandled click produced would
    // show as growth.
    const auto logged = app->log().size();
    ASSERT_TRUE(app->tapRow(0));
    EXPECT_EQ(host->sv->et->text(), "Corso Garibaldi");
    EXPECT_FALSE(listShown());
    EXPECT_EQ(app->log().size(), logged);
}

}  // namespace
