// The city guide's categories list on main's page; a tap (dispatched while
// imenu is 6) opens the category's entity list.

#include <exception>
#include <optional>
#include <string>

#include "platform/deployment.h"
#include "platform/http.h"
#include "platform/log.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

// Waits for the categories file.
platform::Sub Main::InfoCitta_CaricaListaCategorie() {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("InfoCittà");

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().rawFile("infocitta/master/menu.json"));
    const platform::HudPtr hud = hd;
    const ProgressGuard progress(hud, "Caricamento dati...");
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hud);
    if (!body) co_return;
    // A malformed file shows the rows added so far.
    try {
        const platform::List categories = parseJsonArray(*body, "Categories file");
        for (const platform::Value& category : categories.items())
            list->addtextitem(category["Nome"].toText(), category);
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

}  // namespace civora
