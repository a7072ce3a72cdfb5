// The map screen: page, map view on the town centre, markers from the map
// definition's data, and the details dialog of a marker.

#include "cityguide/modmaps.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string_view>

#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "shell/main.h"
#include "shell/progress_guard.h"

namespace civora {

namespace {

constexpr double kStartZoom = 14;
constexpr int kPageSettleMs = 10;
constexpr double kDialogMargin = 50;
constexpr double kDialogHeight = 200;

// A record is shown without FILTER; with it, when any filter record's FIELD
// holds exactly its VALUE (numbers by value across widths, texts by their
// characters, a text never equal to a number).
bool recordShown(const platform::Map& definition, const platform::Value& record) {
    if (!definition.contains("FILTER")) return true;
    const platform::Map fields = record.asMap();
    bool shown = false;
    for (const platform::Value& filter : definition.get("FILTER").asList().items()) {
        const std::string field = filter["FIELD"].toText();
        if (fields.contains(field) && fields.get(field) == filter["VALUE"]) shown = true;
    }
    return shown;
}

// Whether the first "//" + host of the address, after its first character,
// is the address's own host: right after the scheme and ending there. The
// token goes to the portal only, never to an address that merely names it.
bool pointsToHost(const std::string& url, const std::string& host) {
    const std::size_t at = url.find("//" + host);
    if (at == std::string::npos || at == 0) return false;
    const std::string scheme = url.substr(0, at);
    if (scheme.back() != ':' || scheme.find_first_of("/?#") != std::string::npos) return false;
    const std::size_t end = at + 2 + host.size();
    return end == url.size() || std::string_view("/?#:").find(url[end]) != std::string_view::npos;
}

}  // namespace

Modmaps::Modmaps() : platform::Module("modmaps") { registerSubs(); }

void Modmaps::process_globals() {
    datimappa = platform::Map();
    home = nullptr;
    pcontent = nullptr;
    gmap = nullptr;
    detailsdialog = nullptr;
    msglbl = nullptr;
}

// Sleeps 10 ms once the page is shown, so it has its size before the map is laid out.
platform::Sub Modmaps::Avvia() {
    const std::shared_ptr<Main> main = Main::instance();
    try {
        home = platform::Page::create(this, "Home");
        home->rootPanel()->loadLayout("laycontent", *this);
        home->setTitle(datimappa.get("Nome").toText());
        main->navcontrol->showPage(home);
        co_await platform::sleep(kPageSettleMs);
        addmap();
        LoadDati();
    } catch (const std::exception& e) {
        main->hd->toast(e.what(), true);
    }
}

void Modmaps::addmap() {
    const std::shared_ptr<Main> main = Main::instance();
    try {
        platform::MapView::provideApiKey(main->tokenmaps);
        gmap = platform::MapView::create(this, "gmap");
        const platform::PanelPtr root = home->rootPanel();
        auto holder = platform::Panel::create();
        holder->setColor(0xFF000000);
        pcontent->addView(holder, 0, 0, root->width(), root->height());
        holder->addView(gmap, 0, 0, holder->width(), holder->height());
        gmap->setCompassButton(true);
        gmap->setMyLocationButton(true);
        gmap->setMyLocationEnabled(true);
        const platform::Deployment& settings = platform::deployment();
        gmap->moveCamera(settings.townLat, settings.townLon, kStartZoom, true);
    } catch (const std::exception& e) {
        main->hd->toast(e.what(), true);
    }
}

std::string Modmaps::dataUrl(const std::string& url) {
    const platform::Deployment& settings = platform::deployment();
    if (pointsToHost(url, settings.openDataHost)) return url + "?$$app_token=" + settings.openDataToken;
    return url;
}

// Waits for the data's job.
platform::Sub Modmaps::LoadDati() {
    const platform::HudPtr hud = Main::instance()->hd;
    const ProgressGuard progress(hud, "Scaricamento dati in corso ...");
    auto job = platform::HttpJob::create("", *this);
    // The address may carry the open-data token: it is never written to the log.
    job->download(dataUrl(datimappa.get("URL").toText()));
    co_await job->done();
    if (job->success()) {
        std::optional<std::string> body;
        try {
            body = job->getString2("UTF8");
        } catch (const std::exception& e) {
            platform::log(e.what());
        }
        job->release();
        if (body) mappadati(*body);
    } else {
        hud->toast("Errore in download dati");
        job->release();
    }
}

// Data that is not a JSON array places nothing; a record whose position does
// not read as a number is left out and the others are placed.
void Modmaps::mappadati(const std::string& json) {
    platform::List records;
    try {
        const platform::Value data = platform::parseJson(json);
        if (!data.isList()) throw platform::Error("Map data is not a JSON array");
        records = data.asList();
    } catch (const std::exception& e) {
        platform::log(e.what());
        return;
    }
    if (!gmap) return;  // the map view could not be made: addmap said so
    const platform::Map definition = datimappa;
    const std::string latField = definition.get("LAT").toText();
    const std::string lonField = definition.get("LON").toText();
    const std::string titleField = definition.get("TITLE").toText();
    const bool withSnippet = definition.contains("SNIPPET");
    const std::string snippetField = definition.get("SNIPPET").toText();
    std::size_t skipped = 0;
    for (const platform::Value& record : records.items()) {
        if (!recordShown(definition, record)) continue;
        double lat = 0, lon = 0;
        try {
            lat = record[latField].toNumber();
            lon = record[lonField].toNumber();
        } catch (const platform::Error&) {
            ++skipped;
            continue;
        }
        if (!std::isfinite(lat) || !std::isfinite(lon)) {
            ++skipped;
            continue;
        }
        const std::string title = record[titleField].toText();
        if (withSnippet)
            gmap->addMarker(lat, lon, title, "Click per dettagli", htmldecode(record[snippetField].toText()));
        else
            gmap->addMarker(lat, lon, title, "");
    }
    if (skipped > 0)
        platform::log("Map data: " + std::to_string(skipped) + " records without a readable position left out");
}

std::string Modmaps::htmldecode(std::string text) {
    static const std::pair<std::string_view, std::string_view> entities[] = {
        {"&apos;", "'"}, {"&agrave;", "\u00E0"}, {"&deg;", "\u00B0"}};
    for (const auto& [entity, character] : entities) {
        std::string out;
        out.reserve(text.size());
        std::size_t from = 0;
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, from)) {
            out.append(text, from, at - from);
            out.append(character);
            from = at + entity.size();
        }
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    return text;
}

std::string Modmaps::navigationUrl(double lat, double lon) {
    return "http://" + platform::deployment().mapsAppHost + "/?q=" +
           platform::encodeQueryValue(platform::formatNumber(lat)) + "," +
           platform::encodeQueryValue(platform::formatNumber(lon));
}

// Waits for the details dialog's result.
platform::Sub Modmaps::gmap_InfoWindowClick(platform::MarkerPtr marker) {
    if (!marker) co_return;
    auto content = platform::Panel::create();
    content->setLayout(0, 0, home->rootPanel()->width() - kDialogMargin, kDialogHeight);
    content->loadLayout("laylbl", *this);
    msglbl->setText(marker->tag.isNull() ? std::string() : marker->tag.toText());
    auto dialog = platform::CustomDialog::create(*this, content);
    detailsdialog = dialog;
    dialog->show(marker->title, "Naviga Verso", "Chiudi", "", false);
    const std::vector<platform::Value> result = co_await dialog->result();
    if (!result.empty() && result[0].equalsNumber(platform::DialogResponse::Positive))
        Main::instance()->app->openUrl(navigationUrl(marker->lat, marker->lon));
}

void Modmaps::registerSubs() {
    using platform::Call;
    using platform::Value;
    sub("Avvia", 0, [this](const Call&) {
        Avvia();
        return Value();
    });
    sub("addmap", 0, [this](const Call&) {
        addmap();
        return Value();
    });
    sub("LoadDati", 0, [this](const Call&) {
        LoadDati();
        return Value();
    });
    sub("mappadati", 1, [this](const Call& c) {
        mappadati(c.arg(0).toText());
        return Value();
    });
    sub("htmldecode", 1, [](const Call& c) { return Value(htmldecode(c.arg(0).toText())); });
    sub("gmap_InfoWindowClick", 1, [this](const Call& c) {
        gmap_InfoWindowClick(c.arg(0).as<platform::Marker>());
        return Value();
    });

    global("pcontent", [this](platform::ObjectPtr o) { pcontent = std::dynamic_pointer_cast<platform::Panel>(o); });
    global("msglbl", [this](platform::ObjectPtr o) { msglbl = std::dynamic_pointer_cast<platform::Label>(o); });
}

}  // namespace civora
