// rifiuti: the zone page (zone label, note, the two collection days with
// their kinds of waste, the optional map, platform and link buttons) and
// what its buttons do.

#include <cmath>
#include <exception>
#include <optional>

#include "cityguide/infocitta_entity.h"
#include "cityguide/modmaps.h"
#include "cityguide/rifiuti.h"
#include "platform/deployment.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/richtext.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

namespace {

// Builds the waste page for one zone and handles its buttons. CaricaZona clears the page and
// yields one turn, then adds a fresh scroll view and stores it in svw. It downloads the
// configuration into dati and hands the zone's record to buildZone. buildZone stacks labels and
// buttons down that scroll view, keeping a running y. The buttons' text and tags are what
// btn_click, btnmap_click, btnp_click and btnl_click later read, together with dati, so dati and
// svw must be filled before any of these run.
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kDarkGrey = 0xFF444444;

// A kind of waste and the colour of its button.
struct Kind {
    const char* name;
    const char* colour;
};
// Which kinds go out on which day is the same for every zone.
constexpr Kind kFirstDay[3] = {{"UMIDO", "#CE924F"}, {"CARTA", "#F493AE"}, {"PLASTICA", "#F9A51B"}};
constexpr Kind kSecondDay[3] = {{"UMIDO", "#CE924F"}, {"VETRO", "#253F8E"}, {"SECCO", "#00A1E3"}};

// Base-16 value of two characters of a colour text; throws Error when they are not hexadecimal.
int hexPair(const std::string& colour, std::size_t at) {
    int value = 0;
    // Reads colour[at] and colour[at + 1] without a bounds check; getcolor's length test comes
    // first.
    for (std::size_t i = at; i < at + 2; ++i) {
        const char c = colour[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) throw platform::Error("Colour \"" + colour + "\" is not #RRGGBB");
        // Each digit shifts the value one place: "1A" gives 1 * 16 + 10 = 26.
        value = value * 16 + digit;
    }
    return value;
}

// A collection day of a zone record; throws Error when the record lacks it.
platform::Map dayOf(const platform::Map& zone, const std::string& key, const std::string& zona) {
    const platform::Map day = zone.get(key).asMap();
    // Whatever asMap yields as invalid for this key ends in an Error naming the zone and the key.
    if (!day.isValid()) throw platform::Error("Zone " + zona + " has no " + key + " object");
    return day;
}

}  // namespace

std::uint32_t Rifiuti::getcolor(const std::string& colour) {
    // Only the first seven characters are read, so anything after "#RRGGBB" is ignored.
    if (colour.size() < 7) throw platform::Error("Colour \"" + colour + "\" is not #RRGGBB");
    const auto r = static_cast<std::uint32_t>(hexPair(colour, 1));
    const auto g = static_cast<std::uint32_t>(hexPair(colour, 3));
    const auto b = static_cast<std::uint32_t>(hexPair(colour, 5));
    // Alpha is always fully opaque: "#CE924F" gives r 206, g 146, b 79 and 0xFFCE924F.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

platform::ButtonPtr Rifiuti::getbutton(const std::string& text, const std::string& colour, int width,
                                       const std::string& eventName) {
    auto button = platform::Button::create(this, eventName);
    button->setTextColor(kBlack);
    button->setPressedTextColor(kDarkGrey);
    button->setFont(platform::Font::bold(16));
    button->setText(text);
    button->setBorder(3, kBlack, 5);
    // getcolor's Error for a bad colour passes on to the caller.
    button->setColor(getcolor(colour));
    button->setShadow(kDarkGrey, 3, 3, 1.0);
    button->setWidth(width);
    button->setHeight(40);
    return button;
}

// Waits one turn before filling the page, then for the waste configuration.
platform::Sub Rifiuti::CaricaZona(std::string zona) {
    // Keeps its own reference to the indicator across both awaits.
    const platform::HudPtr hud = hd;
    try {
        const platform::PagePtr page = home;
        page->rootPanel()->removeAllViews();
        page->rootPanel()->loadLayout("layempty", *this);
        page->setTitle("Raccolta rifiuti");
        co_await platform::sleep(0);
        page->setTopRightButtons({platform::BarButton::textButton("Cambia via", "SETTING")});

        // The root panel's width and height are read only after the turn waited above.
        const double width = page->rootPanel()->width();
        const auto scroll = platform::ScrollView::create(this, "", std::trunc(width), 100);
        // Marks this scroll view as the newest build; a later CaricaZona replaces svw, and the
        // test after the download then ends this one.
        svw = scroll;
        page->rootPanel()->addView(scroll, 0, 0, width, page->rootPanel()->height());
        // The guard lasts for the rest of the try block, through the download and the build.
        const ProgressGuard progress(hud, "Caricamento in corso...");

        auto job = platform::HttpJob::create("", *this);
        job->download(platform::deployment().rawFile("raccoltarifiuti/master/config.json"));
        co_await job->done();
        const std::optional<std::string> body = takeAnswer(*job, *hud);
        // A newer build owns the page now; this one adds nothing to it.
        if (!body || svw != scroll) co_return;

        const platform::Value config = platform::parseJson(*body);
        if (!config.isMap()) throw platform::Error("Waste configuration is not a JSON object");
        // dati is replaced before the zone is looked up, so the buttons' handlers see the new
        // configuration even when the zone is then missing.
        dati = config.asMap();
        const platform::Map zones = dati.get("ZONE").asMap();
        if (!zones.isValid()) throw platform::Error("Waste configuration has no ZONE object");
        // An unknown zone leaves the empty scroll view and logs nothing.
        if (!zones.contains(zona)) co_return;
        const platform::Map zone = zones.get(zona).asMap();
        if (!zone.isValid()) throw platform::Error("Zone " + zona + " is not an object");
        buildZone(zona, zone, width);
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

void Rifiuti::buildZone(const std::string& zona, const platform::Map& zone, double width) {
    const platform::PanelPtr panel = svw->panel();
    // For a width of 320 the day buttons are 300 wide.
    const int innerWidth = static_cast<int>(width - 20);

    lblzona = platform::Label::create();
    lblzona->setFont(platform::Font::bold(18));
    lblzona->setTextAlignment(platform::Align::Center);
    lblzona->setText("ZONA " + zona);
    lblzona->setTag("zona_" + zona);
    lblzona->setBorder(3, kBlack, 5);
    // A zone without a readable colour still gets its page.
    try {
        // A missing or short COLOR makes getcolor throw, and the label keeps its default colour.
        lblzona->setColor(getcolor(zone.get("COLOR").toText()));
    } catch (const std::exception& e) {
        platform::log("Zone " + zona + ": " + e.what());
    }
    panel->addView(lblzona, 10, 10, svw->width() - 20, 50);
    // y is the top of the next free strip in the scroll view's panel.
    int y = 60;

    // The note is measured at the width it is shown at, so that every wrapped line has its room.
    lblnote = platform::Label::create();
    lblnote->setFont(platform::Font::system(14));
    lblnote->setTextColor(kBlack);
    lblnote->setMultiline(true);
    lblnote->setHeight(100);
    platform::RichTextBuilder note;
    note.initialize();
    note.openFont(platform::Font::bold(12));
    note.append("ORARIO DI ESPOSIZIONE");
    note.pop();
    note.append("\n");
    note.append(dati.get("NOTE").toText());
    lblnote->setRichText(note.result());
    lblnote->setWidth(width - 20);
    lblnote->sizeToFit();
    const double fitted = lblnote->height();
    panel->addView(lblnote, 10, y + 10, width - 20, fitted + 20);
    // With a fitted height of 80 the note sits at 70 with a height of 100, and y becomes 60 + 10 +
    // 80 + 20 + 10 = 180.
    y = static_cast<int>(y + 10 + fitted + 20 + 10);

    // Three buttons with four gaps of 10: a width of 320 gives 280 / 3, cut to 93, at x 10, 113
    // and 216.
    const int kindWidth = static_cast<int>((width - 40) / 3);
    const struct {
        const char* key;
        const Kind (&kinds)[3];
        platform::ButtonPtr& dayButton;
    } days[] = {{"DAY1", kFirstDay, lblday1}, {"DAY2", kSecondDay, lblday2}};
    for (const auto& day : days) {
        // Compares the element's address with the array's first, so the 10 gap comes only before
        // the second day.
        if (&day != days) y += 10;
        // A zone without DAY1 or DAY2 throws here, and the rest of the page is not built.
        const platform::Map record = dayOf(zone, day.key, zona);
        auto heading = platform::Label::create();
        heading->setFont(platform::Font::bold(14));
        heading->setTextColor(kBlack);
        heading->setText("Giorno di ritiro");
        panel->addView(heading, 10, y, width - 20, 20);
        y += 20;

        // The day's NAME on a white button with no event name; the reference stores it in lblday1
        // or lblday2.
        day.dayButton = getbutton(record.get("NAME").toText(), "#FFFFFF", innerWidth, "");
        panel->addView(day.dayButton, 10, y, innerWidth, 40);
        y += 40 + 10;

        for (int i = 0; i < 3; ++i) {
            // Each kind button raises btn_click, which looks up the button's text; btn ends up
            // holding the last one made.
            btn = getbutton(day.kinds[i].name, day.kinds[i].colour, kindWidth, "btn");
            panel->addView(btn, 10 + i * (10 + kindWidth), y, kindWidth, 40);
        }
        y += 40;
    }

    // The optional buttons, each 10 below the one before.
    const struct {
        const char* key;
        platform::ButtonPtr& button;
        const char* eventName;
    } optional[] = {{"MAPPA", btnmap, "btnMap"}, {"PIATTAFORMA", btnp, "btnP"}, {"LINK", btnl, "btnL"}};
    for (const auto& entry : optional) {
        // These keys are read from the whole configuration, not from the zone record, so every
        // zone shows the same optional buttons.
        if (!dati.contains(entry.key)) continue;
        const platform::Value value = dati.get(entry.key);
        const bool link = std::string(entry.key) == "LINK";
        // LINK shows its Title and keeps only its Link as the tag; MAPPA and PIATTAFORMA keep the
        // whole value.
        const std::string text = link                             ? value["Title"].toText()
                                 : std::string(entry.key) == "MAPPA" ? "Mappa ritiro sacchi"
                                                                      : "Piattaforma Ecologica";
        entry.button = getbutton(text, "#FFFFFF", 50, entry.eventName);
        // btnmap_click and btnp_click read this tag as a map, btnl_click as text.
        entry.button->setTag(link ? value["Link"] : value);
        panel->addView(entry.button, 10, y + 10, width - 20, 50);
        // Each present button takes 60: 10 of gap and 50 of height.
        y += 10 + 50;
    }
    // The content height is the final y, so the scroll view scrolls down to the last button.
    svw->setContentSize(std::trunc(width), y);
}

void Rifiuti::btn_click(const platform::ObjectPtr& sender) {
    try {
        const auto tapped = std::dynamic_pointer_cast<platform::Button>(sender);
        if (!tapped) return;
        const std::string kind = tapped->text();
        // The kind is found by the button's visible text, so a kind name in kFirstDay or
        // kSecondDay needs a matching key under RIFIUTI.
        const platform::Map record = dati.get("RIFIUTI")[kind].asMap();
        if (!record.isValid()) throw platform::Error("RIFIUTI has no kind " + kind);
        // Shows "SI", its text, "NO" and its text, titled with the kind, with a single OK button.
        platform::msgboxAsync(*this,
                              "SI\n" + record.get("SI").toText() + "\nNO\n" + record.get("NO").toText(), kind,
                              "OK", "", "");
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

// The map screen opens over the zone page with the configuration's map.
void Rifiuti::btnmap_click(const platform::ObjectPtr& sender) {
    const auto tapped = std::dynamic_pointer_cast<platform::View>(sender);
    if (!tapped) return;
    const std::shared_ptr<Modmaps> maps = Modmaps::instance();
    // Avvia builds the map screen from datimappa, so it must be set before the call.
    maps->datimappa = tapped->tag().asMap();
    maps->Avvia();
}

// The ecological platform's entity page opens over the zone page.
void Rifiuti::btnp_click(const platform::ObjectPtr& sender) {
    const auto tapped = std::dynamic_pointer_cast<platform::View>(sender);
    if (!tapped) return;
    InfocittaEntity::instance()->caricaentity(tapped->tag().asMap());
}

void Rifiuti::btnl_click(const platform::ObjectPtr& sender) {
    const auto tapped = std::dynamic_pointer_cast<platform::View>(sender);
    if (!tapped) return;
    const std::string link = tapped->tag().toText();
    // Only web addresses leave the application from this button.
    if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0) {
        platform::log("Waste link is not a web address: " + link);
        return;
    }
    Main::instance()->app->openUrl(link);
}

}  // namespace civora
