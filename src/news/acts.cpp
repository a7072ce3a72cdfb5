// Register of acts: the acts page on `home`, its loads (all acts, then each
// search by subject) and the search dialog behind its bar button.

#include <exception>
#include <optional>
#include <string>

#include "news/act_text.h"
#include "shell/service_answer.h"
#include "platform/deployment.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/page.h"
#include "platform/richtext.h"
#include "shell/main.h"

namespace civora {

void Main::storicoatti_chiudi() {
    // A load still running for the acts page stops adding rows.
    attiList = nullptr;
    ++attiLoadGeneration;
}

void Main::storicoatti_lista() {
    loadContentList();
    // The acts page keeps its own list: a search fills it whatever `clv` names by then.
    attiList = clv;
    home->setTitle("Storico Atti Orvenzo");
    StoricoAtti_CaricaLista("");
    home->setTopRightButtons({platform::BarButton::search("SEARCH_ATTI")});
}

// Waits for the acts answer's job, then for one turn of the loop before each row.
// Loads may overlap (no indicator blocks the screen): the newest one owns the
// list, and an older one stops as soon as a newer one has started.
platform::Sub Main::StoricoAtti_CaricaLista(std::string subject) {
    const customlistviewPtr list = attiList;
    if (!list) co_return;
    const std::uint64_t generation = ++attiLoadGeneration;
    const auto superseded = [this, generation] { return generation != attiLoadGeneration; };
    list->clear();

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().newsServiceBase +
                  "/orvenzo/storicoattidettjson?oggetto=" + platform::encodeQueryValue(subject));
    co_await job->done();
    if (superseded()) {
        job->release();
        co_return;
    }
    const std::optional<std::string> body = takeAnswer(*job, *hd);
    if (!body) co_return;
    // A malformed answer ends the fill: the error goes to the log and the
    // rows added so far stay.
    try {
        const platform::List acts = parseJsonArray(*body, "Acts answer");
        for (const platform::Value& act : acts.items()) {
            if (!act.isMap()) throw platform::Error("Act is not an object: " + act.toText());
            platform::RichTextBuilder text;
            text.initialize();
            appendActText(*this, text, act.asMap(), 1);
            // One turn back to the loop before each row, so the list draws while it fills.
            co_await platform::sleep(0);
            if (superseded()) co_return;
            list->addtextitemcs(text.result(), act);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

// Waits for the search dialog's result.
platform::Sub Main::StoricoAtti_Cerca() {
    try {
        auto content = platform::Panel::create();
        content->setLayout(0, 0, home->rootPanel()->width() - 50, 100);
        content->loadLayout("layatti", *this);
        content->setColor(0xFFFFFFFF);
        auto dialog = platform::CustomDialog::create(*this, content);
        detailsdialog = dialog;
        dialog->show("Ricerca per oggetto", "Cerca", "Annulla", "", false);
        const std::vector<platform::Value> result = co_await dialog->result();
        if (!result.empty() && result[0].equalsNumber(platform::DialogResponse::Positive))
            StoricoAtti_CaricaLista(atti_oggetto->text());
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

}  // namespace civora
