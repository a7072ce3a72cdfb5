// The school menu page: the module's instance, its subs and the loader that
// builds the day pages.

#include "menus/modscuola.h"

#include <exception>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

using platform::Call;
using platform::Value;

namespace {

// The page that the view opens on: a week back always holds five weekdays.
constexpr int openingPage = 5;

}  // namespace

Modscuola::Modscuola() : platform::Module("modscuola") { registerSubs(); }

void Modscuola::process_globals() {
    home = nullptr;
    scview = nullptr;
    panels.clear();
    lbltile = nullptr;
    lblvalue = nullptr;
    lblnote = nullptr;
    iwidth = 0;
    iheight = 0;
}

void Modscuola::registerSubs() {
    sub("Start", 1, [this](const Call& c) {
        Start(c.arg(0).toText());
        return Value();
    });
    sub("datetolong", 1, [this](const Call& c) { return Value(datetolong(c.arg(0).toText())); });
    sub("menuscuola_recuperamenugiorno", 2, [this](const Call& c) {
        return Value(menuscuola_recuperamenugiorno(c.arg(0).asMap(), c.arg(1).toInt()));
    });
    sub("menuscuola_recuperamenunote", 2, [this](const Call& c) {
        return Value(menuscuola_recuperamenunote(c.arg(0).asMap(), c.arg(1).toInt()));
    });
    sub("home_resize", 2, [this](const Call& c) {
        home_resize(static_cast<int>(c.arg(0).toInt()), static_cast<int>(c.arg(1).toInt()));
        return Value();
    });
    // Scrolling between the day pages needs no answer.
    sub("scview_scrollchanged", 2, [](const Call&) { return Value(); });
    // A completion that no waiting loader takes ends here.
    sub("jobdone", 1, [](const Call&) { return Value(); });

    global("scview", [this](platform::ObjectPtr o) { scview = std::dynamic_pointer_cast<platform::ScrollView>(o); });
    global("lbltile", [this](platform::ObjectPtr o) { lbltile = std::dynamic_pointer_cast<platform::Label>(o); });
    global("lblvalue", [this](platform::ObjectPtr o) { lblvalue = std::dynamic_pointer_cast<platform::Label>(o); });
    global("lblnote", [this](platform::ObjectPtr o) { lblnote = std::dynamic_pointer_cast<platform::Label>(o); });
}

void Modscuola::home_resize(int width, int height) {
    iwidth = width;
    iheight = height;
}

// Waits for the school's menu file.
platform::Sub Modscuola::Start(std::string schoolId) {
    const std::shared_ptr<Main> main = Main::instance();
    home = platform::Page::create(this, "Home");
    home->rootPanel()->loadLayout("layscview", *this);
    main->navcontrol->showPage(home);
    panels.clear();
    const ProgressGuard progress(main->hd, "Caricamento dati in corso...");

    auto job = platform::HttpJob::create("", *this);
    // The id comes from the schools file: encoded, it cannot leave its path segment.
    job->download(platform::deployment().rawFile("menuscuola/master/" + platform::encodePathSegment(schoolId) +
                                                 ".json"));
    co_await job->done();
    // A failed download is told, so the empty page never reads as "no menu".
    const std::optional<std::string> body = takeAnswerHidingProgress(*job, *main->hd);
    if (!body) co_return;
    // A file that is not a menu leaves the page empty; the error goes to the log.
    try {
        const Value file = platform::parseJson(*body);
        if (!file.isMap()) throw platform::Error("School menu file is not a JSON object");
        home->setTitle(file["name"].toText());
        buildPages(file.asMap(), platform::clock::now());
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

void Modscuola::buildPages(const platform::Map& menu, std::int64_t now) {
    namespace dates = platform::dates;
    const platform::ScrollViewPtr view = scview;
    const std::int64_t first = dates::addPeriod(now, 0, 0, -7);
    for (int n = 0; n <= 14; ++n) {
        const std::int64_t day = dates::addPeriod(first, 0, 0, n);
        const int weekday = dates::dayOfWeek(day);
        if (weekday == 1 || weekday == 7) continue;  // Sunday, Saturday
        auto page = platform::Panel::create();
        page->loadLayout("laymenuscuola", *this);
        lbltile->setText(dates::format(day, "EEEE") + " " + std::to_string(dates::dayOfMonth(day)) + " " +
                         dates::format(day, "MMMM"));
        lblvalue->setText(menuscuola_recuperamenugiorno(menu, day));
        lblnote->setText(menuscuola_recuperamenunote(menu, day));
        panels.push_back(page);
        view->panel()->addView(page, 0, 0, 0, 0);
    }
    const double count = static_cast<double>(panels.size());
    view->setContentSize(iwidth * count, iheight);
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i]->setLayout(static_cast<double>(iwidth) * static_cast<double>(i), 0, iwidth, iheight);
    view->setOffset(static_cast<double>(iwidth) * openingPage, 0);
}

}  // namespace civora
