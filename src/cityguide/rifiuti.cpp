// rifiuti: the single instance, its subs, the stored zone and the street choice.

#include "cityguide/rifiuti.h"

#include <exception>
#include <optional>

#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "shell/main.h"
#include "shell/service_answer.h"

namespace civora {

namespace {

constexpr const char* kStoreFile = "civora.db";
constexpr const char* kZoneKey = "ZONARIFIUTI";
constexpr const char* kTitle = "Raccolta rifiuti";
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Hides an indicator when the sub that shows it ends, on every path.
struct HideOnExit {
    platform::HudPtr hud;
    ~HideOnExit() { hud->hideProgress(); }
};

}  // namespace

Rifiuti::Rifiuti() : platform::Module("rifiuti") { registerSubs(); }

void Rifiuti::process_globals() {
    home = nullptr;
    kvs = std::make_shared<platform::KeyValueStore>();
    sv = nullptr;
    hd = std::make_shared<platform::Hud>();
    dati = platform::Map();
    svw = nullptr;
    lblzona = nullptr;
    lblnote = nullptr;
    lblday1 = nullptr;
    lblday2 = nullptr;
    btn = nullptr;
    btnmap = nullptr;
    btnp = nullptr;
    btnl = nullptr;
}

void Rifiuti::registerSubs() {
    using platform::Call;
    using platform::Value;
    sub("carica", 0, [this](const Call&) {
        carica();
        return Value();
    });
    sub("Setting_Click", 0, [this](const Call&) {
        Setting_Click();
        return Value();
    });
    sub("CaricaVieZone", 0, [this](const Call&) {
        CaricaVieZone();
        return Value();
    });
    sub("sv_itemclick", 1, [this](const Call& c) {
        sv_itemclick(c.arg(0));
        return Value();
    });
    sub("home_barbuttonclick", 1, [this](const Call& c) {
        home_barbuttonclick(c.arg(0));
        return Value();
    });
    sub("CaricaZona", 1, [this](const Call& c) {
        CaricaZona(c.arg(0).toText());
        return Value();
    });
    sub("btn_click", 0, [this](const Call& c) {
        btn_click(c.sender);
        return Value();
    });
    sub("btnmap_click", 0, [this](const Call& c) {
        btnmap_click(c.sender);
        return Value();
    });
    sub("btnp_click", 0, [this](const Call& c) {
        btnp_click(c.sender);
        return Value();
    });
    sub("btnl_click", 0, [this](const Call& c) {
        btnl_click(c.sender);
        return Value();
    });
    // Events that no waiting sub took end here without effect.
    sub("jobdone", 1, [](const Call&) { return Value(); });
    sub("msgbox_result", 1, [](const Call&) { return Value(); });

    global("sv", [this](platform::ObjectPtr object) { sv = std::dynamic_pointer_cast<Searchview>(object); });
}

void Rifiuti::carica() {
    home = platform::Page::create(this, "Home");
    home->setTitle(kTitle);
    home->rootPanel()->setColor(kWhite);
    Main::instance()->navcontrol->showPage(home);

    // A store that cannot be opened or read (not a database, a folder in its
    // place) leaves the zone unknown: the user picks the street again.
    bool stored = false;
    try {
        kvs->open(platform::files::dirDocuments(), kStoreFile);
        stored = kvs->containsKey(kZoneKey);
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
    if (stored)
        CaricaZona(kvs->getText(kZoneKey));
    else
        Setting_Click();
}

// Waits for CaricaVieZone to fill the search box.
platform::Sub Rifiuti::Setting_Click() {
    try {
        kvs->remove(kZoneKey);
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
    home->rootPanel()->removeAllViews();
    home->rootPanel()->loadLayout("laysv", *this);
    home->setTitle(kTitle);
    hd->showProgress("Caricamento...");
    co_await CaricaVieZone();
}

// Waits for the streets file; hides the indicator on every path.
platform::Sub Rifiuti::CaricaVieZone() {
    const SearchviewPtr box = sv;
    const platform::HudPtr hud = hd;
    const HideOnExit hide{hud};
    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().rawFile("raccoltarifiuti/master/zone.json"));
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hud);
    if (body) {
        // A malformed file gives no streets; a record that is no object is left out.
        try {
            const platform::List streets = parseJsonArray(*body, "Streets file");
            platform::List items;
            for (std::size_t i = 0; i < streets.size(); ++i) {
                const platform::Value street = streets.get(i);
                if (!street.isMap()) {
                    platform::log("Streets file: record " + std::to_string(i) + " is not an object, left out");
                    continue;
                }
                auto item = std::make_shared<itemsv>();
                item->Initialize();
                item->Text = street["NOME"].toText();
                item->Value = street;
                items.add(platform::Value(item));
            }
            box->sethint("Seleziona via");
            box->setitems(items);
        } catch (const std::exception& e) {
            platform::log(std::string("Streets file: ") + e.what());
        }
    }
}

void Rifiuti::sv_itemclick(const platform::Value& item) {
    const auto picked = item.as<itemsv>();
    if (!picked) return;
    const platform::Value zona = picked->Value["ZONA"];
    // The zone is shown even when the store cannot keep it.
    try {
        kvs->put(kZoneKey, zona);
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
    CaricaZona(zona.toText());
}

void Rifiuti::home_barbuttonclick(const platform::Value& tag) {
    if (tag.toText() == "SETTING") Setting_Click();
}

}  // namespace civora
