// The maps list: one row per map definition of the configuration repository
// on `home`; a tap hands the row's definition to the map screen.

#include <exception>
#include <optional>
#include <string>

#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

// Waits for the maps file's job.
platform::Sub Main::CaricaMappe() {
    const platform::HudPtr hud = hd;
    // The indicator comes up before the page is cleared.
    const ProgressGuard progress(hud, "Caricamento dati...");
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("Menu Mappe");

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().rawFile("mappe/master/mappe.json"));
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hud);
    if (!body) co_return;
    // A file that is not an array shows no row.
    try {
        const platform::List maps = parseJsonArray(*body, "Maps file");
        for (const platform::Value& definition : maps.items()) {
            if (!definition.isMap()) {
                platform::log("Maps file: an entry that is not an object is left out");
                continue;
            }
            list->addtextitem(definition["Nome"].toText(), definition);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

}  // namespace civora
