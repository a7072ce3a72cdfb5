// Starting the whole application under the harness. Kept apart from the
// harness so that tests of the runtime alone link without the features.

#include "cityguide/infocitta.h"
#include "cityguide/infocitta_entity.h"
#include "cityguide/modmaps.h"
#include "cityguide/rifiuti.h"
#include "menus/menudelgiorno.h"
#include "menus/modfornolista.h"
#include "menus/modscuola.h"
#include "shell/main.h"
#include "support/app_harness.h"

namespace testsupport {

namespace {

// A run starts on new module instances: a wait an earlier run left behind
// (a dialog never answered) must not catch this run's events.
void resetStaticModules() {
    civora::Main::reset();
    civora::Modfornolista::reset();
    civora::Menudelgiorno::reset();
    civora::Infocitta::reset();
    civora::InfocittaEntity::reset();
    civora::Rifiuti::reset();
    civora::Modmaps::reset();
    civora::Modscuola::reset();
}

}  // namespace

void answerStartFiles(TestServer& server) {
    server.on("/raw/Civora/config/master/home_ios.html",
              TestServer::Reply{200, "<html><body>Civora</body></html>", "text/html; charset=utf-8", 0});
    server.on("/raw/Civora/config/master/version_ios", TestServer::Reply{200, "0", "text/plain", 0});
}

std::unique_ptr<AppHarness> startCivora(const TestServer& server, AppOptions options) {
    resetStaticModules();
    return std::make_unique<AppHarness>(server, civora::Main::instance(), std::move(options));
}

}  // namespace testsupport
