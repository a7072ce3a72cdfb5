// customlistview: creation, items and layout along the scroll axis.
// Taps, scrolling and the visible range live in customlistview_scroll.cpp.

#include "shell/customlistview.h"

#include <algorithm>
#include <climits>

#include "platform/log.h"

namespace civora {

namespace {

// Colours in layouts are ARGB numbers, written signed (white = -1) or unsigned.
std::uint32_t colourOf(const platform::Value& value) {
    // A negative number converts modulo 2^32, so -16777216 gives 0xFF000000, the same bits as the
    // unsigned spelling of opaque black.
    return static_cast<std::uint32_t>(value.toInt());
}

}  // namespace

// Item panels and the scroll view are created with this list as owner under the prefixes "Panel"
// and "sv", which is how their events arrive under these names.
customlistview::customlistview() : platform::CustomView("customlistview") {
    // Taps on item panels (prefix "Panel"): the sender is the tapped item panel.
    sub("panel_click", 0, [this](const platform::Call& call) {
        if (auto itemPanel = std::dynamic_pointer_cast<platform::Panel>(call.sender)) PanelClickHandler(itemPanel);
        return platform::Value();
    });
    // Both arguments are ignored: scrollhandler reads the offset from the scroll view itself.
    sub("sv_scrollchanged", 2, [this](const platform::Call&) {
        scrollhandler();
        return platform::Value();
    });
    sub("base_resize", 2, [this](const platform::Call& call) {
        base_resize(call.arg(0).toNumber(), call.arg(1).toNumber());
        return platform::Value();
    });
}

void customlistview::registerClass() {
    platform::registerViewClass("customlistview", [] { return std::make_shared<customlistview>(); });
}

// Runs before designerCreateView; until that call mbase and sv are null, so no item, resize or
// scroll method may be used in between.
void customlistview::initialize(platform::Module& callbackModule, const std::string& eventName) {
    mbase = nullptr;
    sv = nullptr;
    items.clear();
    dividersize = 0;
    eventname = eventName;
    callback = &callbackModule;
    animationduration = 300;
    lastreachendevent = 0;
    pressedcolor = 0;
    designerlabel = platform::Label::create();
    horizontal = false;
    // -1 and INT_MAX form a range no list ever reports (an empty one reports -1, -1), so the first
    // updatevisiblerange always raises VisibleRangeChanged.
    firstvisibleindex = -1;
    lastvisibleindex = INT_MAX;
    // Both replaced by the layout's settings in designerCreateView.
    defaulttextbackgroundcolor = 0xFFFFFFFF;
    defaulttextcolor = 0xFF000000;
    // Looked up once: a scroll event without these handlers stays cheap.
    monitorvisiblerange = callback->hasSub(eventname + "_VisibleRangeChanged", 2);
    firescrollchanged = callback->hasSub(eventname + "_ScrollChanged", 1);
}

void customlistview::designerCreateView(const platform::PanelPtr& base, const platform::LabelPtr& label,
                                        const platform::Map& props) {
    mbase = base;
    // Any value other than exactly "Horizontal", including a missing one, gives a vertical list.
    horizontal = props.getDefault("ListOrientation", "Vertical").toText() == "Horizontal";
    sv = createscrollview();
    mbase->addView(sv, 0, 0, mbase->width(), mbase->height());
    // The divider colour shows through the gaps between the items.
    sv->panel()->setColor(colourOf(props.get("DividerColor")));
    // The same gap is used along either axis: before the first item, between items and after the
    // last.
    dividersize = static_cast<float>(props.get("DividerHeight").toInt());
    pressedcolor = colourOf(props.get("PressedColor"));
    animationduration = static_cast<int>(props.getDefault("InsertAnimationDuration", animationduration).toInt());
    defaulttextcolor = label->textColor();
    defaulttextbackgroundcolor = mbase->color();
    designerlabel = label;
    // Lays the scroll view out and sets the content's cross-axis extent, which text labels and
    // item widths are taken from.
    base_resize(mbase->width(), mbase->height());
}

std::vector<platform::CustomView::InspectedRow> customlistview::inspectRows() const {
    std::vector<InspectedRow> rows;
    rows.reserve(items.size());
    for (const auto& item : items) rows.push_back({item.Value, item.Panel});
    return rows;
}

// Only the cross axis follows the new size; item sizes and offsets along the scroll axis stay as
// they are.
void customlistview::base_resize(double width, double height) {
    sv->setLayout(0, 0, width, height);
    if (!horizontal) {
        const int contentWidth = static_cast<int>(width);
        sv->setContentSize(contentWidth, sv->contentHeight());
        for (auto& item : items) {
            item.Panel->setWidth(contentWidth);
            // The first child is the caller's panel that insertatimpl put into the item panel.
            const auto content = item.Panel->children().front();
            content->setWidth(item.Panel->width());
            if (item.TextItem) {
                // The label reaches the right edge; its height is not measured again.
                const auto label = std::static_pointer_cast<platform::Panel>(content)->children().front();
                // The label sits at x = 5, so a 375-dip-wide list gives it 370 dip.
                label->setWidth(item.Panel->width() - label->left());
            }
        }
    } else {
        const int contentHeight = static_cast<int>(height);
        sv->setContentSize(sv->contentWidth(), contentHeight);
        for (auto& item : items) {
            item.Panel->setHeight(contentHeight);
            item.Panel->children().front()->setHeight(contentHeight);
        }
    }
    // Resizing can change how many items fit, so the range is reported again when monitored.
    if (!items.empty()) updatevisiblerange();
}

void customlistview::add(const platform::PanelPtr& panel, const platform::Value& value) {
    // Inserting at the current size takes the append path of insertatimpl, which moves no other
    // item and does not animate.
    insertat(getsize(), panel, value);
}

void customlistview::addtextitem(const std::string& text, const platform::Value& value) {
    insertattextitem(getsize(), platform::RichText{{platform::RichRun{text, {}, {}, {}}}}, value, false);
}

void customlistview::addtextitemcs(const platform::RichText& text, const platform::Value& value) {
    insertattextitem(getsize(), text, value, true);
}

void customlistview::insertat(int index, const platform::PanelPtr& panel, const platform::Value& value) {
    // The panel must already have its size along the scroll axis; a fractional size is truncated.
    const int itemSize = static_cast<int>(horizontal ? panel->width() : panel->height());
    insertatimpl(index, panel, itemSize, value, 0);
}

void customlistview::insertattextitem(int index, const platform::RichText& text, const platform::Value& value,
                                      bool rich) {
    if (horizontal) {
        platform::log("AddTextItem is only supported in vertical orientation.");
        return;
    }
    const auto panel = createpanel("");
    const auto label = rich ? createlabelcs(text) : createlabel(text.plainText());
    // A label measured at 20 dip still gets 50, and its panel 52: 2 dip above the label, none
    // below.
    const double labelHeight = std::max(50.0, label->height());
    panel->addView(label, 5, 2, sv->contentWidth() - 10, labelHeight);
    label->setTextColor(defaulttextcolor);
    panel->setColor(defaulttextbackgroundcolor);
    panel->setHeight(labelHeight + 2);
    insertat(index, panel, value);
    // insertat put the new record at index, for an append as well, so this marks the new item and
    // lets base_resize widen its label later.
    items[index].TextItem = true;
}

void customlistview::replaceat(int index, const platform::PanelPtr& panel, int itemSize,
                               const platform::Value& value) {
    // The record is copied first: erasing invalidates it, and its old size tells insertatimpl how
    // far the following items have to move.
    const clvitem removed = items[index];
    items.erase(items.begin() + index);
    removed.Panel->removeFromParent();
    insertatimpl(index, panel, itemSize, value, removed.Size);
}

void customlistview::resizeitem(int index, int itemSize) {
    const auto content = getpanel(index);
    // The record's colour is the item panel's own; the panel itself may be mid-flash.
    content->setColor(items[index].Color);
    content->removeFromParent();
    const platform::Value value = items[index].Value;
    replaceat(index, content, itemSize, value);
}

void customlistview::removeat(int index) {
    // With one item, subtracting its size and a divider would leave the leading divider in the
    // content size (54 - 50 - 2 = 2); clear brings it to 0.
    if (items.size() < 2) {
        clear();
        return;
    }
    const clvitem removed = items[index];
    const int divider = static_cast<int>(dividersize);
    // Following items move back at once by the removed size plus one divider, and their tags are
    // renumbered so taps keep naming their current index.
    for (int i = index + 1; i < getsize(); ++i) {
        items[i].Panel->setTag(i - 1);
        setitemoffset(items[i], items[i].Offset - removed.Size - divider);
    }
    setscrollviewcontentsize(getscrollviewcontentsize() - removed.Size - dividersize);
    items.erase(items.begin() + index);
    removed.Panel->removeFromParent();
}

void customlistview::clear() {
    items.clear();
    // The visible-range fields are not reset here; insertatimpl recomputes the range when the
    // stored last index lies past the end.
    sv->panel()->removeAllViews();
    setscrollviewcontentsize(0);
}

int customlistview::getsize() const { return static_cast<int>(items.size()); }

clvitem& customlistview::getitem(int index) { return items[index]; }

platform::PanelPtr customlistview::getpanel(int index) const {
    // This is the caller's content panel, not the item panel around it that carries the tag and
    // the flash colour.
    return std::static_pointer_cast<platform::Panel>(items[index].Panel->children().front());
}

platform::Value customlistview::getvalue(int index) const { return items[index].Value; }

// Walks up from the view until it reaches a direct child of the scroll view's content panel, an
// item panel, whose tag is its current index.
int customlistview::getitemfromview(const platform::ViewPtr& view) const {
    const platform::ViewPtr inner = sv->panel();
    platform::ViewPtr current = view;
    while (current) {
        const auto parent = current->parent();
        if (parent == inner) return static_cast<int>(current->tag().toInt());
        current = parent;
    }
    return -1;  // the view lies in no item
}

double customlistview::getscrollviewcontentsize() const {
    return horizontal ? sv->contentWidth() : sv->contentHeight();
}

void customlistview::setscrollviewcontentsize(double size) {
    // Content sizes and offsets are whole dip: 54.9 becomes 54.
    const int whole = static_cast<int>(size);
    if (horizontal)
        sv->setContentSize(whole, sv->contentHeight());
    else
        sv->setContentSize(sv->contentWidth(), whole);
}

double customlistview::getscrollviewoffset() const { return horizontal ? sv->offsetX() : sv->offsetY(); }

void customlistview::setscrollviewoffset(double offset) {
    const int whole = static_cast<int>(offset);
    if (horizontal)
        sv->setOffset(whole, sv->offsetY());
    else
        sv->setOffset(sv->offsetX(), whole);
}

double customlistview::getscrollviewvisiblesize() const { return horizontal ? sv->width() : sv->height(); }

int customlistview::finditemoffset(int index) const { return items[index].Offset; }

// Moves the panel at once, without animation, and records the truncated offset.
void customlistview::setitemoffset(clvitem& item, double offset) {
    item.Offset = static_cast<int>(offset);
    if (horizontal)
        item.Panel->setLeft(item.Offset);
    else
        item.Panel->setTop(item.Offset);
}

platform::PanelPtr customlistview::createpanel(const std::string& prefix) {
    // Only prefixed panels get this list as owner; the text item's inner panel has none and raises
    // no list events.
    return platform::Panel::create(prefix.empty() ? nullptr : this, prefix);
}

platform::ScrollViewPtr customlistview::createscrollview() { return platform::ScrollView::create(this, "sv", 0, 0); }

platform::LabelPtr customlistview::createlabel(const std::string& text) {
    const auto label = platform::Label::create();
    label->setTextAlignment(designerlabel->textAlignment());
    label->setFont(designerlabel->font());
    label->setMultiline(true);
    label->setText(text);
    // The 10 dip match the 5-dip margins on each side in insertattextitem; sizeToFit then sets the
    // height for that width.
    label->setWidth(sv->contentWidth() - 10);
    label->sizeToFit();
    return label;
}

platform::LabelPtr customlistview::createlabelcs(const platform::RichText& text) {
    const auto label = platform::Label::create();
    label->setTextAlignment(designerlabel->textAlignment());
    label->setFont(designerlabel->font());
    label->setMultiline(true);
    label->setRichText(text);
    label->setWidth(sv->contentWidth() - 10);
    label->sizeToFit();
    return label;
}

// initialSize is 0 for a new item and the old item's size for a replacement; the new item panel
// starts at that size and animates to itemSize.
void customlistview::insertatimpl(int index, const platform::PanelPtr& panel, int itemSize,
                                  const platform::Value& value, int initialSize) {
    const auto inner = sv->panel();
    const int divider = static_cast<int>(dividersize);

    // The caller's panel gives its colour to the item panel, which the tap flash returns to.
    const auto itemPanel = createpanel("Panel");
    itemPanel->setColor(panel->color());
    // The caller's panel turns transparent so the flash on the item panel behind it shows through.
    panel->setColor(0);
    if (horizontal)
        itemPanel->addView(panel, 0, 0, itemSize, sv->contentHeight());
    else
        itemPanel->addView(panel, 0, 0, sv->contentWidth(), itemSize);
    // The tag is the index that PanelClickHandler and getitemfromview read back.
    itemPanel->setTag(index);

    // A replacement keeps the divider count; a new item brings one more gap.
    const int addedDivider = initialSize == 0 ? divider : 0;
    clvitem item;
    item.Panel = itemPanel;
    item.Size = itemSize;
    item.Value = value;
    item.Color = itemPanel->color();

    // A replacement at the end still takes the other branch, as initialSize is then non-zero.
    if (index == getsize() && initialSize == 0) {
        // Appending touches no other item and does not animate.
        const int offset = index == 0 ? divider : static_cast<int>(getscrollviewcontentsize());
        item.Offset = offset;
        items.push_back(item);
        if (horizontal)
            inner->addView(itemPanel, offset, 0, itemSize, sv->height());
        else
            inner->addView(itemPanel, 0, offset, sv->width(), itemSize);
    } else {
        const int offset =
            index == 0 ? divider : items[index - 1].Offset + items[index - 1].Size + divider;
        const double scrollOffset = getscrollviewoffset();
        const double visibleSize = getscrollviewvisiblesize();
        for (int i = index; i < getsize(); ++i) {
            auto& following = items[i];
            // Inserting a 50-dip item with divider 2 moves each following item by 52; replacing 50
            // by 80 moves them by 30.
            const int newOffset = following.Offset + itemSize - initialSize + addedDivider;
            // Only items on the near side of the visible area's far edge are animated.
            if (std::min(newOffset, following.Offset) - scrollOffset < visibleSize) {
                // The size comes from the record: the panel may still be growing from an earlier insertion.
                following.Offset = newOffset;
                if (horizontal)
                    following.Panel->setLayoutAnimated(animationduration, newOffset, 0, following.Size, sv->height());
                else
                    following.Panel->setLayoutAnimated(animationduration, 0, newOffset, sv->width(), following.Size);
            } else {
                // An item past the visible area on both its old and new position jumps; scrolled 0
                // with 600 visible, an item moving from 700 to 752 does.
                setitemoffset(following, newOffset);
            }
            // Everything from index on moves one place down, since the new item takes index.
            following.Panel->setTag(i + 1);
        }
        item.Offset = offset;
        // Inserted only after the loop, which walked the items from index onward as they were
        // before.
        items.insert(items.begin() + index, item);
        if (horizontal) {
            inner->addView(itemPanel, offset, 0, initialSize, sv->height());
            itemPanel->setLayoutAnimated(animationduration, offset, 0, itemSize, sv->height());
        } else {
            inner->addView(itemPanel, 0, offset, sv->width(), initialSize);
            itemPanel->setLayoutAnimated(animationduration, 0, offset, sv->width(), itemSize);
        }
    }

    // The content grows by the same shift the following items took.
    double contentSize = getscrollviewcontentsize() + itemSize - initialSize + addedDivider;
    if (getsize() == 1) contentSize += addedDivider;  // the divider before the first item
    setscrollviewcontentsize(contentSize);

    // After removals the last reported index may lie past the end (or be -1 for an
    // empty list): then the stored range is stale and is worked out again.
    if (index < lastvisibleindex) {
        // An item inserted before the last visible one shifts what is in view.
        updatevisiblerange();
    } else if (lastvisibleindex < 0 || lastvisibleindex >= getsize()) {
        // Covers a list emptied or shortened since the range was last reported, including the
        // initial INT_MAX.
        updatevisiblerange();
    } else {
        const auto& last = items[lastvisibleindex];
        // The last visible item ends within one visible extent of the content start, so the list
        // does not fill the view and an item placed after it may be in sight.
        if (last.Offset + last.Size + dividersize < getscrollviewvisiblesize()) updatevisiblerange();
    }
}

}  // namespace civora
