// Municipal news: the list of the news service's items on `home`, and an
// item's detail on the second page.

#include <exception>
#include <optional>
#include <string>

#include "news/news_row.h"
#include "shell/service_answer.h"
#include "shell/progress_guard.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/richtext.h"
#include "shell/main.h"

namespace civora {

platform::RichText newsRow(const platform::Map& item) {
    platform::RichTextBuilder text;
    text.initialize();
    text.openFont(platform::Font::bold(18));
    text.append(item.get("Titolo").toText());
    text.popAll();
    text.append("\n");
    text.append("\n");
    text.openFont(platform::Font::system(14));
    text.append(item.get("DescrizioneBreve").toText());
    text.popAll();
    return text.result();
}

// Waits for the news list's job, then for one turn of the loop before each row.
platform::Sub Main::NewsOrvenzo_CaricaLista() {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("News Comune di Orvenzo");
    const platform::HudPtr hud = hd;
    const ProgressGuard progress(hud, "Caricamento dati in corso...");

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().newsServiceBase + "/orvenzo/newsorvenzo");
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hud);
    if (!body) co_return;
    // A malformed answer ends the fill: the error goes to the log and the
    // rows added so far stay.
    try {
        const platform::Value answer = platform::parseJson(*body);
        if (!answer.isMap()) throw platform::Error("News answer is not a JSON object");
        const platform::Value table = answer["NewDataSet"]["Table"];
        if (!table.isList()) throw platform::Error("News answer has no NewDataSet.Table array");
        const platform::List items = table.asList();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const platform::Value item = items.get(i);
            if (!item.isMap()) throw platform::Error("News item " + std::to_string(i) + " is not an object");
            const platform::RichText row = newsRow(item.asMap());
            // One turn back to the loop before each row, so the list draws while it fills.
            co_await platform::sleep(0);
            list->addtextitemcs(row, item);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
    hud->hideProgress();
}

void Main::newsorvenzo_feed(const platform::Map& item) {
    secondpage = platform::Page::create(this, "");
    secondpage->rootPanel()->loadLayout("laywebtitle", *this);
    secondpage->setTitle("News");
    subtitle->setText(item.get("Titolo").toText());
    navcontrol->showPage(secondpage);
    const std::string description = item.get("Descrizione").toText();
    if (item.contains("IMG")) {
        web->loadHtml("<img style=\"max-width: 100%;\" src=\"http://" + platform::deployment().municipalityWebHost +
                      "/upload/orvenzo/notizie/" + platform::encodePathSegment(item.get("IMG").toText()) + "\">" +
                      description);
    } else {
        web->loadHtml(description);
    }
}

}  // namespace civora
