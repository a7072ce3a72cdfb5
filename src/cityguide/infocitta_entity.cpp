// The entity page: one item per contact, address and calendar of an entity
// map, each item a lay_item panel whose value is a copy of its record.

#include "cityguide/infocitta_entity.h"

#include <exception>
#include <string>

#include "cityguide/entity_calendar.h"
#include "cityguide/outside_links.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/deployment.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/serializer.h"
#include "shell/main.h"

namespace civora {

namespace {

constexpr double kItemHeight = 80;
constexpr double kValueWithoutNoteHeight = 60;
constexpr double kIconSize = 10;  // the glyph keeps this size on every screen
// These are code points of the material icons font, and they render only after setIcon applies
// that font.
constexpr const char* kGlyphTelephone = "\uE0B0";
constexpr const char* kGlyphEmail = "\uE0BE";
constexpr const char* kGlyphAddress = "\uE55D";
constexpr const char* kGlyphCalendar = "\uE8DF";

// A group's records; a group that is not a list of maps is malformed.
platform::List groupOf(const platform::Value& group, const char* key) {
    // The thrown error names the key and the value's text. Inside caricaentity the group lambda
    // catches it; through the registered subs it reaches the caller.
    if (!group.isList()) throw platform::Error(std::string(key) + " is not a list: " + group.toText());
    return group.asList();
}

// Thrown inside a group's loop, this keeps the records already added and drops the rest of that
// group. For example, with [map, 5, map], only the first item is listed.
platform::Map recordOf(const platform::Value& record) {
    if (!record.isMap()) throw platform::Error("Entity record is not a map: " + record.toText());
    return record.asMap();
}

}  // namespace

// Registering here makes the subs and the layout globals ready before any page is built.
InfocittaEntity::InfocittaEntity() : platform::Module("infocitta_entity") { registerSubs(); }

// The page and its views are made by each caricaentity.
void InfocittaEntity::process_globals() {
    home = nullptr;
    clv = nullptr;
    item_title = nullptr;
    item_value = nullptr;
    item_note = nullptr;
    item_image = nullptr;
}

// Each call makes a new page with its own list, so items from an earlier entity never mix with
// this one.
void InfocittaEntity::caricaentity(const platform::Map& entity) {
    home = platform::Page::create(this, "Home");
    // Loading layclv sets clv through the global registered in registerSubs, so every later add in
    // this call goes into this page's list.
    home->rootPanel()->loadLayout("layclv", *this);
    home->setTitle(entity.get("Name").toText());
    Main::instance()->navcontrol->showPage(home);

    // Each group stands alone: a malformed one stops there and the next is still added.
    const auto group = [&](const char* key, void (InfocittaEntity::*add)(const platform::List&)) {
        // A missing group adds nothing and logs nothing.
        if (!entity.contains(key)) return;
        try {
            (this->*add)(groupOf(entity.get(key), key));
        } catch (const std::exception& e) {
            platform::log(e.what());
        }
    };
    // Groups are added in this order: contacts, then addresses, then calendars. An entity holding
    // both address keys gets both sets of items.
    group("Contacts", &InfocittaEntity::caricacontact);
    group("Adresses", &InfocittaEntity::caricaaddress);
    group("Addresses", &InfocittaEntity::caricaaddress);
    group("Calendar", &InfocittaEntity::caricacalendar);
}

platform::PanelPtr InfocittaEntity::newItemPanel() {
    auto panel = platform::Panel::create();
    // The width is read from the list's view at this moment, and the height is fixed at
    // kItemHeight.
    panel->setLayout(0, 0, clv->asview()->width(), kItemHeight);
    // Loading lay_item points the item_* globals at this panel's labels, so fillLabels and setIcon
    // must run after this call and before the next newItemPanel.
    panel->loadLayout("lay_item", *this);
    return panel;
}

void InfocittaEntity::fillLabels(const platform::Map& record) {
    if (record.contains("Title")) item_title->setText(record.get("Title").toText());
    if (record.contains("Value")) item_value->setText(record.get("Value").toText());
    if (record.contains("Note")) item_note->setText(record.get("Note").toText());
}

void InfocittaEntity::setIcon(const char* glyph) {
    // The font is set for each item because each panel brings a fresh icon label.
    item_image->setFont(platform::Font::materialIcons(kIconSize));
    item_image->setText(glyph);
}

platform::Map InfocittaEntity::itemValue(const platform::Map& record, const char* type) {
    // Copying keeps the caller's entity unchanged. For example, {Type: 0, Value: v} becomes {Type:
    // 0, Value: v, TYPE: "CONTACT"}, and the entity's own record keeps no TYPE.
    platform::Map value = copymap(record);
    value.put("TYPE", type);
    return value;
}

void InfocittaEntity::caricacontact(const platform::List& contacts) {
    for (const platform::Value& item : contacts.items()) {
        const platform::Map contact = recordOf(item);
        // The panel is built and filled before the emptiness check because that check reads
        // item_value after fillLabels. A contact without Value keeps the layout's text and is
        // listed only if that text is not empty.
        const auto panel = newItemPanel();
        fillLabels(contact);
        const platform::Value type = contact.get("Type");
        // A Type other than 0 or 1 sets no glyph, so the icon label keeps the layout's text.
        if (type.equalsNumber(0))
            setIcon(kGlyphTelephone);
        else if (type.equalsNumber(1))
            setIcon(kGlyphEmail);
        const platform::Map value = itemValue(contact, "CONTACT");
        // A contact with nothing to call or write to is not listed.
        if (!item_value->text().empty()) clv->add(panel, value);
    }
}

void InfocittaEntity::caricaaddress(const platform::List& addresses) {
    for (const platform::Value& item : addresses.items()) {
        const platform::Map address = recordOf(item);
        const auto panel = newItemPanel();
        fillLabels(address);
        setIcon(kGlyphAddress);
        clv->add(panel, itemValue(address, "ADDRESS"));
    }
}

void InfocittaEntity::caricacalendar(const platform::List& calendars) {
    // The weekday is read once, so every calendar line in this call is computed against the same
    // day.
    const int today = platform::dates::dayOfWeek(platform::clock::now());
    for (const platform::Value& item : calendars.items()) {
        const platform::Map calendar = recordOf(item);
        const auto panel = newItemPanel();
        if (calendar.contains("Title")) item_title->setText(calendar.get("Title").toText());
        // The value is set even without WeekDays, since calendarLine receives whatever get returns
        // for a missing key.
        item_value->setText(calendarLine(calendar.get("WeekDays"), today));
        // Without a note the value line takes the note's room.
        if (calendar.contains("Note"))
            item_note->setText(calendar.get("Note").toText());
        else
            item_value->setHeight(kValueWithoutNoteHeight);
        setIcon(kGlyphCalendar);
        clv->add(panel, itemValue(calendar, "CALENDAR"));
    }
}

// A round trip through bytes gives nested lists and maps their own objects, so changing the copy
// never reaches the original.
platform::Map InfocittaEntity::copymap(const platform::Map& m) {
    platform::Serializer serializer;
    return serializer.fromBytes(serializer.toBytes(platform::Value(m))).asMap();
}

// Waits, for a calendar, until its timetable box is closed.
platform::Sub InfocittaEntity::clv_ItemClick(platform::Value /*index*/, platform::Value value) {
    // The value is the item value given to clv->add, so it always carries TYPE.
    const platform::Map item = value.asMap();
    const std::string type = item.get("TYPE").toText();
    const auto& app = Main::instance()->app;
    if (type == "CONTACT") {
        if (!item.contains("Value")) co_return;
        try {
            const platform::Value kind = item.get("Type");
            const std::string target = item.get("Value").toText();
            // Only kinds 0 and 1 open anything. An error while building or opening the address is
            // logged, and the tap then does nothing.
            if (kind.equalsNumber(0))
                app->openUrl(telUrl(target));
            else if (kind.equalsNumber(1))
                app->openUrl(mailtoUrl(target));
        } catch (const std::exception& e) {
            platform::log(e.what());
        }
    } else if (type == "ADDRESS") {
        // Both coordinates are required, and they are passed on as text.
        if (!item.contains("Latitude") || !item.contains("Longitude")) co_return;
        app->openUrl(mapsUrl(platform::deployment().mapsServiceHost, item.get("Latitude").toText(),
                             item.get("Longitude").toText()));
    } else if (type == "CALENDAR") {
        // The box has only a close button, and waiting on msgbox_result keeps this tap running
        // until it is closed.
        const auto box = platform::msgboxAsync(*this, weeklyTimetable(item.get("WeekDays")),
                                               item.get("Title").toText(), "Chiudi", "", "");
        co_await waitFor("msgbox_result", box);
    }
}

void InfocittaEntity::registerSubs() {
    using platform::Call;
    using platform::Value;
    sub("caricaentity", 1, [this](const Call& c) {
        caricaentity(c.arg(0).asMap());
        return Value();
    });
    sub("caricacontact", 1, [this](const Call& c) {
        // The list subs have no catch, so a malformed group thrown by groupOf or recordOf reaches
        // the caller.
        caricacontact(groupOf(c.arg(0), "Contacts"));
        return Value();
    });
    sub("caricaaddress", 1, [this](const Call& c) {
        caricaaddress(groupOf(c.arg(0), "Addresses"));
        return Value();
    });
    sub("caricacalendar", 1, [this](const Call& c) {
        caricacalendar(groupOf(c.arg(0), "Calendar"));
        return Value();
    });
    sub("copymap", 1, [this](const Call& c) { return Value(copymap(c.arg(0).asMap())); });
    sub("clv_ItemClick", 2, [this](const Call& c) {
        clv_ItemClick(c.arg(0), c.arg(1));
        return Value();
    });

    global("clv", [this](platform::ObjectPtr o) { clv = std::dynamic_pointer_cast<customlistview>(o); });
    // The factory returns a setter bound to the given member, so each named global writes its own
    // label field of this single instance.
    const auto label = [](platform::LabelPtr& target) {
        return [&target](platform::ObjectPtr o) { target = std::dynamic_pointer_cast<platform::Label>(o); };
    };
    global("item_title", label(item_title));
    global("item_value", label(item_value));
    global("item_note", label(item_note));
    global("item_image", label(item_image));
}

}  // namespace civora
