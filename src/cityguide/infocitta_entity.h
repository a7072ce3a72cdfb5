#pragma once
// infocitta_entity: the entity page. Shows one entity map (a city-guide
// entity, a pharmacy on duty, the ecological platform) as a list of its
// contacts, addresses and opening calendars; a tap calls, writes, shows the
// place in the maps application or shows the weekly timetable.

#include <memory>

#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "platform/view.h"
#include "shell/customlistview.h"

namespace civora {

// The static module of the entity page.
class InfocittaEntity : public platform::Module, public platform::SingleInstance<InfocittaEntity> {
public:
    void process_globals();

    // Builds a new page for the entity and shows it above the current one.
    // Reads the entity, never changes it; runs to its end without waiting.
    void caricaentity(const platform::Map& entity);
    void caricacontact(const platform::List& contacts);
    void caricaaddress(const platform::List& addresses);
    void caricacalendar(const platform::List& calendars);
    // A deep copy through the object serializer.
    platform::Map copymap(const platform::Map& m);
    // The tap on an item; a calendar's tap waits for its timetable box to close.
    platform::Sub clv_ItemClick(platform::Value index, platform::Value value);

    // --- globals ---
    platform::PagePtr home;
    customlistviewPtr clv;
    platform::LabelPtr item_title;
    platform::LabelPtr item_value;
    platform::LabelPtr item_note;
    platform::LabelPtr item_image;

private:
    friend class platform::SingleInstance<InfocittaEntity>;
    InfocittaEntity();
    void registerSubs();
    // A new 80-dip item panel holding lay_item, whose labels the item_* globals now name.
    platform::PanelPtr newItemPanel();
    // Title, Value and Note of a record into the item's labels; a missing key keeps the layout's text.
    void fillLabels(const platform::Map& record);
    void setIcon(const char* glyph);
    // The item value: a copy of the record that carries the item's kind.
    platform::Map itemValue(const platform::Map& record, const char* type);
};

}  // namespace civora
