// The entity list of a city-guide category.

#include "cityguide/infocitta.h"

#include <exception>
#include <optional>

#include "cityguide/infocitta_entity.h"
#include "platform/deployment.h"
#include "platform/http.h"
#include "platform/log.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

Infocitta::Infocitta() : platform::Module("infocitta") { registerSubs(); }

// The page and its list are made by each InfoCitta_CaricaElementi.
void Infocitta::process_globals() {
    home = nullptr;
    clv = nullptr;
}

// Waits for the category's entity file.
platform::Sub Infocitta::InfoCitta_CaricaElementi(std::string name, std::string fileId) {
    const auto main = Main::instance();
    home = platform::Page::create(this, "Home");
    home->rootPanel()->loadLayout("layclv", *this);
    const customlistviewPtr list = clv;
    home->setTitle(name);
    main->navcontrol->showPage(home);

    auto job = platform::HttpJob::create("", *this);
    // The file id is one path segment: whatever it holds, it names a file of this folder.
    job->download(platform::deployment().rawFile("infocitta/master/" + platform::encodePathSegment(fileId) + ".json"));
    const platform::HudPtr hud = main->hd;
    const ProgressGuard progress(hud, "Caricamento dati...");
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hud);
    if (!body) co_return;
    // A malformed file shows the rows added so far.
    try {
        const platform::List entities = parseJsonArray(*body, "Entity file " + fileId);
        for (const platform::Value& entity : entities.items())
            list->addtextitem(entity["Name"].toText(), entity);
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

void Infocitta::clv_ItemClick(const platform::Value& /*index*/, const platform::Value& value) {
    InfocittaEntity::instance()->caricaentity(value.asMap());
}

void Infocitta::registerSubs() {
    using platform::Call;
    using platform::Value;
    sub("InfoCitta_CaricaElementi", 2, [this](const Call& c) {
        InfoCitta_CaricaElementi(c.arg(0).toText(), c.arg(1).toText());
        return Value();
    });
    sub("clv_ItemClick", 2, [this](const Call& c) {
        clv_ItemClick(c.arg(0), c.arg(1));
        return Value();
    });
    global("clv", [this](platform::ObjectPtr o) { clv = std::dynamic_pointer_cast<customlistview>(o); });
}

}  // namespace civora
