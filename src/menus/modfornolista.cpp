// The pizzeria page: the repository listing of the pizzeria's picture folder,
// the pictures taken from the cache or downloaded into it, stacked from the
// top without gaps.

#include "menus/modfornolista.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "menus/menu_picture_cache.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {
namespace {

// Upper bound on a picture's height when it is loaded from the cache at the box width.
constexpr int kMaxPictureHeight = 10000;
// Shown once for each picture that fails; the loop then goes on to the next picture.
constexpr const char* kPictureError = "Errore in download menu";

}  // namespace

Modfornolista::Modfornolista() : platform::Module("modfornolista") { registerSubs(); }

// The page and its panel are made by Fornolista_CaricaPizzeria.
void Modfornolista::process_globals() {
    // Both stay null until Fornolista_CaricaPizzeria loads the layout again.
    home = nullptr;
    pcontent = nullptr;
}

platform::Sub Modfornolista::Fornolista_CaricaPizzeria(platform::Map pizzeria) {
    const std::shared_ptr<Main> main = Main::instance();
    home = platform::Page::create(this, "Home");
    // The layout sets pcontent through its callback, so the copy on the next line must come after
    // this load.
    home->rootPanel()->loadLayout("laycontent", *this);
    const platform::PanelPtr content = pcontent;
    home->setTitle(pizzeria.get("Title").toText());
    main->navcontrol->showPage(home);

    const double width = content->width();
    // Whole-pixel width, used both for the scroll content and for resizing the bitmaps.
    const int boxWidth = static_cast<int>(std::trunc(width));
    auto scroll = platform::ScrollView::create(nullptr, "", boxWidth, std::trunc(content->height()));
    content->addView(scroll, 0, 0, width, content->height());

    const platform::HudPtr hud = main->hd;
    auto listingJob = platform::HttpJob::create("", *this);
    // Lives until the coroutine ends, so the progress stays up across the listing and every
    // picture download.
    const ProgressGuard progress(hud, "Caricamento dati in corso...");
    const std::string folder = pizzeria.get("Folder").toText();
    const platform::Deployment& settings = platform::deployment();
    listingJob->download(settings.contentsApiBase + "repos/" + settings.repoOwner + "/fornolista/contents/" + folder +
                         "?ref=master");
    listingJob->setHeader("User-Agent", "CIVORA");
    co_await listingJob->done();
    // A failed listing is told, so the empty page never reads as "no menu".
    const std::optional<std::string> body = takeAnswerHidingProgress(*listingJob, *hud);
    // takeAnswerHidingProgress gives no body when the download failed, and the page stays empty.
    if (!body) co_return;
    platform::List listing;
    try {
        const platform::Value answer = platform::parseJson(*body);
        // Anything but an array is logged and ends the load with the page empty.
        if (!answer.isList()) throw platform::Error("The picture listing of \"" + folder + "\" is not a JSON array");
        listing = answer.asList();
    } catch (const std::exception& e) {
        platform::log(e.what());
        co_return;
    }

    // The update text is part of the cache folder, so a new menu version is downloaded again;
    // older folders are not removed here.
    const std::string lastUpdate = pizzeria.get("LastUpdate").toText();
    // One job is reused for every picture, so the pictures download one after another in listing
    // order.
    auto pictures = platform::HttpJob::create("", *this);
    double top = 0;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        try {
            const platform::Value entry = listing.get(i);
            const std::string name = entry["name"].toText();
            const std::string cache = menupictures::cacheFolder(folder, lastUpdate);
            platform::files::makeDir(cache, "");
            // A picture already in the cache is shown without a download.
            if (!menupictures::hasPicture(cache, name)) {
                pictures->download(entry["download_url"].toText());
                co_await pictures->done();
                if (!pictures->success()) {
                    hud->toast(kPictureError, true);
                    continue;
                }
                // Throws when the bytes do not read as a picture; the catch below then shows the
                // toast.
                menupictures::storePicture(cache, name, pictures->getBytes());
                pictures->release();
            }
            // Only a picture that is now in the cache is shown.
            if (!menupictures::hasPicture(cache, name)) continue;
            // Lets the pictures shown so far draw before the next one loads.
            co_await platform::sleep(0);
            const platform::Bitmap picture = platform::files::loadBitmapResized(
                cache, menupictures::safeName(name), boxWidth, kMaxPictureHeight);
            auto view = platform::ImageView::create();
            // A picture narrower than the page keeps its ratio, centred.
            view->setContentMode(platform::ImageView::ContentMode::Fit);
            view->setBitmap(picture);
            scroll->panel()->addView(view, 0, top, width, picture.height());
            // Each picture starts where the last one ended, with top cut to whole pixels; the
            // content size grows so the last picture can be reached by scrolling.
            top = std::trunc(top + picture.height());
            scroll->setContentSize(boxWidth, top);
        } catch (const std::exception&) {
            // An error with one entry affects only that picture; the loop moves on.
            hud->toast(kPictureError, true);
        }
    }
}

void Modfornolista::registerSubs() {
    using platform::Call;
    using platform::Value;
    sub("Fornolista_CaricaPizzeria", 1, [this](const Call& c) {
        // Returns at once; the loading goes on in the coroutine.
        Fornolista_CaricaPizzeria(c.arg(0).asMap());
        return Value();
    });
    // A job completion that no waiting loader takes is ignored.
    sub("jobdone", 1, [](const Call&) { return Value(); });
    // A layout object that is not a Panel leaves pcontent null, and Fornolista_CaricaPizzeria
    // dereferences it.
    global("pcontent", [this](platform::ObjectPtr o) { pcontent = std::dynamic_pointer_cast<platform::Panel>(o); });
}

}  // namespace civora
