// Map tiles: the tile addresses from the deployment's template, the tiles a
// view covers, and the bounded cache of tile files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/maptiles.h"
#include "support/temp_dir.h"

namespace maptiles = platform::maptiles;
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
