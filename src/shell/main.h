#pragma once
// main: the application's main module. It starts the application, holds the
// globals every module reads, runs the side menu and the content-list
// dispatch, and hosts the features that live in it (home, disclaimer, version
// check, push, news, newsletters, acts, events, the schools list). Its
// member functions live in the folder of their feature.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/hud.h"
#include "platform/messaging.h"
#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "platform/view.h"
#include "platform/webview.h"
#include "shell/content_lists.h"
#include "shell/customlistview.h"

namespace civora {

class Main : public platform::Module, public platform::SingleInstance<Main> {
public:
    void process_globals();
    void initializeStaticModules();

    // --- start-up and lifecycle (shell/) ---
    void application_start();
    void application_active();
    void application_background();
    void application_remotenotification(const platform::Map& message,
                                        const std::shared_ptr<platform::CompletionHandler>& handler);
    void fm_fcmconnected();
    std::string getversion();

    // --- side menu and dispatch (shell/) ---
    void addMenuEntries();
    void lstmenu_itemclick(const platform::Value& index, const platform::Value& value);
    platform::Sub Home_BarButtonClick(platform::Value tag);  // the acts search waits for its dialog
    platform::Sub clv_ItemClick(platform::ObjectPtr sender, platform::Value index, platform::Value value);
    std::string storeUrl() const;
    // Empties `home` for the next loader of main: removes its views and its
    // top-right bar buttons (the acts search belongs to the acts page only)
    // and ends the acts page, so a running acts load adds no more rows.
    void clearHome();
    // Empties `home` and loads an empty content list into `clv`, whose taps
    // mean what the rows of the entry chosen now (`imenu`, which started the
    // load) mean for as long as the list is shown, whatever the side menu
    // chooses meanwhile.
    void loadContentList();

    // --- home, disclaimer, web links, version check (shell/) ---
    platform::Sub CaricaHome();
    platform::Sub CaricaDisclaimer();
    bool web_overrideurl(const std::string& url);
    platform::Sub ControlloVersione();  // waits for the version file, then for the prompt's click

    // --- maps list (cityguide/) ---
    platform::Sub CaricaMappe();

    // --- utilities (news/) ---
    int cint(double d);
    platform::Map copymap(const platform::Map& m);
    std::int64_t datetolong(const std::string& s);
    std::int64_t datetolongfb(const std::string& s);
    std::string formatodata(const std::string& s, bool longForm);
    std::string formatoora(const std::string& s);
    platform::Sub DownloadImage(std::string url, platform::ImageViewPtr view);  // waits for its job

    // --- news, newsletters, acts (news/) ---
    platform::Sub NewsOrvenzo_CaricaLista();
    void newsorvenzo_feed(const platform::Map& item);
    platform::Sub Newsletter_ScaricaLista();
    platform::Sub Newsletter_Feed(std::string address);
    void storicoatti_lista();
    platform::Sub StoricoAtti_CaricaLista(std::string subject);
    platform::Sub StoricoAtti_Atto(platform::Map act);
    platform::Sub StoricoAtti_Cerca();  // the acts search dialog
    void secondpage_barbuttonclick(const platform::Value& tag);
    // Ends the acts page: a load still running for it adds no more rows.
    void storicoatti_chiudi();

    // --- city guide: categories, pharmacies on duty (cityguide/) ---
    platform::Sub InfoCitta_CaricaListaCategorie();
    platform::Sub Farmacie_FarmaciaAperta();
    // The first shift-day record of the date's day, or null; its result comes with its completion.
    platform::ValueSub Farmacie_RecuperaFarmacia(platform::List turni, std::int64_t date);
    platform::Value farmacie_recuperadatifarmacia(const platform::List& farmacie, const std::string& chiave);
    void farmacie_inseriscidati(const customlistviewPtr& list, const platform::Map& farmacia,
                                const std::string& turno);
    // --- restaurants and pizzerias (menus/) ---
    platform::Sub MenuDelGiorno_CaricaElenco();      // waits for the restaurants file
    platform::Sub Fornolista_CaricaPizzerieLista();  // waits for the pizzerias file
    std::string getstringdayfb(int day);
    // --- page events and sports events (news/) ---
    platform::Sub FBEventi_Scarica(std::string stitle, std::string id);  // waits for the events answer
    std::string fbeventi_leggidati(const std::string& title, const std::string& text);
    platform::Sub FBEventi_Sport();  // waits for the associations file and each association's events

    // --- school menus (menus/) ---
    platform::Sub MenuScuola_CaricaListaMenuScuole();  // waits for the schools file

    // --- globals ---
    platform::ApplicationPtr app;
    platform::NavigationControllerPtr navcontrol;
    platform::SideMenuControllerPtr smc;
    platform::PagePtr home;
    platform::WebViewPtr web;
    platform::HudPtr hd;
    customlistviewPtr clv;
    std::int32_t imenu = 0;
    customlistviewPtr lstmenu;
    std::string tokenfb;
    std::string tokenmaps;
    platform::LabelPtr lblversion;
    std::shared_ptr<platform::Analytics> analytics;
    platform::MessagingPtr fm;
    platform::PagePtr secondpage;
    platform::LabelPtr subtitle;
    platform::CustomDialogPtr detailsdialog;
    platform::TextFieldPtr atti_oggetto;

private:
    friend class platform::SingleInstance<Main>;
    Main();
    void registerSubs();
    // The loader shared by the home and disclaimer pages: waits for the document's download.
    platform::Sub caricaPaginaWeb(std::string title, std::string file);

    ContentLists contentLists;  // the feature that filled each content list

    // --- news section: state of the acts page (news/) ---
    customlistviewPtr attiList;            // the acts page's list, kept apart from `clv`
    std::uint64_t attiLoadGeneration = 0;  // the newest acts load owns attiList
};

}  // namespace civora
