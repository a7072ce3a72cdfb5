// The side menu: its 16 entries, the tap that starts a feature, and the
// home page's bar buttons (the drawer's menu button and the acts search).

#include <array>

#include "cityguide/rifiuti.h"
#include "platform/deployment.h"
#include "platform/richtext.h"
#include "shell/main.h"

namespace civora {

namespace {

// One side-menu entry: an icon glyph, its text and the value stored in imenu.
struct MenuEntry {
    platform::Font::Family font;
    const char* glyph;  // UTF-8 of the glyph's code point
    const char* text;
    int value;
};

using F = platform::Font::Family;
constexpr std::array<MenuEntry, 16> kMenu{{
    {F::FontAwesome, "\uF015", " Home", 1},
    {F::FontAwesome, "\uF1EA", " Comune di Orvenzo", 50},
    {F::FontAwesome, "\uF0E0", " Newsletter Orvenzo", 51},
    {F::FontAwesome, "\uF0CA", " Storico Atti Orvenzo", 55},
    {F::MaterialIcons, "\uE878", " Comune di Orvenzo", 30},
    {F::MaterialIcons, "\uE878", " Live in Orvenzo", 31},
    {F::MaterialIcons, "\uE878", " Sport", 32},
    {F::FontAwesome, "\uF05A", " InfoCittà", 6},
    {F::FontAwesome, "\uF279", " Mappe", 60},
    {F::FontAwesome, "\uF0FA", " Farmacia di turno", 4},
    {F::FontAwesome, "\uF1F8", " Raccolta rifiuti", 22},
    {F::MaterialIcons, "\uE80C", " Menu Scuola", 2},
    {F::MaterialIcons, "\uE561", " Menu del Giorno", 5},
    {F::MaterialIcons, "\uE552", " Fornolista", 3},
    {F::FontAwesome, "\uF128", " Disclaimer", 20},
    {F::FontAwesome, "\uF179", " Valuta sull'App Store", 21},
}};

constexpr double kGlyphSize = 20;

}  // namespace

void Main::addMenuEntries() {
    platform::RichTextBuilder builder;
    for (const MenuEntry& entry : kMenu) {
        builder.initialize();
        builder.openAlignment("ALIGN_LEFT");
        builder.openFont(platform::Font{entry.font, kGlyphSize});
        builder.append(entry.glyph);
        builder.popAll();
        // The text carries no scope: it takes the list's own font and colour.
        builder.append(entry.text);
        lstmenu->addtextitemcs(builder.result(), entry.value);
    }
}

std::string Main::storeUrl() const {
    const auto& settings = platform::deployment();
    return std::string(platform::storeScheme) + "://" + settings.storeHost + "/app/id" + settings.storeId;
}

void Main::lstmenu_itemclick(const platform::Value& /*index*/, const platform::Value& value) {
    imenu = static_cast<std::int32_t>(value.toInt());
    smc->closeLeftMenu();
    // Each feature runs up to its first wait; the tap handling ends at once.
    switch (imenu) {
        case 1:
            CaricaHome();
            break;
        case 4:
            Farmacie_FarmaciaAperta();
            break;
        case 6:
            InfoCitta_CaricaListaCategorie();
            break;
        case 3:
            Fornolista_CaricaPizzerieLista();
            break;
        case 5:
            MenuDelGiorno_CaricaElenco();
            break;
        case 2:
            MenuScuola_CaricaListaMenuScuole();
            break;
        case 20:
            CaricaDisclaimer();
            break;
        case 21:
            app->openUrl(storeUrl());
            break;
        case 30:
            FBEventi_Scarica("Eventi - Comune di Orvenzo", "Comune.di.Orvenzo");
            break;
        case 31:
            FBEventi_Scarica("Eventi - Live in Orvenzo", "live.in.orvenzo");
            break;
        case 32:
            FBEventi_Sport();
            break;
        case 22:
            Rifiuti::instance()->carica();
            break;
        case 50:
            NewsOrvenzo_CaricaLista();
            break;
        case 51:
            Newsletter_ScaricaLista();
            break;
        case 55:
            storicoatti_lista();
            break;
        case 60:
            CaricaMappe();
            break;
        default:
            break;
    }
}

// Waits for the acts search dialog when its button was tapped.
platform::Sub Main::Home_BarButtonClick(platform::Value tag) {
    const std::string name = tag.toText();
    if (name == "left")
        smc->openLeftMenu();
    else if (name == "SEARCH_ATTI")
        co_await StoricoAtti_Cerca();
}

}  // namespace civora
