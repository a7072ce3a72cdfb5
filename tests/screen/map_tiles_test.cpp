// Map tiles under the map view: only the tiles of the visible area are
// requested, with the maps key as the tile address says; a second paint takes
// them from the cache; a tile that fails leaves its square plain, the others
// drawn, and is asked for again on the next paint.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/deployment.h"
#include "platform/mapview.h"
#include "platform/page.h"
#include "support/app_harness.h"

using platform::Call;
using platform::Value;
using testsupport::TestServer;

namespace {

constexpr double zoom = 14;
constexpr double mapWidth = 375;
constexpr double mapHeight = 600;
constexpr std::uint32_t tileColour = 0xFF3366CC;  // the fixture tile
constexpr std::uint32_t plainColour = 0xFFEDE9E0;  // the map's own background

using Tile = std::tuple<int, int, int>;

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
            map->moveCamera(d.townLat, d.townLon, zoom, false);
            navigation->showPage(page);
            return Value();
        });
    }
    platform::MapViewPtr map;
};

// Web Mercator world pixel of a position at the test zoom.
std::pair<double, double> worldPixel(double lat, double lon) {
    const double size = 256 * std::pow(2.0, zoom);
    const double phi = lat * std::numbers::pi / 180;
    return {(lon + 180) / 360 * size,
            size / 2 - size / (2 * std::numbers::pi) * std::log(std::tan(std::numbers::pi / 4 + phi / 2))};
}

std::string tilePng() {
    std::ifstream in(std::string(CIVORA_SOURCE_DIR) + "/tests/data/maps/tile_blue.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reads "/tiles/Z/X/Y.png".
Tile tileOf(const std::string& path) {
    Tile t;
    std::sscanf(path.c_str(), "/tiles/%d/%d/%d.png", &std::get<0>(t), &std::get<1>(t), &std::get<2>(t));
    return t;
}

class MapTiles : public ::testing::Test {
protected:
    void start() {
        const std::string png = tilePng();
        for (const Tile& t : expectedTiles()) {
            const std::string path = "/tiles/" + std::to_string(std::get<0>(t)) + "/" + std::to_string(std::get<1>(t)) +
                                     "/" + std::to_string(std::get<2>(t)) + ".png";
            server.on(path, [this, png, t](const TestServer::Request&) {
                return failCentre && t == centreTile() ? TestServer::Reply{404, "no tile", "text/plain", 0}
                                                       : TestServer::Reply{200, png, "image/png", 0};
            });
        }
        testsupport::AppOptions options;
        const std::string address = server.url("/tiles/{z}/{x}/{y}.png?key={key}&lang=it");
        options.adjustDeployment = [address](platform::Deployment& d) { d.mapTiles = address; };
        harness = std::make_unique<testsupport::AppHarness>(server, app, options);
    }

    // The tiles a 375 x 600 view around the town centre shows at zoom 14.
    std::set<Tile> expectedTiles() const {
        const auto [cx, cy] = worldPixel(centreLat, centreLon);
        std::set<Tile> tiles;
        for (int x = static_cast<int>(std::floor((cx - mapWidth / 2) / 256)); x * 256 < cx + mapWidth / 2; ++x)
            for (int y = static_cast<int>(std::floor((cy - mapHeight / 2) / 256)); y * 256 < cy + mapHeight / 2; ++y)
                tiles.insert({14, x, y});
        return tiles;
    }

    // Where the middle of a tile's square lies in the view.
    std::pair<double, double> middleOf(const Tile& t) const {
        const auto [cx, cy] = worldPixel(centreLat, centreLon);
        return {std::get<1>(t) * 256 + 128 - cx + mapWidth / 2, std::get<2>(t) * 256 + 128 - cy + mapHeight / 2};
    }
    // A point of the tile's square inside the view.
    std::pair<double, double> insideOf(const Tile& t) const {
        auto [x, y] = middleOf(t);
        return {std::clamp(x, 2.0, mapWidth - 3), std::clamp(y, 2.0, mapHeight - 3)};
    }

    std::multiset<Tile> tileRequests() const {
        std::multiset<Tile> out;
        for (const auto& r : server.requests())
            if (r.path.rfind("/tiles/", 0) == 0) out.insert(tileOf(r.path));
        return out;
    }

    // The tile under the centre of the view.
    Tile centreTile() const {
        const auto [cx, cy] = worldPixel(centreLat, centreLon);
        return {14, static_cast<int>(cx / 256), static_cast<int>(cy / 256)};
    }

    const double centreLat = 45.3714;  // the test deployment's town centre
    const double centreLon = 9.8127;
    std::atomic<bool> failCentre{false};  // read by the server's thread
    TestServer server;
    std::shared_ptr<TileApp> app = std::make_shared<TileApp>();
    std::unique_ptr<testsupport::AppHarness> harness;
};

TEST_F(MapTiles, OnlyTheVisibleTilesAreRequestedWithTheMapsKey) {
    start();
    ASSERT_TRUE(harness->waitIdle());
    const std::multiset<Tile> requested = tileRequests();
    const std::set<Tile> expected = expectedTiles();
    EXPECT_EQ(std::set<Tile>(requested.begin(), requested.end()), expected);
    EXPECT_EQ(requested.size(), expected.size()) << "each tile once";
    for (const auto& r : server.requests()) {
        if (r.path.rfind("/tiles/", 0) != 0) continue;
        EXPECT_NE(r.target.find(".png?key=TestMapsKey&lang=it"), std::string::npos) << r.target;
    }
    for (const Tile& t : expected) {
        const auto [x, y] = insideOf(t);
        EXPECT_EQ(app->map->pixelAt(x, y), tileColour) << "tile " << std::get<1>(t) << "/" << std::get<2>(t);
    }
}

TEST_F(MapTiles, TheSecondPaintTakesTheTilesFromTheCache) {
    start();
    ASSERT_TRUE(harness->waitIdle());
    ASSERT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
    server.clearRequests();
    EXPECT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
    ASSERT_TRUE(harness->waitIdle());
    EXPECT_TRUE(tileRequests().empty());
}

TEST_F(MapTiles, AFailingTileLeavesItsSquarePlainAndIsAskedForAgainOnTheNextPaint) {
    failCentre = true;
    start();
    const std::size_t toastsBefore = harness->toasts().size();
    ASSERT_TRUE(harness->waitIdle());
    EXPECT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), plainColour);
    for (const Tile& t : expectedTiles()) {
        if (t == centreTile()) continue;
        const auto [x, y] = insideOf(t);
        EXPECT_EQ(app->map->pixelAt(x, y), tileColour);
    }
    EXPECT_EQ(harness->dialogs().size(), 0u);
    EXPECT_EQ(harness->toasts().size(), toastsBefore);

    ASSERT_TRUE(harness->waitIdle());
    server.clearRequests();
    failCentre = false;  // the server has it now
    app->map->pixelAt(0, 0);
    ASSERT_TRUE(harness->waitIdle());
    EXPECT_EQ(tileRequests(), std::multiset<Tile>{centreTile()});
    EXPECT_EQ(app->map->pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
}

}  // namespace
