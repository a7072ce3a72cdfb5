// The menu-of-the-day page: the graph request for a restaurant's page, the
// page's details and the search for today's menu post.

#include "menus/menudelgiorno.h"

#include <exception>
#include <string>
#include <vector>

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
namespace {

// The page's details and its five latest posts with their pictures.
constexpr const char* kFields =
    "posts.limit(5){message,attachments{media,subattachments},created_time},name,picture,location,phone,"
    "description,hours";

// Matches either spelling of the hashtag anywhere in the message, with case kept, so
// "#MenuDelGiorno" is not a menu post.
bool isMenuPost(const std::string& message) {
    return message.find("#menudelgiorno") != std::string::npos ||
           message.find("#menùdelgiorno") != std::string::npos;
}

}  // namespace

// Registers the subs and the view callbacks at construction, so they are in place before
// caricadati loads its layout.
Menudelgiorno::Menudelgiorno() : platform::Module("menudelgiorno") { registerSubs(); }

// The page and its views are made by caricadati.
void Menudelgiorno::process_globals() {
    // Every view pointer is null until caricadati loads the layout again; fb_elabora and showPost
    // use these pointers without checks, so they must run only after that load.
    home = nullptr;
    ltitle = nullptr;
    ltel = nullptr;
    laddress = nullptr;
    logo = nullptr;
    ppost = nullptr;
}

// Replaces every occurrence of the access token with "***", for example "x?access_token=ABC&y"
// with token "ABC" becomes "x?access_token=***&y".
void Menudelgiorno::logSafely(const std::string& line) const {
    const std::string& token = Main::instance()->tokenfb;
    std::string masked = line;
    // The empty check matters: searching for an empty token would match at every position and the
    // loop would never finish.
    if (!token.empty())
        for (auto at = masked.find(token); at != std::string::npos; at = masked.find(token, at))
            masked.replace(at, token.size(), "***");
    platform::log(masked);
}

// The day number comes from std::to_string, so it has no padding: the 5th reads "5", not "05".
std::string Menudelgiorno::dataestesa(std::int64_t ticks) {
    return platform::dates::format(ticks, "EEEE") + " " + std::to_string(platform::dates::dayOfMonth(ticks)) + " " +
           platform::dates::format(ticks, "MMMM") + " " + std::to_string(platform::dates::year(ticks));
}

std::string Menudelgiorno::caricadati(const platform::Map& restaurant) {
    // A new page is made on every call; its layout must load before FB_ScaricaDati, because
    // fb_elabora writes into the views that this layout provides.
    home = platform::Page::create(this, "Home");
    home->rootPanel()->loadLayout("laymenuday", *this);
    home->setTitle("Menu " + dataestesa(platform::clock::now()));
    Main::instance()->navcontrol->showPage(home);
    // Only pages on the social network are loaded; any other kind keeps the layout as it is.
    if (restaurant.get("Type") == platform::Value("Facebook")) FB_ScaricaDati(restaurant.get("URL").toText());
    return "";
}

// Waits for the graph request's job.
platform::Sub Menudelgiorno::FB_ScaricaDati(std::string page) {
    // Copies of the shared pointers keep Main and the HUD alive across the co_await below.
    const std::shared_ptr<Main> main = Main::instance();
    const platform::HudPtr hud = main->hd;
    try {
        // Declared inside the try, so the guard ends both on the normal path and when an exception
        // is caught.
        const ProgressGuard progress(hud, "Caricamento in corso...");
        auto job = platform::HttpJob::create("", *this);
        // The access token travels as a query parameter, which is why errors from this request go
        // through logSafely.
        job->download2(platform::deployment().graphApiBase + "v2.9/" + page,
                       {{"fields", kFields}, {"access_token", main->tokenfb}});
        // The request goes out on a later turn, so the header still reaches it.
        job->setHeader("User-Agent", "CIVORA");
        hud->showProgress("Caricamento...");
        co_await job->done();
        // On failure fb_elabora is not called, so the layout's initial texts stay and the post
        // area gets no "not present" notice.
        if (!job->success())
            toastNoConnection(*hud);
        else
            fb_elabora(job->getString());
        job->release();
    } catch (const std::exception& e) {
        // Also catches the non-object error that fb_elabora lets through.
        logSafely(e.what());
    }
}

std::string Menudelgiorno::fb_elabora(const std::string& text) {
    const platform::Value answer = platform::parseJson(text);
    // The only error that fb_elabora lets through; each later section has its own try, so a bad
    // location still lets the logo and the posts load.
    if (!answer.isMap()) throw platform::Error("The page answer is not a JSON object");
    const platform::Map page = answer.asMap();
    // A field missing from the answer leaves that view's text as the layout set it.
    if (page.contains("name")) ltitle->setText(page.get("name").toText());
    if (page.contains("phone")) ltel->setText(page.get("phone").toText());
    if (page.contains("location")) {
        try {
            const platform::Value location = page.get("location");
            if (!location.isMap()) throw platform::Error("The page's location is not an object");
            laddress->setText(location["street"].toText() + ", " + location["city"].toText());
        } catch (const std::exception& e) {
            logSafely(e.what());
        }
    }
    try {
        if (page.contains("picture")) {
            const platform::Value picture = page.get("picture");
            if (!picture.isMap()) throw platform::Error("The page's picture is not an object");
            // Starts the logo download and goes on without waiting for it; the picture arrives
            // later.
            DownloadImage(picture["data"]["url"].toText(), logo);
        }
    } catch (const std::exception& e) {
        logSafely(e.what());
    }

    bool found = false;
    try {
        // The global date format stays as set here; today's date text is the device's local date.
        platform::dates::setDateFormat("yyyy-MM-dd");
        const std::string today = platform::dates::formatDate(platform::clock::now());
        const platform::List posts = page.get("posts")["data"].asList();
        const std::size_t count = posts.size();
        for (std::size_t i = 0; i < count; ++i) {
            const platform::Value post = posts.get(i);
            const std::string created = post["created_time"].toText();
            // A post without a full date ends the whole search, so later posts are not checked and
            // the notice below is shown.
            if (created.size() < 10) throw platform::Error("Post " + std::to_string(i) + " has no date: " + created);
            // Posts are checked in answer order; the first post of today that carries the hashtag
            // is shown and the loop stops there.
            if (created.substr(0, 10) != today) continue;
            if (!isMenuPost(post["message"].toText())) continue;
            found = true;
            showPost(post.asMap());
            break;
        }
    } catch (const std::exception& e) {
        logSafely(e.what());
    }
    // The notice also appears when the search threw, because found is still false then; it covers
    // the whole post area at 0,0.
    if (!found) {
        auto notice = platform::Label::create();
        ppost->panel()->addView(notice, 0, 0, ppost->width(), ppost->height());
        notice->setText("MENU ANCORA NON PRESENTE");
        notice->setTextColor(0xFF000000);
    }
    return "";
}

// Waits for the picture's job; a failed download or a body that is not a
// picture leaves the view empty.
platform::Sub Menudelgiorno::DownloadImage(std::string url, platform::ImageViewPtr view) {
    // Each call makes its own job, so the post's pictures and the logo can download at the same
    // time; the job is released whether the download succeeded or not.
    auto job = platform::HttpJob::create("", *this);
    job->download(url);
    co_await job->done();
    if (job->success()) {
        try {
            view->setBitmap(job->getBitmap());
        } catch (const platform::Error& e) {
            logSafely(e.what());
        }
    }
    job->release();
}

// Each sub exposes a method by name with its number of arguments; the coroutine subs return an
// empty Value at once while their work goes on.
void Menudelgiorno::registerSubs() {
    using platform::Call;
    using platform::Value;
    sub("caricadati", 1, [this](const Call& c) { return Value(caricadati(c.arg(0).asMap())); });
    sub("dataestesa", 1, [this](const Call& c) { return Value(dataestesa(c.arg(0).toInt())); });
    sub("FB_ScaricaDati", 1, [this](const Call& c) {
        FB_ScaricaDati(c.arg(0).toText());
        return Value();
    });
    sub("fb_elabora", 1, [this](const Call& c) { return Value(fb_elabora(c.arg(0).toText())); });
    sub("DownloadImage", 2, [this](const Call& c) {
        DownloadImage(c.arg(0).toText(), c.arg(1).as<platform::ImageView>());
        return Value();
    });
    // A job's JobDone always reaches the sub that waits for it.
    sub("JobDone", 1, [](const Call&) { return Value(); });

    // dynamic_pointer_cast gives null when the layout's object is of another type, and fb_elabora
    // would then dereference that null pointer.
    global("ltitle", [this](platform::ObjectPtr o) { ltitle = std::dynamic_pointer_cast<platform::TextView>(o); });
    global("ltel", [this](platform::ObjectPtr o) { ltel = std::dynamic_pointer_cast<platform::TextView>(o); });
    global("laddress", [this](platform::ObjectPtr o) { laddress = std::dynamic_pointer_cast<platform::TextView>(o); });
    global("logo", [this](platform::ObjectPtr o) { logo = std::dynamic_pointer_cast<platform::ImageView>(o); });
    global("ppost", [this](platform::ObjectPtr o) { ppost = std::dynamic_pointer_cast<platform::ScrollView>(o); });
}

}  // namespace civora
