// The designer layouts: every layout loads, and every view a module binds by
// name is there with its kind and event prefix; loads rebind globals; the
// layouts' script scales views by the damped ratio of the screens.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "platform/error.h"
#include "platform/layout.h"
#include "platform/webview.h"
#include "screen/sample_app.h"
#include "platform/runtime.h"
#include "cityguide/searchview.h"
#include "shell/customlistview.h"

using platform::ObjectPtr;

namespace {

// A module with a global for every name a layout may bind.
class Binder : public platform::Module {
public:
    // Registers one global per name; each setter stores the object it is given under that name in
    // bound, so loading a layout again overwrites the entry. The lambdas capture this, so a Binder
    // must outlive every load that uses it.
    explicit Binder(const std::vector<std::string>& names) : platform::Module("binder") {
        for (const std::string& name : names) global(name, [this, name](ObjectPtr o) { bound[name] = std::move(o); });
    }
    // Keyed by global name and holding shared pointers, so a bound view stays alive as long as the
    // binder does, even after it leaves the view tree.
    std::map<std::string, ObjectPtr> bound;
};

// A view a module relies on: its name, its kind and its event prefix ("" for none).
struct Expected {
    std::string name;
    std::string kind;
    // An empty prefix skips the check of which module receives the events; a non-empty one must
    // also route events to the binder.
    std::string prefix;
};

// Built once on the first call. Its keys must equal the stems of the files in the layouts
// directory, so a new layout file needs an entry here, even an empty one like layempty.
const std::map<std::string, std::vector<Expected>>& layoutTable() {
    static const std::map<std::string, std::vector<Expected>> table = {
        {"layatti", {{"atti_oggetto", "textfield", ""}}},
        {"layclv", {{"clv", "list", "clv"}}},
        {"layempty", {}},
        {"laylbl", {{"msglbl", "label", ""}}},
        {"laymenu", {{"lstmenu", "list", "lstmenu"}, {"lblversion", "label", ""}}},
        {"laymenuday",
         {{"ltitle", "textview", ""}, {"laddress", "textview", ""}, {"ltel", "textview", ""}, {"logo", "image", ""},
          {"ppost", "scroll", ""}}},
        {"laymenuscuola", {{"lbltile", "label", ""}, {"lblvalue", "label", ""}, {"lblnote", "label", ""}}},
        {"layscview", {{"scview", "scroll", "scview"}}},
        {"laysv", {{"sv", "search", "sv"}}},
        {"layweb", {{"web", "web", "web"}}},
        {"laywebtitle", {{"subtitle", "label", ""}, {"web", "web", "web"}}},
        {"lay_item",
         {{"item_title", "label", ""}, {"item_value", "label", ""}, {"item_note", "label", ""},
          {"item_image", "label", ""}}},
        {"laycontent", {{"pcontent", "panel", ""}}},
    };
    return table;
}

// Names can repeat across layouts, "web" for example, so the list may hold duplicates.
std::vector<std::string> allNames() {
    std::vector<std::string> names;
    for (const auto& [layout, views] : layoutTable())
        for (const Expected& view : views) names.push_back(view.name);
    return names;
}

// Called before loading any layout that uses the list or search view classes, such as layclv or
// laysv.
void registerClasses() {
    civora::customlistview::registerClass();
    civora::Searchview::registerClass();
}

// The list and search kinds are checked by their dynamic class, and the others by View::kind(). A
// null object fails every cast and yields false. An unknown kind string makes kinds.at throw
// std::out_of_range.
bool hasKind(const ObjectPtr& object, const std::string& kind) {
    using K = platform::View::Kind;
    static const std::map<std::string, K> kinds = {{"label", K::Label}, {"textview", K::TextView},
                                                   {"textfield", K::TextField}, {"image", K::Image},
                                                   {"scroll", K::Scroll}, {"web", K::Web},
                                                   {"panel", K::Panel}};
    if (kind == "list") return std::dynamic_pointer_cast<civora::customlistview>(object) != nullptr;
    if (kind == "search") return std::dynamic_pointer_cast<civora::Searchview>(object) != nullptr;
    auto view = std::dynamic_pointer_cast<platform::View>(object);
    return view && view->kind() == kinds.at(kind);
}

// The event prefix the object was given and the module its events go to.
std::pair<std::string, platform::Module*> eventsOf(const ObjectPtr& object) {
    // The two custom classes keep their prefix and callback module in their own fields; any other
    // object is read through View. It is only called after hasKind has accepted the object.
    if (auto list = std::dynamic_pointer_cast<civora::customlistview>(object)) return {list->eventname, list->callback};
    if (auto search = std::dynamic_pointer_cast<civora::Searchview>(object))
        return {search->meventname, search->mcallback};
    auto view = std::dynamic_pointer_cast<platform::View>(object);
    return {view->eventPrefix(), view->eventModule()};
}

}  // namespace

TEST(LayoutsScreen, EveryLayoutLoadsAndHoldsTheViewsItsModulesBindWithTheirKindsAndPrefixes) {
    auto app = sample::launchSample();
    registerClasses();
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(platform::layoutsDir()))
        files.insert(entry.path().stem().string());
    std::set<std::string> listed;
    for (const auto& [layout, views] : layoutTable()) listed.insert(layout);
    EXPECT_EQ(files, listed);

    for (const auto& [layout, views] : layoutTable()) {
        SCOPED_TRACE(layout);
        // A fresh binder per layout means bound.size() counts only this load. Because it offers
        // every name, a layout that also binds a name listed under another layout makes the size
        // check fail.
        auto binder = std::make_shared<Binder>(allNames());
        auto holder = platform::Panel::create();
        app->home->rootPanel()->addView(holder, 0, 0, 375, 623);
        ASSERT_NO_THROW(holder->loadLayout(layout, *binder));
        EXPECT_EQ(binder->bound.size(), views.size());
        for (const Expected& expected : views) {
            SCOPED_TRACE(expected.name);
            // operator[] inserts a null pointer for a name that was never bound, and hasKind then
            // rejects it.
            ObjectPtr object = binder->bound[expected.name];
            ASSERT_TRUE(hasKind(object, expected.kind));
            auto [prefix, module] = eventsOf(object);
            EXPECT_EQ(prefix, expected.prefix);
            if (!expected.prefix.empty()) {
                EXPECT_EQ(module, binder.get());
            }
        }
        // Detaches this layout's holder so holders do not pile up on the shared home page across
        // iterations.
        holder->removeFromParent();
    }
}

TEST(LayoutsScreen, LoadingALayoutAgainRebindsTheGlobalAndTheOldViewIsGone) {
    auto app = sample::launchSample();
    Binder binder({"msglbl"});
    auto holder = platform::Panel::create();
    app->home->rootPanel()->addView(holder, 0, 0, 325, 200);
    holder->loadLayout("laylbl", binder);
    auto first = std::dynamic_pointer_cast<platform::Label>(binder.bound["msglbl"]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), holder);

    // Detaches the first label before reloading, which is why its parent is null afterwards.
    holder->removeAllViews();
    holder->loadLayout("laylbl", binder);
    auto second = std::dynamic_pointer_cast<platform::Label>(binder.bound["msglbl"]);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(holder->children(), std::vector<platform::ViewPtr>{second});
}

// A list loaded from layclv into a 320 x 400 panel on the sample app's home page.
struct LoadedList {
    // Members are initialised in declaration order (app, binder, holder) before this body runs, so
    // the app already exists when holder is added to its home page.
    LoadedList() {
        registerClasses();
        app->home->rootPanel()->addView(holder, 0, 0, 320, 400);
        holder->loadLayout("layclv", binder);
    }
    std::shared_ptr<civora::customlistview> list() {
        return std::dynamic_pointer_cast<civora::customlistview>(binder.bound["clv"]);
    }
    // Declared first so it is built before holder is added to its home page and destroyed after
    // the other members.
    decltype(sample::launchSample()) app = sample::launchSample();
    Binder binder{{"clv"}};
    platform::PanelPtr holder = platform::Panel::create();
};

TEST(LayoutsScreen, AListsBaseViewRaisesItsResizesToTheListObject) {
    LoadedList loaded;
    auto list = loaded.list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->asview()->width(), 320);  // anchored to both sides
    // Trace: the holder grows from 320 x 400 to 375 x 500; the base view, anchored to both sides,
    // goes from 320 to 375 wide, and sv follows with 375 x 500.
    loaded.holder->setLayout(0, 0, 375, 500);
    EXPECT_EQ(list->asview()->width(), 375);
    EXPECT_EQ(list->sv->width(), 375);  // laid out again by its base_resize
    EXPECT_EQ(list->sv->height(), 500);
}

TEST(LayoutsScreen, AListReplacedByANewLoadIsFreedWithItsViews) {
    LoadedList loaded;
    // Weak pointers give the test no ownership. Once the second load overwrites the binder's "clv"
    // entry, these expire only when nothing else holds the list or its base view.
    std::weak_ptr<civora::customlistview> first = loaded.list();
    std::weak_ptr<platform::View> firstBase = first.lock()->asview();
    first.lock()->addtextitem("riga", 1);

    loaded.holder->removeAllViews();
    loaded.holder->loadLayout("layclv", loaded.binder);
    // Gives the loop up to 10 s, so deletions queued by the removal can run before the check.
    EXPECT_TRUE(platform::Runtime::runUntil([&] { return first.expired() && firstBase.expired(); }, 10000));
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(firstBase.expired());
    ASSERT_TRUE(loaded.list());
}

TEST(LayoutsScreen, AListStillHeldByItsModuleOutlivesItsRemoval) {
    LoadedList loaded;
    // This local shared pointer is the reference that keeps the list usable after removeAllViews
    // and the 50 ms of events that follow.
    auto list = loaded.list();
    loaded.holder->removeAllViews();
    platform::Runtime::processEvents(50);
    list->addtextitem("riga", 1);
    EXPECT_EQ(list->getsize(), 1);
    EXPECT_EQ(list->getvalue(0), platform::Value(1));
}

TEST(LayoutsScreen, AnAnchoredViewMovedIntoAnotherPanelFollowsThatPanelsResizes) {
    LoadedList loaded;
    auto list = loaded.list();
    ASSERT_TRUE(list);

    auto other = platform::Panel::create();
    loaded.app->home->rootPanel()->addView(other, 0, 0, 300, 400);
    // Re-adding the base view to another panel must move its anchoring there; after the resize to
    // 375 x 500 it tracks the new panel.
    other->addView(list->asview(), 0, 0, 300, 400);
    other->setLayout(0, 0, 375, 500);
    EXPECT_EQ(list->asview()->width(), 375);
    EXPECT_EQ(list->sv->height(), 500);
}

namespace {

// Checks lay_item's views at the auto-scale factor the layouts' scripts give
// this window (rate 0.3, 163 dip per inch, against the 320 x 480 variant).
void checkAutoScale(int width, int height, double factor) {
    auto app = sample::launchSample(width, height);
    // Only these two names are offered; lay_item's other views are not checked here.
    Binder binder({"item_image", "pcontent"});
    auto item = platform::Panel::create();
    app->home->rootPanel()->addView(item, 0, 0, width, 80);
    item->loadLayout("lay_item", binder);
    auto image = std::dynamic_pointer_cast<platform::Label>(binder.bound["item_image"]);
    ASSERT_TRUE(image);
    // The divisors are the designed values (width 40, left 5, font 24), so each ratio must equal
    // the same factor.
    EXPECT_NEAR(image->width() / 40, factor, 0.0001);
    EXPECT_NEAR(image->left() / 5, factor, 0.0001);
    EXPECT_NEAR(image->font().size / 24, factor, 0.0001);
    // Larger than designed, but by less than the ratio of the diagonals.
    double diagonals = std::hypot(width, height) / std::hypot(320, 480);
    EXPECT_GT(image->width(), 40);
    EXPECT_LT(image->width(), 40 * diagonals);

    // laycontent has no script: its panel keeps the designed distances to the edges.
    auto content = platform::Panel::create();
    // The holder is sized exactly like the 320 x 480 variant, so unscaled edge distances give a
    // panel of 320 x 480 whatever the window.
    app->home->rootPanel()->addView(content, 0, 0, 320, 480);
    content->loadLayout("laycontent", binder);
    auto panel = std::dynamic_pointer_cast<platform::Panel>(binder.bound["pcontent"]);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 320);
    EXPECT_EQ(panel->height(), 480);
}

}  // namespace

TEST(LayoutsScreen, AutoScaleGrowsViewsLessThanTheDiagonalsOnTheDefaultPhone) { checkAutoScale(375, 667, 1.1226); }

// Here the diagonal ratio is about 1.851 (hypot(375, 1000) ≈ 1068.0), well above the factor of
// 1.2790.
TEST(LayoutsScreen, AutoScaleGrowsViewsLessThanTheDiagonalsOnALongerPhone) { checkAutoScale(375, 1000, 1.2790); }

TEST(LayoutsScreen, AMissingLayoutOrViewClassIsAnErrorThatNamesIt) {
    auto app = sample::launchSample();
    Binder binder({});
    try {
        app->home->rootPanel()->loadLayout("laynothing", binder);
        // Reached only if loadLayout returns normally; an exception of another type escapes the
        // catch and fails the test.
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_NE(std::string(error.what()).find("laynothing"), std::string::npos);
    }
    // No class registered under "searchview" (the application registers it when it starts).
    platform::registerViewClass("searchview", nullptr);
    try {
        app->home->rootPanel()->loadLayout("laysv", binder);
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_NE(std::string(error.what()).find("searchview"), std::string::npos);
    }
}
