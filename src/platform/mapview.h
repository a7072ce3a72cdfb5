#pragma once
// A map view of our own: raster tiles from the deployment's tile address
// (`mapTiles`) under markers projected in Web Mercator around the camera,
// info windows, compass and my-location buttons. Tapping a marker opens its
// info window (the camera moves when the window would not show whole, clear
// of the buttons); tapping the info window raises `InfoWindowClick` (marker)
// at once. A marker's position is fixed once it is added.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "view.h"

namespace platform {

// A marker on a map view.
class Marker : public Object {
public:
    double lat = 0;
    double lon = 0;
    std::string title;
    std::string snippet;
    Value tag;
    std::string toText() const override;
};
using MarkerPtr = std::shared_ptr<Marker>;

struct CameraPosition {
    double lat = 0;
    double lon = 0;
    double zoom = 0;
};

class MapView : public View {
public:
    // The maps key goes to the map layer only at the first call in a run.
    static void provideApiKey(const std::string& key);
    static int apiKeyHandovers();  // how many times a key reached the map layer

    static std::shared_ptr<MapView> create(Module* module = nullptr, const std::string& prefix = "");
    MarkerPtr addMarker(double lat, double lon, const std::string& title, const std::string& snippet,
                        Value tag = {});
    void clearMarkers();
    const std::vector<MarkerPtr>& markers() const;
    void moveCamera(double lat, double lon, double zoom, bool animated);
    CameraPosition camera() const;
    void setMyLocationEnabled(bool enabled);
    void setCompassButton(bool shown);
    void setMyLocationButton(bool shown);

    // Where a marker and the open info window stand, in dip relative to the view
    // (the screen inspector taps there with real mouse events); x < 0 when not shown.
    struct Point {
        double x = -1;
        double y = -1;
    };
    Point markerPoint(std::size_t index) const;
    Point infoWindowPoint() const;
    // Rectangles in dip relative to the view: the open info window (all 0
    // when none is open) and the compass and my-location buttons shown.
    struct Box {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
    };
    Box infoWindowBox() const;
    std::vector<Box> buttonBoxes() const;
    // The ARGB colour the view shows at a point in dip, painted anew (the screen inspector).
    std::uint32_t pixelAt(double x, double y) const;

    explicit MapView(std::unique_ptr<Impl> impl);
};
using MapViewPtr = std::shared_ptr<MapView>;

}  // namespace platform
