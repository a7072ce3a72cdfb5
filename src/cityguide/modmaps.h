#pragma once
// modmaps: the map screen. Shows one map definition (datimappa) as a map on
// the town centre with one marker per selected data record; a tap on a
// marker's info window opens its details and offers navigation to it.

#include <memory>
#include <string>

#include "platform/dialogs.h"
#include "platform/mapview.h"
#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "platform/value.h"
#include "platform/view.h"

namespace civora {

// The module modmaps: its single instance, its globals and its subs.
class Modmaps : public platform::Module, public platform::SingleInstance<Modmaps> {
public:
    void process_globals();

    // Builds and shows the map screen for datimappa; waits 10 ms before the map view is made.
    platform::Sub Avvia();
    void addmap();
    // Waits for the data's download, then places the markers.
    platform::Sub LoadDati();
    void mappadati(const std::string& json);
    static std::string htmldecode(std::string text);
    // Waits for the details dialog's result.
    platform::Sub gmap_InfoWindowClick(platform::MarkerPtr marker);

    // The address the data is requested from: the definition's URL, with the
    // open-data token when it points to the open-data portal.
    static std::string dataUrl(const std::string& url);
    // The maps application's address for a position.
    static std::string navigationUrl(double lat, double lon);

    // --- globals ---
    platform::Map datimappa;
    platform::PagePtr home;
    platform::PanelPtr pcontent;
    platform::MapViewPtr gmap;
    platform::CustomDialogPtr detailsdialog;
    platform::LabelPtr msglbl;

private:
    friend class platform::SingleInstance<Modmaps>;
    Modmaps();
    void registerSubs();
};

}  // namespace civora
