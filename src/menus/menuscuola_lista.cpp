// The schools list: one row per school of the schools file on `home`; a
// row's value is the school's menu file id.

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

// Waits for the schools file.
platform::Sub Main::MenuScuola_CaricaListaMenuScuole() {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("Menu Scuole");
    const platform::HudPtr hud = hd;
    const ProgressGuard progress(hud, "Caricamento dati in corso...");

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().rawFile("menuscuola/master/scuole.json"));
    co_await job->done();
    // A failed download is told, so the titled, empty page never reads as "no school".
    const std::optional<std::string> body = takeAnswerHidingProgress(*job, *hud);
    if (!body) co_return;
    // A malformed file ends the fill: the error goes to the log and the rows added so far stay.
    try {
        const platform::List schools = parseJsonArray(*body, "Schools file");
        for (const platform::Value& school : schools.items()) {
            if (!school.isMap()) throw platform::Error("School is not an object: " + school.toText());
            list->addtextitem(school["Nome"].toText(), school["Link"]);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

}  // namespace civora
