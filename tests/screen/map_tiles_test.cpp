// Map tiles under the map view: only the tiles of the visible area are
// requested, with the maps key as the tile address says; a second paint takes
// them from the cache; a tile that fails leaves its square plain, the others
// drawn, and is asked for again on the next paint. On a slow network, opening
// a map asks first for the tiles in sight where the camera comes to rest and
// for little else; requests for tiles that left sight give way to those in
// sight; panning and zooming by hand fill the view, and a zoomed view shows
// the tiles of the zoom before, enlarged, until its own arrive.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cityguide/modmaps.h"
#include "maps_fixtures.h"
#include "platform/deployment.h"
#include "platform/driver.h"
#include "platform/mapview.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "screen/window_input.h"
#include "support/app_harness.h"
#include "support/fixture_file.h"
#include "support/map_sight.h"

using platform::Call;
using platform::Value;
using testsupport::TestServer;

namespace {

constexpr int startZoom = 14;
constexpr double mapWidth = 375;
constexpr double mapHeight = 600;
constexpr std::uint32_t tileColour = 0xFF3366CC;    // tile_blue.png
constexpr std::uint32_t greenColour = 0xFF33AA55;   // tile_green.png
constexpr std::uint32_t plainColour = 0xFFEDE9E0;  // the map's own background
constexpr double centreLat = 45.3714;  // the test deployment's town centre
constexpr double centreLon = 9.8127;

using testsupport::Tile;

// A main module with one map on the town centre, no markers and no buttons.
class TileApp : public platform::Module {
public:
    TileApp() : Module("main") {
        sub("application_start", 1, [this](const Call& call) {
            auto navigation = call.arg(0).as<platform::NavigationController>();
            auto page = platform::Page::create(this, "page");
            platform::MapView::provideApiKey(platform::deployment().mapsKey);
            map = platform::MapView::create(this, "gmap");
            page->rootPanel()->addView(map, 0, 0, mapWidth, mapHeight);
            const auto& d = platform::deployment();
            map->moveCamera(d.townLat, d.townLon, startZoom, false);
            navigation->showPage(page);
            return Value();
        });
    }
    platform::MapViewPtr map;
};

using Sight = testsupport::MapSight;
// The map of TileApp, on the town centre.
const Sight townView{centreLat, centreLon, startZoom, mapWidth, mapHeight};

std::string tilePath(const Tile& t) {
    return "/tiles/" + std::to_string(std::get<0>(t)) + "/" + std::to_string(std::get<1>(t)) + "/" +
           std::to_string(std::get<2>(t)) + ".png";
}

// Reads "/tiles/Z/X/Y.png".
Tile tileOf(const std::string& path) {
    Tile t;
    std::sscanf(path.c_str(), "/tiles/%d/%d/%d.png", &std::get<0>(t), &std::get<1>(t), &std::get<2>(t));
    return t;
}

// The tiles the server was asked for, in the order the requests came.
std::vector<Tile> tileRequests(const TestServer& server) {
    std::vector<Tile> out;
    for (const auto& r : server.requests())
        if (r.path.rfind("/tiles/", 0) == 0) out.push_back(tileOf(r.path));
    return out;
}

// The tiles of a view whose square shows another colour than `colour`.
std::vector<Tile> tilesNotShowing(const platform::MapView& map, const Sight& sight, std::uint32_t colour) {
    std::vector<Tile> out;
    for (const Tile& t : sight.tiles()) {
        const auto [x, y] = sight.insideOf(t);
        if (map.pixelAt(x, y) != colour) out.push_back(t);
    }
    return out;
}

class MapTiles : public ::testing::Test {
protected:
    void start() {
        const std::string png = testsupport::fixtureFile("maps", "tile_blue.png");
        for (const Tile& t : townView.tiles())
            server.on(tilePath(t), [this, png, t](const TestServer::Request&) {
                return failCentre && t == townView.centreTile() ? TestServer::Reply{404, "no tile", "text/plain", 0}
                                                               : TestServer::Reply{200, png, "image/png", 0};
            });
        testsupport::AppOptions options;
        const std::string address = server.url("/tiles/{z}/{x}/{y}.png?key={key}&lang=it");
        options.adjustDeployment = [address](platform::Deployment& d) { d.mapTiles = address; };
        harness = std::make_unique<testsupport::AppHarness>(server, app, options);
    }

    std::multiset<Tile> requested() const {
        const std::vector<Tile> all = tileRequests(server);
        return {all.begin(), all.end()};
    }

    std::atomic<bool> failCentre{false};  // read by the server's thread
    TestServer server;
    std::shared_ptr<TileApp> app = std::make_shared<TileApp>();
    std::unique_ptr<testsupport::AppHarness> harness;
};

TEST_F(MapTiles, OnlyTheVisibleTilesAreRequestedWithTheMapsKey) {
    start();
    ASSERT_TRUE(harness->waitIdle());
    const std::multiset<Tile> asked = requested();
    const std::set<Tile> expected = townView.tiles();
    EXPECT_EQ(std::set<Tile>(asked.begin(), asked.end()), expected);
    EXPECT_EQ(asked.size(), expected.size()) << "each tile once";
    for (const auto& r : server.requests()) {
        if (r.path.rfind("/tiles/", 0) != 0) continue;
        EXPECT_NE(r.target.find(".png?key=TestMapsKey&lang=it"), std::string::npos) << r.target;
    }
    EXPECT_TRUE(tilesNotShowing(*app->map, townView, tileColour).empty());
}

TEST_F(MapTiles, TheSecondPaintTakesTheTilesFromTheCache) {
    start();
    ASSERT_TRUE(harness->waitIdle());
    ASSERT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
    server.clearRequests();
    EXPECT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
    ASSERT_TRUE(harness->waitIdle());
    EXPECT_TRUE(requested().empty());
}

TEST_F(MapTiles, AFailingTileLeavesItsSquarePlainAndIsAskedForAgainOnTheNextPaint) {
    failCentre = true;
    start();
    const std::size_t toastsBefore = harness->toasts().size();
    ASSERT_TRUE(harness->waitIdle());
    EXPECT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), plainColour);
    EXPECT_EQ(tilesNotShowing(*app->map, townView, tileColour), std::vector<Tile>{townView.centreTile()});
    EXPECT_EQ(harness->dialogs().size(), 0u);
    EXPECT_EQ(harness->toasts().size(), toastsBefore);

    ASSERT_TRUE(harness->waitIdle());
    server.clearRequests();
    failCentre = false;  // the server has it now
    app->map->pixelAt(0, 0);
    ASSERT_TRUE(harness->waitIdle());
    EXPECT_EQ(requested(), std::multiset<Tile>{townView.centreTile()});
    EXPECT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
}

constexpr int slowTileMs = 200;

// The whole application's map screen with every tile answered late (those of
// zoom 15 in green); while the gate is closed, the tiles of the zoom it holds
// wait behind it.
class SlowTiles : public mapstest::MapsScreen {
protected:
    ~SlowTiles() override { openGate(); }  // before the server stops, which waits for its answers

    // Opens the map without markers; with `settle`, only until the screen rests
    // while tiles may still be on their way.
    void open(bool settle = false) {
        server.on(mapstest::mapsFilePath, mapstest::json(mapstest::fixture("mappe.json", mapstest::origin(server))));
        server.on("/dati/vuoto.json", mapstest::json(mapstest::fixture("vuoto.json")));
        const std::string blue = testsupport::fixtureFile("maps", "tile_blue.png");
        const std::string green = testsupport::fixtureFile("maps", "tile_green.png");
        server.onPrefix("/tiles/", [this, blue, green](const TestServer::Request& r) {
            const int z = std::get<0>(tileOf(r.path));
            std::unique_lock lock(gateMutex);
            gateChanged.wait_for(lock, std::chrono::seconds(20), [&] { return z != gatedZoom; });
            return TestServer::Reply{200, z == 15 ? green : blue, "image/png", slowTileMs};
        });
        testsupport::AppOptions options;
        const std::string address = server.url("/tiles/{z}/{x}/{y}.png?key={key}");
        options.adjustDeployment = [address](platform::Deployment& d) { d.mapTiles = address; };
        start(options);
        ASSERT_TRUE(app->openMenu("Mappe")) << app->lastError();
        constexpr int withoutMarkers = 7;
        if (settle) {
            ASSERT_TRUE(platform::driver::tapRow(withoutMarkers)) << app->lastError();
            ASSERT_TRUE(app->waitSettled());
        } else {
            ASSERT_TRUE(app->tapRow(withoutMarkers)) << app->lastError();
        }
    }

    platform::MapView& map() const { return *civora::Modmaps::instance()->gmap; }

    // The view the map shows now, as the test lays it out.
    Sight sight() const {
        const platform::CameraPosition c = map().camera();
        EXPECT_EQ(c.zoom, std::round(c.zoom)) << "a whole zoom level";
        return Sight{c.lat, c.lon, static_cast<int>(c.zoom), map().width(), map().height()};
    }

    void closeGate(int zoom) {
        std::lock_guard lock(gateMutex);
        gatedZoom = zoom;
    }
    void openGate() {
        {
            std::lock_guard lock(gateMutex);
            gatedZoom = -1;
        }
        gateChanged.notify_all();
    }

    std::mutex gateMutex;
    std::condition_variable gateChanged;
    int gatedZoom = -1;
};

TEST_F(SlowTiles, OpeningAMapAsksFirstForTheTilesInSightWhereTheCameraRestsAndFillsTheView) {
    open();
    const platform::CameraPosition camera = map().camera();
    EXPECT_EQ(camera.lat, platform::deployment().townLat);
    EXPECT_EQ(camera.zoom, startZoom);
    const std::set<Tile> inSight = sight().tiles();
    ASSERT_GE(inSight.size(), 6u);

    const std::vector<Tile> asked = tileRequests(server);
    EXPECT_LE(asked.size(), 2 * inSight.size() + 8) << "the camera's way down from the whole world is not asked for";
    ASSERT_GE(asked.size(), inSight.size());
    EXPECT_EQ(std::set<Tile>(asked.begin(), asked.begin() + static_cast<long>(inSight.size())), inSight)
        << "the tiles in sight come first";
    EXPECT_TRUE(tilesNotShowing(map(), sight(), tileColour).empty());
}

TEST_F(SlowTiles, PanningAndZoomingByHandFillTheViewAndAZoomedViewShowsTheTilesBeforeEnlarged) {
    open();
    const Sight before = sight();

    server.clearRequests();
    ASSERT_TRUE(app->drag(300, 550, 80, 250)) << app->lastError();
    const Sight panned = sight();
    ASSERT_NE(panned.tiles(), before.tiles());
    const std::vector<Tile> asked = tileRequests(server);
    for (const Tile& t : asked) EXPECT_TRUE(panned.tiles().contains(t)) << "asked for a tile out of sight";
    for (const Tile& t : panned.tiles())
        EXPECT_TRUE(before.tiles().contains(t) || std::find(asked.begin(), asked.end(), t) != asked.end())
            << "a tile come into sight was not asked for";
    EXPECT_TRUE(tilesNotShowing(map(), panned, tileColour).empty());

    // The wheel zooms in by one level: the tiles of zoom 14, enlarged, stand in
    // for those of zoom 15 until they come.
    server.clearRequests();
    closeGate(15);
    windowinput::turnWheel(QPoint(187, 400), -2);
    ASSERT_TRUE(app->waitSettled());
    const Sight zoomed = sight();
    ASSERT_EQ(zoomed.zoom, 15);
    EXPECT_TRUE(tilesNotShowing(map(), zoomed, tileColour).empty());
    openGate();
    ASSERT_TRUE(app->waitIdle());
    EXPECT_TRUE(tilesNotShowing(map(), zoomed, greenColour).empty());
    const std::vector<Tile> zoomedAsked = tileRequests(server);
    EXPECT_EQ(std::set<Tile>(zoomedAsked.begin(), zoomedAsked.end()), zoomed.tiles());
}

}  // namespace

TEST_F(SlowTiles, RequestsForTilesThatLeftSightGiveTheirPlaceToTheTilesInSight) {
    closeGate(14);
    open(true);
    const Sight first = sight();
    const std::vector<Tile> held = tileRequests(server);  // their answers wait at the gate
    ASSERT_FALSE(held.empty());

    // A drag far away: the tiles held leave sight, and the requests for them
    // make way for the tiles now in sight, though no answer has come.
    ASSERT_TRUE(platform::driver::drag(340, 620, 20, 80));
    ASSERT_TRUE(app->waitSettled());
    const Sight moved = sight();
    auto askedForNewTile = [&] {
        for (const Tile& t : tileRequests(server))
            if (!first.tiles().contains(t)) return true;
        return false;
    };
    EXPECT_TRUE(platform::Runtime::runUntil(askedForNewTile, 10000));

    openGate();
    ASSERT_TRUE(app->waitIdle());
    EXPECT_TRUE(tilesNotShowing(map(), moved, tileColour).empty());
    const std::vector<Tile> asked = tileRequests(server);
    for (const Tile& t : asked)
        EXPECT_TRUE(moved.tiles().contains(t) || std::find(held.begin(), held.end(), t) != held.end())
            << "asked for a tile that had left sight";
}
