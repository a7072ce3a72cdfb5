#pragma once
// modfornolista: a pizzeria's page, its menu pictures stacked at the page's
// width, downloaded once per version of the menu into a cache.

#include <memory>

#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "platform/view.h"

namespace civora {

// The pizzeria menu module: its page and the content panel of `laycontent`.
class Modfornolista : public platform::Module, public platform::SingleInstance<Modfornolista> {
public:
    void process_globals();

    // Waits for the picture listing, then for each picture not yet cached.
    platform::Sub Fornolista_CaricaPizzeria(platform::Map pizzeria);

    // --- globals ---
    platform::PagePtr home;
    platform::PanelPtr pcontent;

private:
    friend class platform::SingleInstance<Modfornolista>;
    Modfornolista();
    void registerSubs();
};

}  // namespace civora
