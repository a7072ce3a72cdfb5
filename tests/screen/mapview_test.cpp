// The map view: markers stand where Web Mercator puts them around the
// camera; a tap on a marker opens its info window and a tap on the info
// window raises `InfoWindowClick` with that marker; a tap acts where it was
// pressed; a window that would not show whole, clear of the buttons, moves
// the camera; a double tap on the plain map (two quick taps, no drag between)
// zooms in one level about the point tapped; the maps key reaches the map
// layer once, however many maps are opened.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/deployment.h"
#include "platform/mapview.h"
#include "platform/page.h"
#include "screen/window_input.h"
#include "support/app_harness.h"

using platform::Call;
using platform::Value;

namespace {

constexpr double zoom = 14;
constexpr double mapWidth = 375;
constexpr double mapHeight = 600;

// A main module that opens pages with a map of three markers: north of the
// town centre, east of it, and one far outside the view.
class MapApp : public platform::Module {
public:
    MapApp() : Module("main") {
        sub("application_start", 1, [this](const Call& call) {
            navigation = call.arg(0).as<platform::NavigationController>();
            openMap();
            return Value();
        });
        sub("gmap_infowindowclick", 1, [this](const Call& call) {
            clicked.push_back(call.arg(0).as<platform::Marker>());
            return Value();
        });
    }

    void openMap() {
        auto page = platform::Page::create(this, "page");
        page->setTitle("Mappa " + std::to_string(maps.size() + 1));
        platform::MapView::provideApiKey(platform::deployment().mapsKey);
        auto map = platform::MapView::create(this, "gmap");
        map->setTag("map");
        page->rootPanel()->addView(map, 0, 0, mapWidth, mapHeight);
        map->setCompassButton(true);
        map->setMyLocationButton(true);
        map->setMyLocationEnabled(true);
        const auto& d = platform::deployment();
        map->moveCamera(d.townLat, d.townLon, zoom, true);
        map->addMarker(d.townLat + 0.001, d.townLon, "Municipio", "Click per dettagli", Value("Piazza Roma 1"));
        map->addMarker(d.townLat, d.townLon + 0.002, "Biblioteca", "", Value());
        map->addMarker(d.townLat + 1, d.townLon, "Lontano", "", Value());
        maps.push_back(map);
        navigation->showPage(page);
    }

    platform::NavigationControllerPtr navigation;
    std::vector<platform::MapViewPtr> maps;
    std::vector<platform::MarkerPtr> clicked;
};

// Web Mercator: where a position lies in world pixels at the given zoom.
std::pair<double, double> worldPixel(double lat, double lon) {
    const double size = 256 * std::pow(2.0, zoom);
    const double phi = lat * std::numbers::pi / 180;
    return {(lon + 180) / 360 * size, size / 2 - size / (2 * std::numbers::pi) * std::log(std::tan(std::numbers::pi / 4 + phi / 2))};
}

// The position under a point of the view (in dip) while the camera stands on the town centre.
std::pair<double, double> positionAt(double x, double y) {
    const auto& d = platform::deployment();
    const double size = 256 * std::pow(2.0, zoom);
    const auto [cx, cy] = worldPixel(d.townLat, d.townLon);
    const double wx = cx + x - mapWidth / 2, wy = cy + y - mapHeight / 2;
    const double lat = std::atan(std::sinh(std::numbers::pi * (1 - 2 * wy / size))) * 180 / std::numbers::pi;
    return {lat, wx / size * 360 - 180};
}

bool overlaps(const platform::MapView::Box& a, const platform::MapView::Box& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

class MapViewTest : public ::testing::Test {
protected:
    testsupport::TestServer server;
    std::shared_ptr<MapApp> app = std::make_shared<MapApp>();
    testsupport::AppHarness harness{server, app};
};

}  // namespace

TEST_F(MapViewTest, MarkersStandAtTheirProjectedPositionsAroundTheCamera) {
    const auto& d = platform::deployment();
    const Value camera = harness.dump()["camera"];
    EXPECT_DOUBLE_EQ(camera["lat"].toNumber(), d.townLat);
    EXPECT_DOUBLE_EQ(camera["lon"].toNumber(), d.townLon);
    EXPECT_DOUBLE_EQ(camera["zoom"].toNumber(), zoom);

    const platform::List markers = harness.markers();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_DOUBLE_EQ(markers.get(0)["lat"].toNumber(), d.townLat + 0.001);
    EXPECT_EQ(markers.get(0)["title"].toText(), "Municipio");
    EXPECT_EQ(markers.get(0)["snippet"].toText(), "Click per dettagli");
    EXPECT_EQ(markers.get(0)["tag"].toText(), "Piazza Roma 1");
    EXPECT_DOUBLE_EQ(markers.get(1)["lon"].toNumber(), d.townLon + 0.002);

    // A pin's tip stands on its position, so the heads are as far apart as the positions.
    const auto& map = *app->maps.front();
    const auto north = map.markerPoint(0), east = map.markerPoint(1);
    const auto northWorld = worldPixel(d.townLat + 0.001, d.townLon);
    const auto eastWorld = worldPixel(d.townLat, d.townLon + 0.002);
    EXPECT_NEAR(north.x, mapWidth / 2, 0.5);
    EXPECT_NEAR(east.x - north.x, eastWorld.first - northWorld.first, 0.5);
    EXPECT_NEAR(east.y - north.y, eastWorld.second - northWorld.second, 0.5);
    EXPECT_GT(east.x - north.x, 20) << "0.002 degrees east is some 23 dip at zoom 14";
    EXPECT_GT(east.y - north.y, 15) << "0.001 degrees north is some 17 dip at zoom 14";
    EXPECT_LT(map.markerPoint(2).x, 0) << "a marker outside the view cannot be tapped";
}

TEST_F(MapViewTest, TappingAnInfoWindowRaisesInfoWindowClickWithItsMarker) {
    const auto& map = *app->maps.front();
    EXPECT_LT(map.infoWindowPoint().x, 0) << "no info window before a tap";

    ASSERT_TRUE(harness.tapMarker(1)) << harness.lastError();
    ASSERT_EQ(app->clicked.size(), 1u);
    EXPECT_EQ(app->clicked[0], map.markers()[1]);
    EXPECT_EQ(app->clicked[0]->title, "Biblioteca");
    EXPECT_GE(map.infoWindowPoint().x, 0) << "the info window stays open";

    ASSERT_TRUE(harness.tapTag("map"));  // the empty middle of the map closes it
    EXPECT_LT(map.infoWindowPoint().x, 0);
    EXPECT_EQ(app->clicked.size(), 1u);

    ASSERT_TRUE(harness.tapMarker(0)) << harness.lastError();
    ASSERT_EQ(app->clicked.size(), 2u);
    EXPECT_EQ(app->clicked[1]->tag.toText(), "Piazza Roma 1");

    EXPECT_FALSE(harness.tapMarker(2)) << "outside the view";
}

TEST_F(MapViewTest, TheKeyReachesTheMapLayerOnceAndASecondMapWorksLikeTheFirst) {
    app->openMap();
    ASSERT_TRUE(harness.waitIdle());
    EXPECT_EQ(harness.title(), "Mappa 2");
    EXPECT_EQ(platform::MapView::apiKeyHandovers(), 1);

    ASSERT_TRUE(harness.tapMarker(0)) << harness.lastError();
    ASSERT_EQ(app->clicked.size(), 1u);
    EXPECT_EQ(app->clicked[0], app->maps[1]->markers()[0]);
}

TEST_F(MapViewTest, ATappedMarkersInfoWindowIsBroughtWholeIntoSightClearOfTheButtons) {
    const struct {
        const char* where;
        double x, y;  // where the marker's tip stands before the tap, in dip
        bool moves;
    } cases[] = {
        {"near the top edge", mapWidth / 2, 40, true},
        {"under the my-location button", mapWidth - 30, 120, true},
        {"under the compass", 30, 130, true},
        {"well inside", mapWidth / 2 + 40, 300, false},
    };
    auto& map = *app->maps.front();
    const auto& d = platform::deployment();
    for (const auto& c : cases) {
        map.moveCamera(d.townLat, d.townLon, zoom, false);
        const auto [lat, lon] = positionAt(c.x, c.y);
        map.addMarker(lat, lon, "Fontana", "Click per dettagli");
        const int index = static_cast<int>(map.markers().size()) - 1;
        EXPECT_TRUE(harness.tapMarker(index)) << c.where << ": " << harness.lastError();

        const Value camera = harness.dump()["camera"];
        const bool moved = camera["lat"].toNumber() != d.townLat || camera["lon"].toNumber() != d.townLon;
        EXPECT_EQ(moved, c.moves) << c.where;
        EXPECT_EQ(camera["zoom"].toNumber(), zoom) << c.where;
        const auto window = map.infoWindowBox();
        ASSERT_GT(window.width, 0) << c.where << ": the window stays open";
        EXPECT_GE(window.left, 0) << c.where;
        EXPECT_GE(window.top, 0) << c.where;
        EXPECT_LE(window.left + window.width, mapWidth) << c.where;
        EXPECT_LE(window.top + window.height, mapHeight) << c.where;
        ASSERT_EQ(map.buttonBoxes().size(), 2u);
        for (const auto& button : map.buttonBoxes()) EXPECT_FALSE(overlaps(window, button)) << c.where;
        EXPECT_GE(map.markerPoint(static_cast<std::size_t>(index)).x, 0) << c.where << ": the marker stays in sight";
    }
}

TEST_F(MapViewTest, ADoubleTapOnThePlainMapZoomsInOneLevelAboutThePointTapped) {
    auto& map = *app->maps.front();
    // The map stands under the 44 high bar. On a marker, a double tap only taps it.
    const auto head = map.markerPoint(1);
    windowinput::doubleClickAt(head.x, 44 + head.y, 10000);
    ASSERT_TRUE(harness.waitIdle());
    EXPECT_EQ(harness.dump()["camera"]["zoom"].toNumber(), zoom);
    EXPECT_GE(map.infoWindowPoint().x, 0) << "the marker's info window is open";

    // Two taps of the plain map a second apart are two taps.
    const double x = 100, y = 400;
    windowinput::clickAt(x, 44 + y, Qt::LeftButton, 20000);
    windowinput::clickAt(x, 44 + y, Qt::LeftButton, 21000);
    ASSERT_TRUE(harness.waitIdle());
    EXPECT_EQ(harness.dump()["camera"]["zoom"].toNumber(), zoom);

    // A double tap there: one level in, the place tapped still under the point.
    const auto [lat, lon] = positionAt(x, y);
    windowinput::doubleClickAt(x, 44 + y, 30000);
    ASSERT_TRUE(harness.waitIdle());
    EXPECT_DOUBLE_EQ(harness.dump()["camera"]["zoom"].toNumber(), zoom + 1);
    map.addMarker(lat, lon, "Qui", "");
    const auto placed = map.markerPoint(map.markers().size() - 1);
    // The head stands three quarters of the pin's 32 dip above its tip.
    EXPECT_NEAR(placed.x, x, 0.5);
    EXPECT_NEAR(placed.y + 24, y, 0.5);
}

TEST_F(MapViewTest, OnlyTwoQuickTapsWithNoDragBetweenThemZoomTheMap) {
    // Presses, moves and releases on the plain map, in the window (the map
    // stands under the 44 high bar), at event times after the case's start.
    struct Step {
        QEvent::Type type;
        double x, y;
        ulong at;
    };
    const auto press = QEvent::MouseButtonPress, move = QEvent::MouseMove, release = QEvent::MouseButtonRelease;
    const struct {
        const char* what;
        std::vector<Step> steps;
        double zoomed;
    } cases[] = {
        {"two quick taps", {{press, 100, 444, 0}, {release, 100, 444, 60}, {press, 100, 444, 200}, {release, 100, 444, 260}}, 1},
        {"a long press, then a quick tap",
         {{press, 100, 444, 0}, {release, 100, 444, 900}, {press, 100, 444, 1000}, {release, 100, 444, 1060}}, 0},
        {"a tap, a drag, a tap at one spot",
         {{press, 100, 444, 0}, {release, 100, 444, 60}, {press, 200, 300, 100}, {move, 200, 320, 116},
          {move, 200, 340, 132}, {release, 200, 340, 140}, {press, 100, 444, 200}, {release, 100, 444, 260}},
         0},
        {"a quick tap, then a long press", {{press, 100, 444, 0}, {release, 100, 444, 60}, {press, 100, 444, 200}, {release, 100, 444, 1000}}, 0},
    };
    auto& map = *app->maps.front();
    const auto& d = platform::deployment();
    ulong start = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        map.moveCamera(d.townLat, d.townLon, zoom, false);
        for (const Step& step : c.steps) windowinput::mouseAt(step.type, step.x, step.y, Qt::LeftButton, start + step.at);
        ASSERT_TRUE(harness.waitIdle());
        EXPECT_DOUBLE_EQ(harness.dump()["camera"]["zoom"].toNumber(), zoom + c.zoomed);
        start += 100000;
    }
}

TEST_F(MapViewTest, ATapActsWhereItWasPressedWhereverItDriftsWithinTheSlop) {
    const auto& map = *app->maps.front();
    // The pin's head stands 24 dip above its tip; the map stands under the 44 high bar.
    const auto head = map.markerPoint(1);
    const struct {
        const char* what;
        double y1, y2;
        bool opens;
    } cases[] = {
        {"pressed on the pin near its tip, let go 5 dip below it", head.y + 22, head.y + 27, true},
        {"pressed below the pin, let go on it", head.y + 27, head.y + 22, false},
    };
    ulong time = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(harness.tapTag("map"));  // the empty middle of the map closes any info window
        ASSERT_LT(map.infoWindowPoint().x, 0);
        windowinput::mouseAt(QEvent::MouseButtonPress, head.x, 44 + c.y1, Qt::LeftButton, time += 10000);
        windowinput::mouseAt(QEvent::MouseMove, head.x, 44 + c.y2, Qt::LeftButton, time + 16);
        windowinput::mouseAt(QEvent::MouseButtonRelease, head.x, 44 + c.y2, Qt::LeftButton, time + 32);
        ASSERT_TRUE(harness.waitIdle());
        EXPECT_EQ(map.infoWindowPoint().x >= 0, c.opens);
    }
}
