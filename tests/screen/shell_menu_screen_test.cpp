// The side menu: its 16 entries with their glyphs and values, what a tap on
// each entry does, and the store page.

#include <optional>

#include "platform/font.h"
#include "platform/view.h"
#include "shell_fixtures.h"

namespace {

using namespace shelltest;
using Family = platform::Font::Family;

// The icon font of the drawer's row `index`: the font of its first rich-text run.
std::optional<platform::Font> glyphFont(int index) {
    // The row panel comes from the drawer's list by index. The first label with non-empty rich
    // text decides; every other child is skipped.
    for (const auto& view : civora::Main::instance()->lstmenu->getpanel(index)->children()) {
        const auto label = std::dynamic_pointer_cast<platform::Label>(view);
        if (label && label->richText() && !label->richText()->runs.empty()) return label->richText()->runs[0].font;
    }
    // Returns nullopt when no label in the row has runs, so the comparison with an expected Font
    // fails.
    return std::nullopt;
}

class SideMenu : public ShellScreen {};

TEST_F(SideMenu, HoldsTheSixteenEntriesInOrderWithGlyphsAndValues) {
    // The expected rows in drawer order. Each row's text is its glyph followed by a label that
    // starts with a space, and `value` is that row's number.
    const struct {
        Family font;
        const char* glyph;
        const char* text;
        int value;
    } entries[] = {
        {Family::FontAwesome, "\uF015", " Home", 1},
        {Family::FontAwesome, "\uF1EA", " Comune di Orvenzo", 50},
        {Family::FontAwesome, "\uF0E0", " Newsletter Orvenzo", 51},
        {Family::FontAwesome, "\uF0CA", " Storico Atti Orvenzo", 55},
        {Family::MaterialIcons, "\uE878", " Comune di Orvenzo", 30},
        {Family::MaterialIcons, "\uE878", " Live in Orvenzo", 31},
        {Family::MaterialIcons, "\uE878", " Sport", 32},
        {Family::FontAwesome, "\uF05A", " InfoCittà", 6},
        {Family::FontAwesome, "\uF279", " Mappe", 60},
        {Family::FontAwesome, "\uF0FA", " Farmacia di turno", 4},
        {Family::FontAwesome, "\uF1F8", " Raccolta rifiuti", 22},
        {Family::MaterialIcons, "\uE80C", " Menu Scuola", 2},
        {Family::MaterialIcons, "\uE561", " Menu del Giorno", 5},
        {Family::MaterialIcons, "\uE552", " Fornolista", 3},
        {Family::FontAwesome, "\uF128", " Disclaimer", 20},
        {Family::FontAwesome, "\uF179", " Valuta sull'App Store", 21},
    };
    start();
    // The drawer is opened first; the rows are then read from the dump's "list".
    ASSERT_TRUE(app->tapTag("left")) << app->lastError();
    const auto rows = app->dump()["list"].asList();
    ASSERT_EQ(rows.size(), std::size(entries));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(entries[i].text);
        EXPECT_EQ(rows.get(i)["text"].toText(), std::string(entries[i].glyph) + entries[i].text);
        EXPECT_TRUE(rows.get(i)["value"].equalsNumber(entries[i].value));
        // Every glyph run is expected at size 20 in the family listed for its row.
        EXPECT_EQ(glyphFont(static_cast<int>(i)), (platform::Font{entries[i].font, 20}));
    }
}

TEST_F(SideMenu, EachEntrySetsImenuClosesTheDrawerAndStartsItsFeature) {
    server.on(newsPath, TestServer::Reply{200, fixture("news_one.json", server)});
    const struct {
        const char* entry;
        int occurrence;
        int imenu;
        const char* title;  // of home afterwards
    } cases[] = {
        {"Disclaimer", 1, 20, "Disclaimer"},
        {"Home", 1, 1, "Civora"},
        {"Comune di Orvenzo", 1, 50, "News Comune di Orvenzo"},
        {"Newsletter Orvenzo", 1, 51, "Newsletter Orvenzo"},
        {"Storico Atti Orvenzo", 1, 55, "Storico Atti Orvenzo"},
        {"Home", 1, 1, "Civora"},
        {"Mappe", 1, 60, "Menu Mappe"},
        {"Home", 1, 1, "Civora"},
        // The waste module shows its own page over home.
        {"Raccolta rifiuti", 1, 22, "Raccolta rifiuti"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The cases share one application, so each openMenu starts from the page the previous case
        // left.
        ASSERT_TRUE(app->openMenu(c.entry, c.occurrence)) << app->lastError();
        EXPECT_EQ(civora::Main::instance()->imenu, c.imenu);
        EXPECT_FALSE(drawerOpen());
        EXPECT_EQ(app->title(), c.title);
    }
    // Home is loaded once at start and three more times by the cases, giving 4 requests. The
    // disclaimer and the news list are each loaded once.
    EXPECT_EQ(server.requestsFor(homePath).size(), 4u) << "Home reloads its document each time";
    EXPECT_EQ(server.requestsFor(aboutPath).size(), 1u);
    EXPECT_EQ(server.requestsFor(newsPath).size(), 1u);
}

TEST_F(SideMenu, RatingEntryOpensTheStorePageAndLeavesThePageAsItWas) {
    start();
    const std::string home = webHtml();
    ASSERT_TRUE(app->openMenu("Valuta sull'App Store")) << app->lastError();
    EXPECT_EQ(app->openedUrls(), std::vector<std::string>{storeUrl()});
    // The rating entry still sets imenu to 21 even though the page itself does not change.
    EXPECT_EQ(civora::Main::instance()->imenu, 21);
    EXPECT_FALSE(drawerOpen());
    EXPECT_EQ(app->title(), "Civora");
    EXPECT_EQ(webHtml(), home);
    // A single request shows that the rating entry does not reload the home document.
    EXPECT_EQ(server.requestsFor(homePath).size(), 1u);
}

TEST_F(SideMenu, ADragScrollsTheMenuAndChoosesNoEntry) {
    start();
    ASSERT_TRUE(app->tapTag("left")) << app->lastError();
    // Up by 200 over the entries, let go still: the menu follows the pointer.
    ASSERT_TRUE(app->drag(120, 500, 120, 300, 300)) << app->lastError();
    // A 200-point upward drag held still before release scrolls exactly 200. imenu stays 0 because
    // no entry was chosen.
    EXPECT_EQ(app->views("scroll").at(0)["scrollY"].toNumber(), 200);
    EXPECT_TRUE(drawerOpen());
    EXPECT_EQ(civora::Main::instance()->imenu, 0);
    EXPECT_EQ(app->title(), "Civora");
    // The last entry, now in sight, still takes a tap.
    ASSERT_TRUE(app->openMenu("Disclaimer")) << app->lastError();
    // imenu 20 shows that the tap after the scroll reached the Disclaimer row.
    EXPECT_EQ(civora::Main::instance()->imenu, 20);
}

}  // namespace
