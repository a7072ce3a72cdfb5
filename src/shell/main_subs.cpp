// Every sub of the main module under the name events and callers use, and the
// globals that layouts bind. All of main's subs are registered here, those of
// the news features too, so no feature's sub is left out of the table.

#include "shell/main.h"

namespace civora {

using platform::Call;
using platform::Value;

// Builds main's sub table once, from the constructor, so it exists before application_start is
// raised. Each sub call gives the name events and other modules use, the argument count, and a
// wrapper that converts the call's arguments to the member's types and wraps any plain result in a
// Value. The global calls register setters that store the views a loaded layout binds by name.
void Main::registerSubs() {
    // Lifecycle and messaging.
    sub("application_start", 1, [this](const Call&) {
        application_start();
        return Value();
    });
    sub("application_active", 0, [this](const Call&) {
        application_active();
        return Value();
    });
    sub("application_background", 0, [this](const Call&) {
        application_background();
        return Value();
    });
    sub("application_remotenotification", 2, [this](const Call& c) {
        // The second argument is read as a CompletionHandler; application_remotenotification
        // completes it only when it is non-null.
        application_remotenotification(c.arg(0).asMap(), c.arg(1).as<platform::CompletionHandler>());
        return Value();
    });
    sub("fm_fcmconnected", 0, [this](const Call&) {
        fm_fcmconnected();
        return Value();
    });
    sub("getversion", 0, [this](const Call&) { return Value(getversion()); });

    // Side menu, bar buttons and the content-list dispatch.
    sub("lstmenu_itemclick", 2, [this](const Call& c) {
        lstmenu_itemclick(c.arg(0), c.arg(1));
        return Value();
    });
    sub("Home_BarButtonClick", 1, [this](const Call& c) {
        // Home_BarButtonClick returns a Sub that may wait for the acts search dialog; the wrapper
        // drops it and returns an empty Value at once, while the sub runs on to its wait.
        Home_BarButtonClick(c.arg(0));
        return Value();
    });
    sub("clv_ItemClick", 2, [this](const Call& c) {
        // The list that raised the tap is passed on as sender, not clv, because clv_ItemClick
        // looks up the feature that filled that very list and reads its tag for the acts
        // attachments.
        clv_ItemClick(c.sender, c.arg(0), c.arg(1));
        return Value();
    });

    // Home, disclaimer, web links, version check.
    sub("CaricaHome", 0, [this](const Call&) {
        CaricaHome();
        return Value();
    });
    sub("CaricaDisclaimer", 0, [this](const Call&) {
        CaricaDisclaimer();
        return Value();
    });
    // The returned Bool tells the web view the address was handled; web_overrideurl always answers
    // true after opening the address outside, so the view keeps its document.
    sub("web_overrideurl", 1, [this](const Call& c) { return Value(web_overrideurl(c.arg(0).toText())); });
    sub("ControlloVersione", 0, [this](const Call&) {
        ControlloVersione();
        return Value();
    });

    // Events that no waiting sub took end here without effect.
    sub("jobdone", 1, [](const Call&) { return Value(); });
    // ControlloVersione waits for msg_click by name; a click raised while nothing waits reaches
    // this entry and is dropped.
    sub("msg_click", 1, [](const Call&) { return Value(); });
    sub("dialog_result", 1, [](const Call&) { return Value(); });

    // Utilities of the news features.
    sub("cint", 1, [this](const Call& c) { return Value(cint(c.arg(0).toNumber())); });
    sub("copymap", 1, [this](const Call& c) { return Value(copymap(c.arg(0).asMap())); });
    sub("datetolong", 1, [this](const Call& c) { return Value(datetolong(c.arg(0).toText())); });
    sub("datetolongfb", 1, [this](const Call& c) { return Value(datetolongfb(c.arg(0).toText())); });
    // The second argument is read as a Bool and chooses formatodata's long form.
    sub("formatodata", 2, [this](const Call& c) { return Value(formatodata(c.arg(0).toText(), c.arg(1).toBool())); });
    sub("formatoora", 1, [this](const Call& c) { return Value(formatoora(c.arg(0).toText())); });
    sub("DownloadImage", 2, [this](const Call& c) {
        // The second argument must be an ImageView; DownloadImage waits for its job after this
        // wrapper has already returned.
        DownloadImage(c.arg(0).toText(), c.arg(1).as<platform::ImageView>());
        return Value();
    });

    // News, newsletters, acts.
    sub("NewsOrvenzo_CaricaLista", 0, [this](const Call&) {
        NewsOrvenzo_CaricaLista();
        return Value();
    });
    sub("newsorvenzo_feed", 1, [this](const Call& c) {
        newsorvenzo_feed(c.arg(0).asMap());
        return Value();
    });
    sub("Newsletter_ScaricaLista", 0, [this](const Call&) {
        Newsletter_ScaricaLista();
        return Value();
    });
    sub("Newsletter_Feed", 1, [this](const Call& c) {
        Newsletter_Feed(c.arg(0).toText());
        return Value();
    });
    sub("storicoatti_lista", 0, [this](const Call&) {
        storicoatti_lista();
        return Value();
    });
    sub("StoricoAtti_CaricaLista", 1, [this](const Call& c) {
        StoricoAtti_CaricaLista(c.arg(0).toText());
        return Value();
    });
    sub("StoricoAtti_Atto", 1, [this](const Call& c) {
        StoricoAtti_Atto(c.arg(0).asMap());
        return Value();
    });
    sub("StoricoAtti_Cerca", 0, [this](const Call&) {
        StoricoAtti_Cerca();
        return Value();
    });
    sub("secondpage_barbuttonclick", 1, [this](const Call& c) {
        secondpage_barbuttonclick(c.arg(0));
        return Value();
    });

    // City guide: categories, pharmacies on duty.
    sub("InfoCitta_CaricaListaCategorie", 0, [this](const Call&) {
        InfoCitta_CaricaListaCategorie();
        return Value();
    });
    sub("Farmacie_FarmaciaAperta", 0, [this](const Call&) {
        Farmacie_FarmaciaAperta();
        return Value();
    });
    sub("farmacie_recuperadatifarmacia", 2, [this](const Call& c) {
        // The result of farmacie_recuperadatifarmacia is already a Value, so it is returned
        // unchanged instead of being wrapped.
        return farmacie_recuperadatifarmacia(c.arg(0).asList(), c.arg(1).toText());
    });
    sub("farmacie_inseriscidati", 3, [this](const Call& c) {
        // The first argument is the list the pharmacy row goes into, read as a customlistview.
        farmacie_inseriscidati(c.arg(0).as<customlistview>(), c.arg(1).asMap(), c.arg(2).toText());
        return Value();
    });
    // Restaurants and pizzerias.
    sub("MenuDelGiorno_CaricaElenco", 0, [this](const Call&) {
        MenuDelGiorno_CaricaElenco();
        return Value();
    });
    sub("Fornolista_CaricaPizzerieLista", 0, [this](const Call&) {
        Fornolista_CaricaPizzerieLista();
        return Value();
    });
    // The day number arrives as an integer Value and is narrowed to int before getstringdayfb
    // reads it.
    sub("getstringdayfb", 1, [this](const Call& c) { return Value(getstringdayfb(static_cast<int>(c.arg(0).toInt()))); });
    // Page events and sports events.
    sub("FBEventi_Scarica", 2, [this](const Call& c) {
        FBEventi_Scarica(c.arg(0).toText(), c.arg(1).toText());
        return Value();
    });
    sub("fbeventi_leggidati", 2, [this](const Call& c) {
        return Value(fbeventi_leggidati(c.arg(0).toText(), c.arg(1).toText()));
    });
    sub("FBEventi_Sport", 0, [this](const Call&) {
        FBEventi_Sport();
        return Value();
    });

    // School menus.
    sub("MenuScuola_CaricaListaMenuScuole", 0, [this](const Call&) {
        MenuScuola_CaricaListaMenuScuole();
        return Value();
    });

    // Maps list.
    sub("CaricaMappe", 0, [this](const Call&) {
        CaricaMappe();
        return Value();
    });

    // Views that layouts bind to main's globals.
    global("web", [this](platform::ObjectPtr o) { web = std::dynamic_pointer_cast<platform::WebView>(o); });
    global("clv", [this](platform::ObjectPtr o) { clv = std::dynamic_pointer_cast<customlistview>(o); });
    global("lstmenu", [this](platform::ObjectPtr o) { lstmenu = std::dynamic_pointer_cast<customlistview>(o); });
    global("lblversion", [this](platform::ObjectPtr o) { lblversion = std::dynamic_pointer_cast<platform::Label>(o); });
    global("subtitle", [this](platform::ObjectPtr o) { subtitle = std::dynamic_pointer_cast<platform::Label>(o); });
    global("atti_oggetto", [this](platform::ObjectPtr o) { atti_oggetto = std::dynamic_pointer_cast<platform::TextField>(o); });
}

}  // namespace civora
