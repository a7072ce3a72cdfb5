#pragma once
// rifiuti: waste collection. Remembers the user's collection zone across
// runs; shows the zone's page (collection days, kinds of waste, map,
// ecological platform and link buttons) or, without a zone, the street
// choice, whose pick stores the street's zone.

#include <memory>
#include <string>

#include "cityguide/searchview.h"
#include "platform/hud.h"
#include "platform/kvstore.h"
#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "platform/view.h"

namespace civora {

class Rifiuti : public platform::Module, public platform::SingleInstance<Rifiuti> {
public:
    void process_globals();

    // --- street choice and stored zone ---
    void carica();
    platform::Sub Setting_Click();   // waits for CaricaVieZone
    platform::Sub CaricaVieZone();   // waits for the streets file
    void sv_itemclick(const platform::Value& item);
    void home_barbuttonclick(const platform::Value& tag);

    // --- zone page ---
    platform::Sub CaricaZona(std::string zona);  // waits one turn, then for the waste configuration
    platform::ButtonPtr getbutton(const std::string& text, const std::string& colour, int width,
                                  const std::string& eventName);
    std::uint32_t getcolor(const std::string& colour);
    void btn_click(const platform::ObjectPtr& sender);
    void btnmap_click(const platform::ObjectPtr& sender);
    void btnp_click(const platform::ObjectPtr& sender);
    void btnl_click(const platform::ObjectPtr& sender);

    // --- globals ---
    platform::PagePtr home;
    std::shared_ptr<platform::KeyValueStore> kvs;
    SearchviewPtr sv;
    platform::HudPtr hd;
    platform::Map dati;
    platform::ScrollViewPtr svw;
    platform::LabelPtr lblzona;
    platform::LabelPtr lblnote;
    platform::ButtonPtr lblday1;
    platform::ButtonPtr lblday2;
    platform::ButtonPtr btn;
    platform::ButtonPtr btnmap;
    platform::ButtonPtr btnp;
    platform::ButtonPtr btnl;

private:
    friend class platform::SingleInstance<Rifiuti>;
    Rifiuti();
    void registerSubs();
    // Adds the page's views under the zone's record; throws Error for a record without its days.
    void buildZone(const std::string& zona, const platform::Map& zone, double width);
};

}  // namespace civora
