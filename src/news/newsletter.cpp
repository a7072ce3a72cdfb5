// Newsletter archive: the repository folder's listing on `home`, newest
// first, and a newsletter's HTML on the second page.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "shell/progress_guard.h"
#include "shell/service_answer.h"
#include "news/sorttype.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "shell/main.h"

namespace civora {
namespace {

// The contents API asks every client to name itself.
constexpr const char* userAgent = "CIVORA";

}  // namespace

// Waits for the listing's job.
platform::Sub Main::Newsletter_ScaricaLista() {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("Newsletter Orvenzo");
    const platform::HudPtr hud = hd;
    std::optional<ProgressGuard> progress;  // shown once the listing is requested
    try {
        auto job = platform::HttpJob::create("", *this);
        job->download(platform::deployment().contentsApiBase +
                      "repos/comune-orvenzo/newsletter/contents/archivio?ref=master");
        // The request goes out on a later turn, so the header still reaches it.
        job->setHeader("User-Agent", userAgent);
        progress.emplace(hud, "Caricamento...");
        co_await job->done();
        const std::optional<std::string> body = takeAnswer(*job, *hud);
        if (!body) co_return;
        const platform::List answer = parseJsonArray(*body, "Newsletter listing");

        std::vector<sorttype> records;
        for (const platform::Value& entry : answer.items()) {
            if (!entry.isMap()) throw platform::Error("Newsletter entry is not an object: " + entry.toText());
            sorttype record;
            record.Initialize();
            record.KEY = entry["name"].toText();
            record.Value = entry;
            records.push_back(std::move(record));
        }
        // File names begin with the issue date: descending puts the newest first.
        sortByKey(records, false);
        for (const sorttype& record : records) {
            const platform::Map entry = record.Value.asMap();
            list->addtextitem("Newsletter del " + formatodata(entry.get("name").toText(), false),
                              entry.get("download_url"));
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
    hud->hideProgress();
}

// Waits for the newsletter file's job.
platform::Sub Main::Newsletter_Feed(std::string address) {
    secondpage = platform::Page::create(this, "");
    secondpage->rootPanel()->loadLayout("layweb", *this);
    const platform::WebViewPtr view = web;
    secondpage->setTitle("Newsletter");
    navcontrol->showPage(secondpage);

    auto job = platform::HttpJob::create("", *this);
    job->download(address);
    job->setHeader("User-Agent", userAgent);
    const platform::HudPtr hud = hd;
    const ProgressGuard progress(hud, "Caricamento...");
    co_await job->done();
    const std::optional<std::string> page = takeAnswer(*job, *hud);
    if (!page) co_return;
    view->loadHtml(*page);
    hud->hideProgress();
}

}  // namespace civora
