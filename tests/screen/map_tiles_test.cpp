// Map tiles under the map view: only the tiles of the visible area are
// requested, with the maps key as the tile address says; a second paint takes
// them from the cache; a tile that fails leaves its square plain, the others
// drawn, and is asked for again only after a pause that doubles with each
// failure, however often the moving map is painted meanwhile, while the tiles
// that answer fill the view as fast as without it; a server that refuses is
// asked for nothing until its Retry-After has passed, whatever answers come in
// meanwhile. On a slow network, opening a map asks first for the tiles in
// sight where the camera comes to rest and for little else; requests for
// tiles that left sight give way to those in sight; panning and zooming by
// hand fill the view, and a zoomed view shows the tiles of the zoom before,
// enlarged, until its own arrive.

#include <gtest/gtest.h>

#include <QLineF>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cityguide/modmaps.h"
#include "maps_fixtures.h"
#include "platform/deployment.h"
#include "platform/driver.h"
#include "platform/maptiles.h"
#include "platform/mapview.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "platform/tile_pauses.h"
#include "screen/stepped_animations.h"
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

// While a test lives, the clock of the tiles' pauses stands still but for pass().
class HeldPauseClock {
public:
    HeldPauseClock() { platform::maptiles::holdPauseClock(true); }
    ~HeldPauseClock() { platform::maptiles::holdPauseClock(false); }
    HeldPauseClock(const HeldPauseClock&) = delete;
    HeldPauseClock& operator=(const HeldPauseClock&) = delete;
    void pass(std::int64_t ms) { platform::maptiles::passPauseTime(ms); }
};

// TileApp against a test server of its own, which answers each tile of the
// town's view as the test says (the blue tile unless it says otherwise).
class TownMap {
public:
    using Answer = std::function<TestServer::Reply(const Tile&)>;

    explicit TownMap(Answer answer = {}) : answer_(std::move(answer)) {
        const std::string png = testsupport::fixtureFile("maps", "tile_blue.png");
        for (const Tile& t : townView.tiles())
            server.on(tilePath(t), [this, png, t](const TestServer::Request&) {
                std::lock_guard lock(mutex_);
                return answer_ ? answer_(t) : TestServer::Reply{200, png, "image/png", 0};
            });
        testsupport::AppOptions options;
        const std::string address = server.url("/tiles/{z}/{x}/{y}.png?key={key}&lang=it");
        options.adjustDeployment = [address](platform::Deployment& d) { d.mapTiles = address; };
        harness = std::make_unique<testsupport::AppHarness>(server, app, options);
    }

    // From now on the server answers as `answer` says (every tile blue when empty).
    void answer(Answer answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

    std::multiset<Tile> requested() const {
        const std::vector<Tile> all = tileRequests(server);
        return {all.begin(), all.end()};
    }
    std::size_t requestsFor(const Tile& t) const { return requested().count(t); }
    platform::MapView& map() const { return *app->map; }

    TestServer server;
    std::shared_ptr<TileApp> app = std::make_shared<TileApp>();
    std::unique_ptr<testsupport::AppHarness> harness;

private:
    std::mutex mutex_;  // the answer is read by the server's thread
    Answer answer_;
};

// The blue tile, but 404 for the `failing` tiles; each answer after `delayMs`.
TownMap::Answer failing(std::set<Tile> tiles, int delayMs = 0) {
    const std::string png = testsupport::fixtureFile("maps", "tile_blue.png");
    return [png, tiles, delayMs](const Tile& t) {
        return tiles.contains(t) ? TestServer::Reply{404, "no tile", "text/plain", delayMs}
                                 : TestServer::Reply{200, png, "image/png", delayMs};
    };
}

// A drag across the window as a finger makes it, the window painting a frame after every step of 8 dip.
void dragFrameByFrame(QPointF from, QPointF to) {
    QWindow* window = windowinput::shownWindow();
    ASSERT_TRUE(window);
    windowinput::mouseAt(QEvent::MouseButtonPress, from.x(), from.y());
    const int steps = static_cast<int>(std::ceil(QLineF(from, to).length() / 8));
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * i / steps;
        const std::int64_t frames = platform::driver::framesPainted();
        windowinput::mouseAt(QEvent::MouseMove, at.x(), at.y());
        ASSERT_TRUE(platform::Runtime::runUntil([&] { return platform::driver::framesPainted() > frames; }, 5000));
    }
    windowinput::mouseAt(QEvent::MouseButtonRelease, to.x(), to.y());
}

class MapTiles : public ::testing::Test {
protected:
    HeldPauseClock pauses;
};

TEST_F(MapTiles, OnlyTheVisibleTilesAreRequestedWithTheMapsKey) {
    TownMap town;
    ASSERT_TRUE(town.harness->waitIdle());
    const std::multiset<Tile> asked = town.requested();
    const std::set<Tile> expected = townView.tiles();
    EXPECT_EQ(std::set<Tile>(asked.begin(), asked.end()), expected);
    EXPECT_EQ(asked.size(), expected.size()) << "each tile once";
    for (const auto& r : town.server.requests()) {
        if (r.path.rfind("/tiles/", 0) != 0) continue;
        EXPECT_NE(r.target.find(".png?key=TestMapsKey&lang=it"), std::string::npos) << r.target;
    }
    EXPECT_TRUE(tilesNotShowing(town.map(), townView, tileColour).empty());
}

TEST_F(MapTiles, TheSecondPaintTakesTheTilesFromTheCache) {
    TownMap town;
    ASSERT_TRUE(town.harness->waitIdle());
    ASSERT_EQ(town.map().pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
    town.server.clearRequests();
    EXPECT_EQ(town.map().pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
    ASSERT_TRUE(town.harness->waitIdle());
    EXPECT_TRUE(town.requested().empty());
}

TEST_F(MapTiles, AFailingTileLeavesItsSquarePlainAndIsDrawnWhenItAnswersAfterItsPause) {
    const Tile centre = townView.centreTile();
    TownMap town(failing({centre}));
    const std::size_t toastsBefore = town.harness->toasts().size();
    ASSERT_TRUE(town.harness->waitIdle());
    EXPECT_EQ(town.map().pixelAt(mapWidth / 2, mapHeight / 2), plainColour);
    EXPECT_EQ(tilesNotShowing(town.map(), townView, tileColour), std::vector<Tile>{centre});
    EXPECT_EQ(town.harness->dialogs().size(), 0u);
    EXPECT_EQ(town.harness->toasts().size(), toastsBefore);

    // The server has it now; the map, at rest, asks for it once its pause has passed.
    town.answer({});
    pauses.pass(platform::maptiles::firstPauseMs);
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return town.requestsFor(centre) == 2; }, 10000));
    ASSERT_TRUE(town.harness->waitIdle());
    EXPECT_EQ(town.map().pixelAt(mapWidth / 2, mapHeight / 2), tileColour);
    EXPECT_EQ(town.requestsFor(centre), 2u);
}

TEST_F(MapTiles, AFailingTileIsAskedForOnceWhileTheMapMovesAndAgainOnlyAfterItsPause) {
    const Tile centre = townView.centreTile();
    TownMap town(failing({centre}));
    ASSERT_TRUE(town.harness->waitIdle());
    ASSERT_EQ(town.requestsFor(centre), 1u);

    // An animated camera move a little east, painted at every frame of its
    // 400 ms, and a drag back west: the tile stays in sight.
    int paintedFrames = 0;
    {
        stepped::SteppedAnimations frames;
        town.map().moveCamera(centreLat, centreLon + 0.005, startZoom, true);
        for (int ms = 0; ms < 480; ms += 16) {
            const double lon = town.map().camera().lon;
            const std::int64_t painted = platform::driver::framesPainted();
            frames.advance(16);
            if (town.map().camera().lon == lon) continue;
            ASSERT_TRUE(platform::Runtime::runUntil([&] { return platform::driver::framesPainted() > painted; }, 5000));
            ++paintedFrames;
        }
    }
    EXPECT_GE(paintedFrames, 20);
    ASSERT_TRUE(town.harness->waitIdle());
    EXPECT_GT(town.map().camera().lon, centreLon + 0.0049) << "the camera did not come to rest";
    EXPECT_EQ(town.requestsFor(centre), 1u) << "asked for again while the camera moved";
    dragFrameByFrame({150, 300}, {230, 300});
    ASSERT_TRUE(town.harness->waitIdle());
    EXPECT_EQ(town.requestsFor(centre), 1u) << "asked for again during the drag";

    // Each further failure doubles the pause.
    const struct {
        std::int64_t pauseMs;
        std::size_t asked;  // by the end of it
    } pausesInARow[] = {{platform::maptiles::firstPauseMs, 2}, {2 * platform::maptiles::firstPauseMs, 3}};
    for (const auto& p : pausesInARow) {
        pauses.pass(p.pauseMs - 1);
        ASSERT_TRUE(town.harness->waitIdle());
        town.map().pixelAt(0, 0);
        ASSERT_TRUE(town.harness->waitIdle());
        EXPECT_EQ(town.requestsFor(centre), p.asked - 1) << "asked for before its pause of " << p.pauseMs << " ms";
        pauses.pass(1);
        EXPECT_TRUE(platform::Runtime::runUntil([&] { return town.requestsFor(centre) == p.asked; }, 10000))
            << "not asked for after its pause of " << p.pauseMs << " ms";
        ASSERT_TRUE(town.harness->waitIdle());
    }
    EXPECT_EQ(town.requestsFor(centre), 3u);
}

TEST_F(MapTiles, TheTilesThatAnswerFillTheViewAsFastWithThreeFailingTilesAsWithNone) {
    const auto [z, x, y] = townView.centreTile();
    const std::set<Tile> centreColumn{{z, x, y - 1}, {z, x, y}, {z, x, y + 1}};
    for (const std::set<Tile>& failingTiles : {std::set<Tile>{}, centreColumn}) {
        SCOPED_TRACE(testing::Message() << failingTiles.size() << " failing");
        TownMap town(failing(failingTiles, 100));
        ASSERT_TRUE(town.harness->waitIdle());
        // Nine tiles in sight, six at a time: each is asked for once, so the
        // last of them goes out as soon as without failures.
        const std::set<Tile> inSight = townView.tiles();
        ASSERT_EQ(inSight.size(), 9u);
        EXPECT_EQ(town.requested(), std::multiset<Tile>(inSight.begin(), inSight.end()));
        const std::vector<Tile> notShown = tilesNotShowing(town.map(), townView, tileColour);
        EXPECT_EQ(std::set<Tile>(notShown.begin(), notShown.end()), failingTiles);
    }
}

TEST_F(MapTiles, AServerThatRefusesIsAskedForNoTileUntilItsRetryAfterHasPassed) {
    const struct {
        const char* what;
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::int64_t waitMs;
    } cases[] = {
        {"429, Retry-After: 2", 429, {{"Retry-After", "2"}}, 2000},
        {"503, Retry-After a date",
         503,
         {{"Date", "Wed, 15 May 2024 08:00:00 GMT"}, {"Retry-After", "Wed, 15 May 2024 08:00:03 GMT"}},
         3000},
        {"503 without Retry-After", 503, {}, platform::maptiles::firstPauseMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer::Reply refusal{c.status, "busy", "text/plain", 0};
        refusal.headers = c.headers;
        TownMap town([refusal](const Tile&) { return refusal; });
        ASSERT_TRUE(town.harness->waitIdle());
        const std::size_t refused = town.requested().size();
        ASSERT_GT(refused, 0u);

        // Painted anew, the map still asks for nothing while the server refuses.
        pauses.pass(c.waitMs - 1);
        town.map().pixelAt(0, 0);
        ASSERT_TRUE(town.harness->waitIdle());
        EXPECT_EQ(town.requested().size(), refused) << "asked before the server's time";

        town.answer({});
        town.server.clearRequests();
        pauses.pass(1);
        EXPECT_TRUE(platform::Runtime::runUntil(
            [&] { return tilesNotShowing(town.map(), townView, tileColour).empty(); }, 10000));
        ASSERT_TRUE(town.harness->waitIdle());
        const std::set<Tile> inSight = townView.tiles();
        EXPECT_EQ(town.requested(), std::multiset<Tile>(inSight.begin(), inSight.end()))
            << "the tiles in sight, each once, after the server's time";
    }
}

TEST_F(MapTiles, ARefusalHoldsForItsWholeTimeWhileTheTilesAskedBeforeItAreAnswered) {
    // The first tile asked for is refused at once; the others asked with it answer 300 ms later.
    const std::string png = testsupport::fixtureFile("maps", "tile_blue.png");
    TestServer::Reply refusal{429, "busy", "text/plain", 0};
    refusal.headers = {{"Retry-After", "60"}};
    TownMap town([png, refusal, first = std::make_shared<bool>(true)](const Tile&) {
        return std::exchange(*first, false) ? refusal : TestServer::Reply{200, png, "image/png", 300};
    });
    ASSERT_TRUE(town.harness->waitIdle());
    const std::multiset<Tile> before = town.requested();
    const std::set<Tile> inSight = townView.tiles();
    EXPECT_EQ(std::set<Tile>(before.begin(), before.end()).size(), before.size()) << "a tile asked for twice";
    EXPECT_LT(before.size(), inSight.size()) << "tiles asked for after the refusal";

    pauses.pass(59999);
    town.map().pixelAt(0, 0);
    ASSERT_TRUE(town.harness->waitIdle());
    EXPECT_EQ(town.requested(), before) << "asked before the server's 60 s had passed";

    pauses.pass(1);
    EXPECT_TRUE(platform::Runtime::runUntil(
        [&] { return tilesNotShowing(town.map(), townView, tileColour).empty(); }, 10000));
    ASSERT_TRUE(town.harness->waitIdle());
    const std::multiset<Tile> asked = town.requested();
    EXPECT_EQ(std::set<Tile>(asked.begin(), asked.end()), inSight);
    EXPECT_EQ(asked.size(), inSight.size() + 1) << "the refused tile once more, the others once";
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
