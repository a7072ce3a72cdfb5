// Map tiles: the tile addresses from the deployment's template, the tiles a
// view covers and in what order they are asked for, which requests go out and
// which are dropped or wait out a pause, and the bounded cache of tile files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <set>
#include <string>

#include "platform/maptiles.h"
#include "platform/tile_requests.h"
#include "support/temp_dir.h"

namespace maptiles = platform::maptiles;

namespace platform::maptiles {
void PrintTo(const TileKey& key, std::ostream* out) { *out << key.z << "/" << key.x << "/" << key.y; }
}  // namespace platform::maptiles

using maptiles::TileKey;

TEST(MapTiles, AddressesFillTheTemplateAndEncodeTheKey) {
    const struct {
        std::string addressTemplate;
        std::string url;
    } cases[] = {
        {"http://h/tiles/{z}/{x}/{y}.png?key={key}", "http://h/tiles/14/8638/5862.png?key=K%20%26%3D1"},
        {"https://h/{z}/{x}/{y}", "https://h/14/8638/5862"},  // a template without the key
        {"http://h/{x}-{x}.png", "http://h/8638-8638.png"},
        {"ftp://h/{z}/{x}/{y}.png", ""},
        {"file:///tmp/{z}.png", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maptiles::tileUrl(c.addressTemplate, {14, 8638, 5862}, "K &=1"), c.url) << c.addressTemplate;
}

TEST(MapTiles, AViewCoversTheTilesAroundItsCentreAtTheNearestZoom) {
    // On the equator at lon 0, zoom 2: the centre is the corner of four tiles.
    EXPECT_EQ(maptiles::visibleTiles(0, 0, 2, 100, 100),
              (std::vector<TileKey>{{2, 1, 1}, {2, 2, 1}, {2, 1, 2}, {2, 2, 2}}));
    // Zoom 2.4 uses the tiles of zoom 2, enlarged: still four.
    EXPECT_EQ(maptiles::visibleTiles(0, 0, 2.4, 100, 100).size(), 4u);
    EXPECT_EQ(maptiles::visibleTiles(0, 0, 2.6, 100, 100).front().z, 3);
    // Across the date line x wraps; rows beyond the poles are left out.
    EXPECT_EQ(maptiles::visibleTiles(0, 180, 1, 100, 100),
              (std::vector<TileKey>{{1, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1}}));
    EXPECT_EQ(maptiles::visibleTiles(85, 0, 0, 100, 1000), (std::vector<TileKey>{{0, 0, 0}}));
}

TEST(MapTiles, TheTilesNearestTheCentreComeFirst) {
    // The middle of tile 4/2 at zoom 3, in a view of a little less than three tiles each way.
    const double lat = std::atan(std::sinh(std::numbers::pi * (1 - 2 * 2.5 / 8))) * 180 / std::numbers::pi;
    const std::vector<TileKey> nearest = maptiles::tilesNearestFirst(lat, 22.5, 3, 700, 700);
    const std::vector<TileKey> visible = maptiles::visibleTiles(lat, 22.5, 3, 700, 700);
    ASSERT_EQ(nearest.size(), 9u);
    EXPECT_EQ(std::set<TileKey>(nearest.begin(), nearest.end()), std::set<TileKey>(visible.begin(), visible.end()));
    EXPECT_EQ(nearest[0], (TileKey{3, 4, 2}));
    EXPECT_EQ(std::set<TileKey>(nearest.begin() + 1, nearest.begin() + 5),
              (std::set<TileKey>{{3, 4, 1}, {3, 3, 2}, {3, 5, 2}, {3, 4, 3}}));
    EXPECT_EQ(std::set<TileKey>(nearest.begin() + 5, nearest.end()),
              (std::set<TileKey>{{3, 3, 1}, {3, 5, 1}, {3, 3, 3}, {3, 5, 3}}));
}

namespace {

TileKey t(int x) { return {14, x, 0}; }
std::vector<TileKey> tiles(std::initializer_list<int> xs) {
    std::vector<TileKey> out;
    for (int x : xs) out.push_back(t(x));
    return out;
}

}  // namespace

TEST(MapTiles, TheMostWantedTilesGoOutAFewAtATimeAndTheMapsTakeTurns) {
    maptiles::TileRequests requests(3);
    const int a = 0, b = 0;  // two maps
    requests.want(&a, tiles({1, 2, 3, 4, 5}));
    requests.want(&b, tiles({9, 2, 8}));
    auto step = requests.next();
    EXPECT_EQ(step.start, tiles({1, 9, 2})) << "each map's first, then each map's second";
    EXPECT_TRUE(step.drop.empty());
    EXPECT_TRUE(requests.next().start.empty()) << "three in flight";
    EXPECT_EQ(requests.wanting(t(2)), (std::vector<const void*>{&a, &b}));

    requests.ended(t(9));
    EXPECT_EQ(requests.next().start, tiles({8}));
    requests.forget(&b);
    requests.ended(t(1));
    step = requests.next();
    EXPECT_EQ(step.drop, tiles({8})) << "what a forgotten map wanted gives way";
    EXPECT_EQ(step.start, tiles({3, 4}));
}

TEST(MapTiles, RequestsForTilesNoLongerWantedGiveWayOnlyToWantedTilesWaiting) {
    maptiles::TileRequests requests(3);
    const int map = 0;
    requests.want(&map, tiles({1, 2, 3, 4, 5}));
    EXPECT_EQ(requests.next().start, tiles({1, 2, 3}));

    // The view moved: 4 and 5 left sight before going out, 1 and 3 while in flight.
    requests.want(&map, tiles({2, 6}));
    auto step = requests.next();
    EXPECT_EQ(step.drop, tiles({1})) << "one place is enough for the one tile waiting";
    EXPECT_EQ(step.start, tiles({6}));
    EXPECT_EQ(requests.inFlight(), (std::set<TileKey>{t(2), t(3), t(6)}));

    // Nothing waits: the request no map wants goes on.
    requests.want(&map, {});
    EXPECT_TRUE(requests.next().drop.empty());
    EXPECT_EQ(requests.inFlight().size(), 3u);
}

TEST(MapTiles, AnEndedRequestIsNotRepeatedUntilItsTileIsWantedAgain) {
    maptiles::TileRequests requests(3);
    const int map = 0;
    requests.want(&map, tiles({1, 2}));
    EXPECT_EQ(requests.next().start, tiles({1, 2}));
    requests.ended(t(1));  // answered, say
    EXPECT_TRUE(requests.next().start.empty());
    EXPECT_TRUE(requests.wanting(t(1)).empty());
    requests.want(&map, tiles({1, 2}));
    EXPECT_EQ(requests.next().start, tiles({1}));
}

TEST(MapTiles, AFailedTileStaysWantedButTakesNoPlaceWhileItsPauseRuns) {
    maptiles::TileRequests requests(3);
    const int map = 0;
    requests.want(&map, tiles({1, 2, 3, 4, 5}));
    EXPECT_EQ(requests.next().start, tiles({1, 2, 3}));
    requests.failed(t(1));
    std::set<TileKey> paused{t(1)};
    const auto pausedNow = [&](const TileKey& key) { return paused.contains(key); };
    EXPECT_EQ(requests.next(pausedNow).start, tiles({4})) << "the tiles not yet asked for go ahead";
    EXPECT_EQ(requests.wanting(t(1)), std::vector<const void*>{&map});

    // Only the paused tile is wanted: the requests in flight no map wants go on.
    requests.want(&map, tiles({1}));
    EXPECT_EQ(requests.next(pausedNow).drop, std::vector<TileKey>{});
    EXPECT_EQ(requests.inFlight(), (std::set<TileKey>{t(2), t(3), t(4)}));

    // Its pause over, it is asked for again.
    paused.clear();
    const auto step = requests.next(pausedNow);
    EXPECT_EQ(step.drop, tiles({2}));
    EXPECT_EQ(step.start, tiles({1}));
}

TEST(MapTiles, TheDiskCacheKeepsItsBoundAndDropsTheLeastRecentlyUsed) {
    testsupport::TempDir root;
    const std::string folder = root.file("tiles");
    {
        maptiles::DiskCache cache(folder, 30);
        cache.put({1, 0, 0}, std::string(10, 'a'));
        cache.put({1, 1, 0}, std::string(10, 'b'));
        cache.put({1, 0, 1}, std::string(10, 'c'));
        ASSERT_EQ(cache.get({1, 0, 0}), std::string(10, 'a'));  // now the most recently used
        cache.put({1, 1, 1}, std::string(10, 'd'));
        EXPECT_EQ(cache.bytes(), 30u);
        EXPECT_FALSE(cache.get({1, 1, 0})) << "the least recently used goes first";
        EXPECT_EQ(cache.get({1, 0, 1}), std::string(10, 'c'));
        cache.put({2, 0, 0}, std::string(31, 'x'));  // bigger than the whole cache
        EXPECT_FALSE(cache.get({2, 0, 0}));
        EXPECT_EQ(cache.bytes(), 30u);
    }
    // Another run finds the files again, and only those.
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/notes.txt") << "not a tile"; }
    maptiles::DiskCache again(folder, 30);
    EXPECT_EQ(again.get({1, 1, 1}), std::string(10, 'd'));
    EXPECT_EQ(again.get({1, 0, 0}), std::string(10, 'a'));
    EXPECT_EQ(again.bytes(), 30u);
    again.put({3, 3, 3}, std::string(20, 'e'));
    EXPECT_LE(again.bytes(), 30u);
    std::uintmax_t onDisk = 0;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        if (f.path().extension() == ".tile") onDisk += f.file_size();
    EXPECT_EQ(onDisk, again.bytes());
}
