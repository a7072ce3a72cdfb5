// The main module's single instance and its first values.

#include "shell/main.h"

#include "cityguide/infocitta.h"
#include "cityguide/infocitta_entity.h"
#include "cityguide/modmaps.h"
#include "cityguide/rifiuti.h"
#include "cityguide/searchview.h"
#include "menus/menudelgiorno.h"
#include "menus/modfornolista.h"
#include "menus/modscuola.h"
#include "platform/deployment.h"

namespace civora {

Main::Main() : platform::Module("main") { registerSubs(); }

// Views stay empty until the layout that holds them is loaded; the pages and
// controllers are made by application_start.
void Main::process_globals() {
    app = std::make_shared<platform::Application>();
    navcontrol = nullptr;
    smc = nullptr;
    home = nullptr;
    web = nullptr;
    hd = std::make_shared<platform::Hud>();
    clv = nullptr;
    imenu = 0;
    lstmenu = nullptr;
    tokenfb = platform::deployment().graphToken;
    tokenmaps = platform::deployment().mapsKey;
    lblversion = nullptr;
    analytics = std::make_shared<platform::Analytics>();
    fm = std::make_shared<platform::Messaging>();
    secondpage = nullptr;
    subtitle = nullptr;
    detailsdialog = nullptr;
    atti_oggetto = nullptr;
}

// The static modules get their first values in this order; the list view
// class must be known before the first layout that holds one is loaded.
void Main::initializeStaticModules() {
    instance()->process_globals();
    Modfornolista::instance()->process_globals();
    Menudelgiorno::instance()->process_globals();
    Infocitta::instance()->process_globals();
    InfocittaEntity::instance()->process_globals();
    Rifiuti::instance()->process_globals();
    Modmaps::instance()->process_globals();
    Modscuola::instance()->process_globals();
    customlistview::registerClass();
    Searchview::registerClass();
}

std::string Main::getversion() { return app->version(); }

}  // namespace civora
