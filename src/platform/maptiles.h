#pragma once
// Raster map tiles: 256-px squares in the usual z/x/y Web Mercator scheme.
// Which tiles cover a view, the address of a tile from the deployment's
// template, the size-bounded cache of tile files in the temporary folder, and
// the hold tests keep on the clock of the tiles' pauses.

#include <compare>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::maptiles {

constexpr int tileSize = 256;
constexpr int maxTileZoom = 19;

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    auto operator<=>(const TileKey&) const = default;
};

// The tile zoom that serves a camera zoom (the nearest whole level, 0 to maxTileZoom).
int tileZoom(double zoom);

// Where a position lies on the whole Web Mercator map of a zoom (whole or
// not), in pixels of that zoom from its top left; and back.
struct WorldPixel {
    double x = 0;
    double y = 0;
};
WorldPixel worldPixel(double lat, double lon, double zoom);
struct LatLon {
    double lat = 0;
    double lon = 0;
};
LatLon fromWorldPixel(WorldPixel p, double zoom);

// The tiles that a view of width x height dip around the camera shows, row by
// row from the top left; x wraps around the world, rows outside it are left out.
std::vector<TileKey> visibleTiles(double lat, double lon, double zoom, double width, double height);
// The same tiles, nearest the view's centre first.
std::vector<TileKey> tilesNearestFirst(double lat, double lon, double zoom, double width, double height);

// Tests hold the clock that the pauses of failed tiles are read against
// still, and move it on by hand: moved on, it lets the tile store ask at once
// for the wanted tiles whose pause has passed (maptiles_qt.cpp).
void holdPauseClock(bool held);
void passPauseTime(std::int64_t ms);

// The address of a tile: the template's {z}, {x}, {y} filled and {key}
// replaced by the percent-encoded maps key. Empty when the template is not an
// http or https address.
std::string tileUrl(const std::string& addressTemplate, TileKey key, const std::string& mapsKey);

// Tile files in a folder, at most maxBytes together: storing a tile past the
// bound removes the least recently used ones. The files of an earlier run are
// found again; unreadable ones count as absent.
class DiskCache {
public:
    DiskCache(std::string folder, std::uintmax_t maxBytes);
    std::optional<std::string> get(TileKey key);
    void put(TileKey key, const std::string& bytes);
    std::uintmax_t bytes() const { return total_; }
    const std::string& folder() const { return folder_; }

private:
    struct Entry {
        std::uintmax_t size;
        std::list<TileKey>::iterator use;
    };
    void scan();
    std::string path(TileKey key) const;
    void touch(Entry& entry);
    void evict();

    std::string folder_;
    std::uintmax_t maxBytes_;
    std::uintmax_t total_ = 0;
    bool scanned_ = false;
    std::map<TileKey, Entry> entries_;
    std::list<TileKey> uses_;  // least recently used first
};

}  // namespace platform::maptiles
