// searchview: placement of the field and the pick list, filtering while the
// user types, and the tap that picks an item.

#include "cityguide/searchview.h"

#include <algorithm>

#include "platform/richtext.h"
#include "platform/text.h"

namespace civora {

namespace {

constexpr double kFieldHeight = 60;
constexpr std::uint32_t kRed = 0xFFFF0000;

// An item's text split around its first occurrence of `typed` (case ignored):
// the characters before, the occurrence itself and the rest. Empty when absent.
struct Match {
    bool found = false;
    std::string before, match, after;
};

Match findIgnoringCase(const std::string& text, const std::u32string& typedLower) {
    const std::u32string characters = platform::text::toCodePoints(text);
    const std::size_t at = platform::text::lowerCase(characters).find(typedLower);
    if (at == std::u32string::npos) return {};
    const std::u32string_view all(characters);
    return {true, platform::text::toUtf8(all.substr(0, at)), platform::text::toUtf8(all.substr(at, typedLower.size())),
            platform::text::toUtf8(all.substr(at + typedLower.size()))};
}

// A row's text with the match in red.
platform::RichText colouredRow(const Match& match) {
    platform::RichTextBuilder builder;
    builder.initialize();
    builder.append(match.before);
    builder.openColor(kRed);
    builder.append(match.match);
    builder.pop();
    builder.append(match.after);
    return builder.result();
}

platform::RichText plainRow(const std::string& text) {
    platform::RichTextBuilder builder;
    builder.initialize();
    builder.append(text);
    return builder.result();
}

std::u32string lowered(const std::string& text) {
    return platform::text::lowerCase(platform::text::toCodePoints(text));
}

}  // namespace

void itemsv::Initialize() {
    IsInitialized = true;
    Text.clear();
    Value = platform::Map();
}

Searchview::Searchview() : platform::CustomView("searchview") {
    sub("et_textchanged", 2, [this](const platform::Call& call) {
        et_textchanged(call.arg(0).toText(), call.arg(1).toText());
        return platform::Value();
    });
    sub("lv_selectedchanged", 2, [this](const platform::Call& call) {
        lv_selectedchanged(static_cast<int>(call.arg(0).toInt()), static_cast<int>(call.arg(1).toInt()));
        return platform::Value();
    });
    sub("base_resize", 2, [this](const platform::Call& call) {
        base_resize(call.arg(0).toNumber(), call.arg(1).toNumber());
        return platform::Value();
    });
}

void Searchview::registerClass() {
    platform::registerViewClass("searchview", [] { return std::make_shared<Searchview>(); });
}

void Searchview::initialize(platform::Module& callback, const std::string& eventName) {
    et = platform::TextField::create(this, "et");
    et->setClearButton(true);
    lv = platform::TableView::create(this, "lv");
    lv->setVisible(false);
    mcallback = &callback;
    meventname = eventName;
    allitems = platform::List();
}

void Searchview::designerCreateView(const platform::PanelPtr& base, const platform::LabelPtr& /*label*/,
                                    const platform::Map& /*props*/) {
    mbase = base;
    // Touches go through the base to the field and the list beside it.
    base->setTouchEnabled(false);
    const auto parent = std::dynamic_pointer_cast<platform::Panel>(base->parent());
    if (parent) {
        parent->addView(et, base->left(), base->top(), base->width(), kFieldHeight);
        parent->addView(lv, base->left(), base->top() + kFieldHeight, base->width(), base->height() - kFieldHeight);
    }
    et_textchanged("", "");
}

void Searchview::base_resize(double width, double /*height*/) {
    const auto base = getbase();
    if (!base) return;
    et->setLayout(base->left(), base->top(), width, kFieldHeight);
    // The list ends at the base's bottom or at the screen's, whichever comes first.
    const double listHeight =
        std::min(base->height() - kFieldHeight, base->distanceToScreenBottom() - kFieldHeight);
    lv->setLayout(base->left(), base->top() + kFieldHeight, width, listHeight);
}

void Searchview::sethint(const std::string& hint) { et->setHint(hint); }

void Searchview::setitems(const platform::List& items) {
    allitems = items;
    additemstolist(allitems, "");
}

std::string Searchview::additemstolist(const platform::List& items, const std::string& text) {
    if (!items.isValid()) return "";
    const std::u32string typed = lowered(text);
    for (const platform::Value& value : items.items()) {
        const auto item = value.as<itemsv>();
        if (!item) continue;
        const Match match = findIgnoringCase(item->Text, typed);
        // The limit counts characters (code points, one for each in `typed`), not bytes.
        if (typed.size() > static_cast<std::size_t>(max_limit) && !match.found) continue;
        // A short text that does not occur still lists the item, uncoloured.
        rows_.push_back({!text.empty() && match.found ? colouredRow(match) : plainRow(item->Text), {}});
    }
    reloadList();
    return "";
}

std::string Searchview::additemtolist(const itemsvPtr& item, const std::string& text) {
    const Match match = findIgnoringCase(item->Text, lowered(text));
    if (match.found) rows_.push_back({colouredRow(match), platform::Value(item)});
    return "";
}

void Searchview::et_textchanged(const std::string& /*oldText*/, const std::string& newText) {
    if (!lv) return;
    rows_.clear();
    if (newText.empty()) {
        reloadList();
        return;
    }
    if (!lv->visible()) lv->setVisible(true);
    const std::u32string typed = lowered(newText);
    for (const platform::Value& value : allitems.items()) {
        const auto item = value.as<itemsv>();
        if (item && lowered(item->Text).find(typed) != std::u32string::npos) additemtolist(item, newText);
    }
    reloadList();
}

void Searchview::lv_selectedchanged(int /*section*/, int cell) {
    const auto& rows = lv->rows();
    if (cell < 0 || cell >= static_cast<int>(rows.size())) return;
    const platform::TableRow row = rows[static_cast<std::size_t>(cell)];
    et->setText(row.text.plainText());
    lv->clearSelection();
    et->clearFocus();
    lv->setVisible(false);
    const std::string event = meventname + "_ItemClick";
    if (mcallback && mcallback->hasSub(event, 1)) mcallback->callSub(event, {row.tag}, shared_from_this());
}

void Searchview::reloadList() {
    lv->setRows(rows_);
    lv->reloadAll();
    // Each new filtering shows its first match at the top, wherever the last one was scrolled to.
    lv->scrollToTop();
}

}  // namespace civora
