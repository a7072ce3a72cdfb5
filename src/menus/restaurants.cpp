// The restaurants list: one row per restaurant that publishes a menu of the
// day; a row's value is the restaurant item the menu-of-the-day page reads.

#include <exception>
#include <optional>
#include <string>

#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/richtext.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

// Waits for the restaurants file's job.
platform::Sub Main::MenuDelGiorno_CaricaElenco() {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("Menu del giorno");
    const platform::HudPtr hud = hd;
    const ProgressGuard progress(hud, "Caricamento...");

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().rawFile("config/master/menudelgiorno.json"));
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hud);
    if (!body || body->empty()) co_return;
    // A malformed file ends the fill: the error goes to the log and the rows
    // added so far stay.
    try {
        const platform::List restaurants = parseJsonArray(*body, "Restaurants file");
        platform::RichTextBuilder row;
        for (std::size_t i = 0; i < restaurants.size(); ++i) {
            const platform::Value restaurant = restaurants.get(i);
            if (!restaurant.isMap()) throw platform::Error("Restaurant " + std::to_string(i) + " is not an object");
            row.initialize();
            row.openFont(platform::Font::system(20));
            row.append(restaurant["Nome"].toText());
            row.popAll();
            list->addtextitemcs(row.result(), restaurant);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

}  // namespace civora
