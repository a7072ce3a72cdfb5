// The list view's layout along its axis, its text items, its index lookup and
// its visible range, on real (offscreen) views.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/module.h"
#include "platform/richtext.h"
#include "support/list_probe.h"

namespace {

using civora::customlistview;
using listprobe::ListSettings;

// Collects each item record's Offset in list order, so a test can compare the whole layout along
// the axis as one vector.
std::vector<int> recordOffsets(const customlistview& list) {
    std::vector<int> offsets;
    for (const auto& item : list.items) offsets.push_back(item.Offset);
    return offsets;
}

// A list of items 40, 60 and 80 high with a divider of 1 (offsets 1, 42, 103).
class ListOf3 : public ::testing::Test {
protected:
    // Every case starts from the three-item list; a test that needs other settings calls build
    // again, which replaces probe with a new list.
    void SetUp() override { build({}); }
    void build(const ListSettings& settings) {
        // The name "clv" is the prefix of the events that the RangeRecorder and ReachEnd fixtures
        // subscribe to on the owner, such as "clv_VisibleRangeChanged".
        probe = listprobe::makeList(*owner, "clv", settings);
        // Values are "item40", "item60" and "item80". With a divider of 1 before each item,
        // offsets run 1, 1+40+1=42 and 42+60+1=103.
        for (int size : {40, 60, 80}) list().add(listprobe::itemPanel(size), "item" + std::to_string(size));
        // Lets pending animations and queued events finish, so the checks read final positions and
        // not frames in between.
        listprobe::settle();
    }
    customlistview& list() { return *probe.list; }

    // Module the list is created under. The fixtures that record events subscribe their handlers
    // on it.
    std::shared_ptr<platform::Module> owner = std::make_shared<platform::Module>("owner");
    listprobe::ProbeList probe;
};

TEST_F(ListOf3, AppendedItemsLieAfterOneDividerEach) {
    // Tags shown on the panels are the item indexes 0, 1 and 2, while the values passed to add are
    // the "itemNN" texts.
    EXPECT_EQ(recordOffsets(list()), (std::vector<int>{1, 42, 103}));
    const auto shown = listprobe::shownItems(list());
    ASSERT_EQ(shown.size(), 3u);
    const double extents[] = {40, 60, 80};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].leading, list().items[i].Offset) << i;
        EXPECT_EQ(shown[i].extent, extents[i]) << i;
        EXPECT_EQ(shown[i].tag, platform::Value(i)) << i;
    }
    // 184 is the last offset 103, plus its 80, plus one trailing divider.
    EXPECT_EQ(list().getscrollviewcontentsize(), 184);
    EXPECT_EQ(list().getvalue(1), platform::Value("item60"));
}

// Every change of the items keeps views, records, tags and content size together.
TEST_F(ListOf3, ChangesMoveTheFollowingItems) {
    // Each case names a change and gives the expected record offsets, the extents shown and
    // records, and the content size once everything has settled.
    struct Case {
        std::string name;
        std::function<void(customlistview&)> change;
        std::vector<int> offsets;
        std::vector<double> extents;
        double contentSize;
    };
    // Worked case: removing the first item leaves 60 at 1 and 80 at 1+60+1=62, with content
    // 62+80+1=143. Inserting 30 at 0 gives 1, 32, 73, 134 and content 134+80+1=215.
    const std::vector<Case> cases = {
        {"remove first", [](customlistview& l) { l.removeat(0); }, {1, 62}, {60, 80}, 143},
        {"remove middle", [](customlistview& l) { l.removeat(1); }, {1, 42}, {40, 80}, 123},
        {"remove last", [](customlistview& l) { l.removeat(2); }, {1, 42}, {40, 60}, 103},
        {"insert at 0", [](customlistview& l) { l.insertat(0, listprobe::itemPanel(30), "new"); },
         {1, 32, 73, 134}, {30, 40, 60, 80}, 215},
        {"insert in the middle", [](customlistview& l) { l.insertat(2, listprobe::itemPanel(30), "new"); },
         {1, 42, 103, 134}, {40, 60, 30, 80}, 215},
        {"replace 60 by 90", [](customlistview& l) { l.replaceat(1, listprobe::itemPanel(90), 90, "new"); },
         {1, 42, 133}, {40, 90, 80}, 214},
        {"replace the last", [](customlistview& l) { l.replaceat(2, listprobe::itemPanel(20), 20, "new"); },
         {1, 42, 103}, {40, 60, 20}, 124},
        {"resize the first", [](customlistview& l) { l.resizeitem(0, 10); }, {1, 12, 73}, {10, 60, 80}, 154},
        // Changes that come while items still grow, shrink or move: each item
        // ends where its record says.
        {"insert at 1, then remove the first",
         [](customlistview& l) {
             // The removal comes while the inserted item is still growing. The list becomes 30,
             // 60, 80, so the records must read 1, 32, 93 and content 174.
             l.insertat(1, listprobe::itemPanel(30), "new");
             l.removeat(0);
         },
         {1, 32, 93}, {30, 60, 80}, 174},
        {"resize the middle, then remove the first",
         [](customlistview& l) {
             // The first item is removed while the middle one is still shrinking to 10. The 10 and
             // 80 items end at 1 and 12, with content 12+80+1=93.
             l.resizeitem(1, 10);
             l.removeat(0);
         },
         {1, 12}, {10, 80}, 93},
        {"insert at 0, then widen the base",
         [](customlistview& l) {
             l.insertat(0, listprobe::itemPanel(30), "new");
             // Widening during the insertion changes sizes across the axis only. Offsets along it
             // must match the plain "insert at 0" case.
             l.mbase->setWidth(400);
         },
         {1, 32, 73, 134}, {30, 40, 60, 80}, 215},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case, so one case's change never leaks into the next.
        build({});
        c.change(list());
        listprobe::settle();
        EXPECT_EQ(recordOffsets(list()), c.offsets);
        const auto shown = listprobe::shownItems(list());
        ASSERT_EQ(shown.size(), c.offsets.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].leading, c.offsets[i]) << i;
            EXPECT_EQ(shown[i].extent, c.extents[i]) << i;
            // After any change the tags are renumbered to match each item's new position.
            EXPECT_EQ(shown[i].tag, platform::Value(static_cast<int>(i))) << i;
            // The record's Size must agree with the extent the panel actually shows.
            EXPECT_EQ(list().items[i].Size, c.extents[i]) << i;
        }
        EXPECT_EQ(list().getscrollviewcontentsize(), c.contentSize);
    }
}

TEST_F(ListOf3, InsertedItemGrowsFromNothingWhileTheOthersMoveDown) {
    // The caller's panel is given a colour so the test can see where that colour ends up.
    const auto panel = listprobe::itemPanel(30, 0xFF00AA00);
    list().insertat(0, panel, "new");
    const auto itemPanel = list().items[0].Panel;
    // The new item starts at the first offset, 1, with no height yet.
    EXPECT_EQ(itemPanel->top(), 1);
    EXPECT_EQ(itemPanel->height(), 0);  // grows to 30 over 300 ms
    listprobe::settle();
    EXPECT_EQ(itemPanel->height(), 30);
    // The caller's colour moved to the item panel; the content panel is see-through.
    EXPECT_EQ(itemPanel->color(), 0xFF00AA00u);
    // The content panel's colour is reset to 0, which is what leaves it see-through.
    EXPECT_EQ(panel->color(), 0u);
    // getpanel hands back the caller's content panel, not the item panel that wraps it.
    EXPECT_EQ(list().getpanel(0), panel);
    // The former first item has moved to index 1.
    EXPECT_EQ(list().getvalue(1), platform::Value("item40"));
    // getitemfromview maps the caller's content panel back to its index.
    EXPECT_EQ(list().getitemfromview(panel), 0);
}

TEST_F(ListOf3, ReplacedItemTakesNoNewDivider) {
    list().replaceat(1, listprobe::itemPanel(90), 90, "ninety");
    listprobe::settle();
    // The 90 replaces 60 in the same slot, so the third item moves by 30 only: 103+30=133. Content
    // is 184+30=214.
    EXPECT_EQ(list().items[2].Offset, 133);
    EXPECT_EQ(list().getscrollviewcontentsize(), 214);
    EXPECT_EQ(list().getvalue(1), platform::Value("ninety"));
}

TEST(ListRemoval, OfTheOnlyItemOrOfNoneLeavesAnEmptyList) {
    auto owner = std::make_shared<platform::Module>("owner");
    // With count 0 this checks that removeat(0) on an empty list leaves it empty and usable.
    for (int count : {1, 0}) {
        SCOPED_TRACE(count);
        auto probe = listprobe::makeList(*owner, "clv");
        for (int i = 0; i < count; ++i) probe.list->add(listprobe::itemPanel(40), i);
        probe.list->removeat(0);
        EXPECT_EQ(probe.list->getsize(), 0);
        EXPECT_EQ(probe.list->getscrollviewcontentsize(), 0);
        // No panels are left behind in the scroll view's content panel.
        EXPECT_TRUE(probe.list->sv->panel()->children().empty());
        // The list is usable again: the next item comes after one divider.
        probe.list->add(listprobe::itemPanel(40), "again");
        // One divider of 1 gives offset 1 and content 1+40+1=42, as if the list had never held
        // items.
        EXPECT_EQ(probe.list->items[0].Offset, 1);
        EXPECT_EQ(probe.list->getscrollviewcontentsize(), 42);
    }
}

TEST_F(ListOf3, OffsetsMapToTheItemThatHoldsThem) {
    // Offsets before the first item (0, -30, INT_MIN) map to item 0, and offsets past the end map
    // to the last item. 41 is the divider gap after item 0 (1+40) and still belongs to it, while
    // 42 starts item 1.
    const std::pair<int, int> table[] = {{0, 0},   {1, 0},    {41, 0},  {42, 1}, {102, 1},
                                         {103, 2}, {5000, 2}, {-30, 0}, {INT_MIN, 0}, {INT_MAX, 2}};
    for (const auto& [offset, index] : table) EXPECT_EQ(list().findindexfromoffset(offset), index) << offset;
}

TEST(ListIndexLookup, OneItemHoldsEveryOffset) {
    auto owner = std::make_shared<platform::Module>("owner");
    auto probe = listprobe::makeList(*owner, "clv");
    probe.list->add(listprobe::itemPanel(40), "only");
    // With a single item every offset, the int extremes included, maps to index 0.
    for (int offset : {INT_MIN, -30, 0, 1, 40, 41, 5000, INT_MAX})
        EXPECT_EQ(probe.list->findindexfromoffset(offset), 0) << offset;
}

// Against a plain scan: an item holds the offsets from its own up to the next item's.
TEST(ListIndexLookup, AgreesWithAScanOnLongLists) {
    auto owner = std::make_shared<platform::Module>("owner");
    for (int count : {2, 3, 7, 64, 301}) {
        // A divider of 3 and many counts exercise the lookup well past the three-item layout.
        auto probe = listprobe::makeList(*owner, "clv", {.divider = 3});
        // Sizes 10 + (i*37) % 90 vary between 10 and 99, for example i=1 gives 47 and i=3 gives
        // 10+21=31.
        for (int i = 0; i < count; ++i) probe.list->add(listprobe::itemPanel(10 + (i * 37) % 90), i);
        const auto& items = probe.list->items;
        // The scan runs from 5 below zero to 10 past the end of the last item, so both
        // out-of-range sides are covered.
        const int end = items.back().Offset + items.back().Size + 10;
        for (int offset = -5; offset < end; ++offset) {
            // The expected index is the last item whose Offset is at or below the offset, or 0
            // when none is.
            int expected = 0;
            while (expected + 1 < count && items[expected + 1].Offset <= offset) ++expected;
            // ASSERT stops at the first mismatch rather than reporting every later offset of a
            // long list.
            ASSERT_EQ(probe.list->findindexfromoffset(offset), expected) << count << " items, offset " << offset;
        }
    }
}

TEST_F(ListOf3, JumpPutsTheItemAtTheTopEdge) {
    // A height of 50 is less than the content of 184, so the list can scroll to every item.
    build({.height = 50});
    // The offset is read with no settle in between; the scroll offset lands on the item's record
    // Offset, 103 here and 42 for item 1.
    list().jumptoitem(2);
    EXPECT_EQ(list().getscrollviewoffset(), 103);
    list().scrolltoitem(1);
    EXPECT_EQ(list().getscrollviewoffset(), 42);
}

// A callback that records the list's events.
class RangeRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        // The range event carries the first and last visible indexes. Each pair is kept together
        // with the sender.
        owner->sub("clv_VisibleRangeChanged", 2, [this](const platform::Call& call) {
            ranges.emplace_back(call.arg(0).toInt(), call.arg(1).toInt());
            senders.push_back(call.sender);
            return platform::Value();
        });
        // The scroll event carries one argument, the new scroll offset.
        owner->sub("clv_ScrollChanged", 1, [this](const platform::Call& call) {
            scrolls.push_back(static_cast<int>(call.arg(0).toInt()));
            return platform::Value();
        });
        // A height of 100 shows only part of the 184-high content of three items 40, 60 and 80
        // high.
        probe = listprobe::makeList(*owner, "clv", {.height = 100});
    }
    customlistview& list() { return *probe.list; }

    std::shared_ptr<platform::Module> owner = std::make_shared<platform::Module>("owner");
    listprobe::ProbeList probe;
    std::vector<std::pair<long long, long long>> ranges;
    std::vector<platform::ObjectPtr> senders;
    std::vector<int> scrolls;
};

TEST_F(RangeRecorder, RangeFollowsInsertionsAndScrolling) {
    for (int size : {40, 60, 80}) list().add(listprobe::itemPanel(size), size);
    // Nothing is reported synchronously by add; the range arrives only once the queue is
    // processed.
    EXPECT_TRUE(ranges.empty());  // queued to a later turn
    listprobe::settle();
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back(), std::make_pair(0LL, 1LL));  // offsets 1 and 100
    EXPECT_EQ(senders.back(), platform::ObjectPtr(probe.list));

    // Only the gap after item 0 is left at the top edge: item 0 no longer counts.
    list().setscrollviewoffset(41);
    listprobe::settle();
    // The view now spans 41 to 141, which covers item 1 at 42 and item 2 at 103.
    EXPECT_EQ(ranges.back(), std::make_pair(1LL, 2LL));
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.back(), 41);
    EXPECT_EQ(list().getfirstvisibleindex(), 1);

    // The count is remembered so the next scroll can be shown to add no event.
    const auto reported = ranges.size();
    // Offset 42 still gives items 1 and 2, so no range event follows.
    list().setscrollviewoffset(42);
    listprobe::settle();
    EXPECT_EQ(ranges.size(), reported);  // same range: nothing new
}

TEST_F(RangeRecorder, EmptiedListReportsNoVisibleItemAndRecovers) {
    for (int size : {40, 60, 80}) list().add(listprobe::itemPanel(size), size);
    // Scrolled away from 0 first, so clearing has to move the view back.
    list().setscrollviewoffset(60);
    listprobe::settle();
    // Clearing shrinks the content, which scrolls the view back to 0 on an empty list.
    list().clear();
    // scrollhandler is called directly so the range is worked out again after clear.
    list().scrollhandler();
    listprobe::settle();
    // (-1, -1) marks an empty list with no visible item.
    EXPECT_EQ(ranges.back(), std::make_pair(-1LL, -1LL));
    list().add(listprobe::itemPanel(40), "first again");
    listprobe::settle();
    // Adding to the emptied list reports its single item as the whole range.
    EXPECT_EQ(ranges.back(), std::make_pair(0LL, 0LL));
}

TEST_F(RangeRecorder, RangeLeftPastTheEndByRemovalsIsWorkedOutAgain) {
    // Five items 10 high sit at 1, 12, 23, 34 and 45, ending at 56, which fits in the 100-high
    // view.
    for (int i = 0; i < 5; ++i) list().add(listprobe::itemPanel(10), i);
    listprobe::settle();
    EXPECT_EQ(ranges.back(), std::make_pair(0LL, 4LL));
    // Removed from the last down, so each index is still valid when it is removed.
    for (int i = 4; i >= 2; --i) list().removeat(i);
    EXPECT_EQ(list().lastvisibleindex, 4);  // removals do not recompute the range
    // After these changes the list holds four items at 1, 12, 23 and 34, so the range (0, 4) left
    // by the removals has to be recomputed as (0, 3).
    list().insertat(2, listprobe::itemPanel(10), "new");
    list().add(listprobe::itemPanel(10), "newer");
    listprobe::settle();
    EXPECT_EQ(ranges.back(), std::make_pair(0LL, 3LL));
}

class ReachEnd : public ::testing::Test {
protected:
    // The clock is unpinned so pinned ticks do not carry over into other tests.
    void TearDown() override { platform::clock::unpin(); }
    void handleReachEnd() {
        // Counts each end-reached event and checks that it comes from this fixture's list.
        owner->sub("clv_ReachEnd", 0, [this](const platform::Call& call) {
            ++reached;
            EXPECT_EQ(call.sender, platform::ObjectPtr(probe.list));
            return platform::Value();
        });
    }

    std::shared_ptr<platform::Module> owner = std::make_shared<platform::Module>("owner");
    listprobe::ProbeList probe;
    int reached = 0;
};

TEST_F(ReachEnd, ShortListReachesItsEndAtOnceThenAtMostEvery100Ms) {
    handleReachEnd();
    probe = listprobe::makeList(*owner, "clv");
    probe.list->add(listprobe::itemPanel(40), "short");
    // Time is pinned so the interval between reports depends only on the pinned ticks.
    platform::clock::pinTicks(1'700'000'000'000);
    probe.list->scrollhandler();
    EXPECT_EQ(reached, 0);  // queued to a later turn
    // A second call at the same pinned time adds no second report.
    probe.list->scrollhandler();
    listprobe::settle();
    EXPECT_EQ(reached, 1);
    // 200 ticks later, more than the 100 ms in the test's name, another report is allowed.
    platform::clock::pinTicks(1'700'000'000'200);
    probe.list->scrollhandler();
    listprobe::settle();
    EXPECT_EQ(reached, 2);
}

TEST_F(ReachEnd, WithoutAHandlerTheCheckFallsSilent) {
    probe = listprobe::makeList(*owner, "clv");
    platform::clock::pinTicks(1'700'000'000'000);
    // The first check runs with no handler subscribed.
    probe.list->scrollhandler();
    // A handler that turns up later hears nothing for a long time.
    handleReachEnd();
    // 999 days later, with a handler now present, there is still no report.
    platform::clock::pinTicks(1'700'000'000'000 + 999LL * platform::clock::ticksPerDay);
    probe.list->scrollhandler();
    listprobe::settle();
    EXPECT_EQ(reached, 0);
    // By 1001 days later the report comes through again.
    platform::clock::pinTicks(1'700'000'000'000 + 1001LL * platform::clock::ticksPerDay);
    probe.list->scrollhandler();
    listprobe::settle();
    EXPECT_EQ(reached, 1);
}

class TextItems : public ::testing::Test {
protected:
    void SetUp() override {
        // Width 320 gives text labels 310, once 5 is taken on each side.
        probe = listprobe::makeList(*owner, "clv", {.width = 320});
        // Text items take their font and alignment from this designer label.
        probe.designerLabel->setFont(platform::Font::bold(15));
        probe.designerLabel->setTextAlignment(platform::Align::Center);
    }
    platform::LabelPtr labelOf(int index) {
        // The label is the first child of the item's content panel.
        return std::static_pointer_cast<platform::Label>(probe.list->getpanel(index)->children().front());
    }
    // The height a label of the layout's font needs for the text at the list's text width.
    double fittedHeight(const std::string& text) {
        auto label = platform::Label::create();
        label->setFont(probe.designerLabel->font());
        label->setMultiline(true);
        label->setText(text);
        // 310 is the list width 320 less 5 on each side, matching the label's left of 5 in the
        // test below.
        label->setWidth(310);
        label->sizeToFit();
        return label->height();
    }

    std::shared_ptr<platform::Module> owner = std::make_shared<platform::Module>("owner");
    listprobe::ProbeList probe;
};

TEST_F(TextItems, HeightIsTheTextsOrAtLeast50PlusTwo) {
    const std::string shortText = "Farmacia Centrale";
    std::string longText = "Orari di apertura";
    for (int i = 0; i < 6; ++i) longText += "\nRiga " + std::to_string(i);
    // The long text must need more than 50, or it would fall back to the minimum like the short
    // one.
    ASSERT_GT(fittedHeight(longText), 50);

    probe.list->addtextitem(shortText, "short");
    probe.list->addtextitem(longText, "long");
    listprobe::settle();
    // The short text fits within 50, so its item is the minimum 50 plus 2.
    EXPECT_EQ(probe.list->items[0].Size, 52);
    // The fitted height is truncated to an int after adding 2.
    EXPECT_EQ(probe.list->items[1].Size, static_cast<int>(fittedHeight(longText) + 2));
    // One divider, the 52-high item and another divider: 1+52+1=54.
    EXPECT_EQ(probe.list->items[1].Offset, 54);
    EXPECT_TRUE(probe.list->items[0].TextItem);

    const auto label = labelOf(0);
    EXPECT_EQ(label->text(), shortText);
    EXPECT_EQ(label->left(), 5);
    // The label starts 2 down, inside the item's 52 height.
    EXPECT_EQ(label->top(), 2);
    EXPECT_EQ(label->width(), 310);
    EXPECT_EQ(label->height(), 50);
    EXPECT_EQ(label->font(), platform::Font::bold(15));
    EXPECT_EQ(label->textAlignment(), platform::Align::Center);
    // Text colour is fixed and not taken from the designer label.
    EXPECT_EQ(label->textColor(), 0xFF202020u);
    EXPECT_EQ(probe.list->items[0].Color, 0xFFFFFFFFu);  // the base view's colour
}

TEST_F(TextItems, RichTextKeepsItsOwnFontsAndAlignment) {
    platform::RichTextBuilder builder;
    builder.initialize();
    builder.openFont(platform::Font::bold(18));
    // Alignment here comes from the rich text itself, not from the designer label.
    builder.openAlignment("ALIGN_RIGHT");
    builder.append("Titolo\n");
    builder.popAll();
    builder.append("Testo");
    probe.list->addtextitemcs(builder.result(), 7);
    ASSERT_EQ(probe.list->getsize(), 1);
    const auto label = labelOf(0);
    ASSERT_NE(label->richText(), nullptr);
    // The label keeps the rich text unchanged, and its plain text is the runs joined.
    EXPECT_EQ(*label->richText(), builder.result());
    EXPECT_EQ(label->text(), "Titolo\nTesto");
    EXPECT_EQ(probe.list->getvalue(0), platform::Value(7));
}

TEST_F(TextItems, WideningStretchesItemsAndLabelsButKeepsHeights) {
    probe.list->addtextitem("Municipio", 1);
    probe.list->add(listprobe::itemPanel(40), 2);
    listprobe::settle();
    const auto before = listprobe::shownItems(*probe.list);

    // Only the base view is widened; the list follows it.
    probe.base->setWidth(375);
    listprobe::settle();
    EXPECT_EQ(probe.list->sv->width(), 375);
    EXPECT_EQ(probe.list->sv->contentWidth(), 375);
    for (int i = 0; i < probe.list->getsize(); ++i) {
        EXPECT_EQ(probe.list->items[i].Panel->width(), 375) << i;
        EXPECT_EQ(probe.list->getpanel(i)->width(), 375) << i;
    }
    // The label keeps a margin of 5 on each side: 375-10=370.
    EXPECT_EQ(labelOf(0)->width(), 370);
    // Height stays at the minimum 50; widening does not refit the text.
    EXPECT_EQ(labelOf(0)->height(), 50);
    const auto after = listprobe::shownItems(*probe.list);
    ASSERT_EQ(after.size(), before.size());
    // Positions and extents along the axis are unchanged by the wider list.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].leading, before[i].leading);
        EXPECT_EQ(after[i].extent, before[i].extent);
    }
}

TEST(ListOrientation, OnlyExactHorizontalLaysItemsLeftToRight) {
    auto owner = std::make_shared<platform::Module>("owner");
    struct Case {
        std::string orientation;
        bool horizontal;
    };
    // Only the exact spelling "Horizontal" lays items out left to right. Lowercase falls back to
    // vertical.
    for (const auto& c : {Case{"Horizontal", true}, Case{"horizontal", false}, Case{"Vertical", false}}) {
        SCOPED_TRACE(c.orientation);
        auto probe = listprobe::makeList(*owner, "clv", {.orientation = c.orientation, .height = 120});
        EXPECT_EQ(probe.list->horizontal, c.horizontal);
        for (int size : {40, 60, 80}) probe.list->add(listprobe::itemPanel(size, 0xFFFFFFFF, c.horizontal), size);
        listprobe::settle();
        const auto& items = probe.list->items;
        // Offsets and content size are the same on either axis.
        EXPECT_EQ(items[2].Offset, 103);
        EXPECT_EQ(probe.list->getscrollviewcontentsize(), 184);
        const auto& last = items[2].Panel;
        if (c.horizontal) {
            EXPECT_EQ(last->left(), 103);
            // Horizontal items take the list's full height of 120 across.
            EXPECT_EQ(last->height(), 120);
            EXPECT_EQ(probe.list->sv->contentWidth(), 184);
        } else {
            EXPECT_EQ(last->top(), 103);
            EXPECT_EQ(probe.list->sv->contentHeight(), 184);
        }
    }
}

TEST(ListOrientation, HorizontalListTakesNoTextItems) {
    auto owner = std::make_shared<platform::Module>("owner");
    auto probe = listprobe::makeList(*owner, "clv", {.orientation = "Horizontal"});
    // The log is cleared so the count covers only this test's two calls.
    platform::clearLog();
    probe.list->addtextitem("Testo", 1);
    probe.list->addtextitemcs(platform::RichText{{platform::RichRun{"Testo", {}, {}, {}}}}, 2);
    EXPECT_EQ(probe.list->getsize(), 0);
    EXPECT_EQ(probe.list->getscrollviewcontentsize(), 0);
    const auto lines = platform::logLines();
    // Each refused call logs once and adds nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "AddTextItem is only supported in vertical orientation."), 2);
}

}  // namespace
