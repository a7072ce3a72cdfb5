/*
 * Serves PNG map tiles of the demo town behind a maps key. The route checks the key and the tile's
 * bounds, then asks one TileCache shared by all workers. The cache reads the town map on the first
 * request and keeps each drawn tile's bytes under its z, x, y key. One mutex guards the whole
 * lookup and drawing, so tiles are drawn one at a time.
 */
#include "map_tiles.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "tile_renderer.h"

namespace devserver {

namespace {

constexpr int kMaxZoom = 19;
constexpr std::size_t kKeptTiles = 2048;

// The town read once, and the tiles drawn so far (shared by the server's workers).
class TileCache {
public:
    explicit TileCache(const ServerContext& context) : context_(context) {}

    std::string png(int z, int x, int y) {
        std::lock_guard lock(mutex_);
        // Loaded under the lock, so only the first request pays for reading the map and no two
        // workers read it at once.
        if (!town_) town_ = std::make_unique<TownMap>(TownMap::fromJson(context_.readJson("map/orvenzo.json")));
        const auto key = std::make_tuple(z, x, y);
        if (auto it = tiles_.find(key); it != tiles_.end()) return it->second;
        std::string png = encodePng(renderTile(*town_, z, x, y), 256, 256);
        // Once kKeptTiles is reached the whole cache is dropped, not just the oldest tile, and the
        // next distinct tiles fill it again.
        if (tiles_.size() >= kKeptTiles) tiles_.clear();
        tiles_.emplace(key, png);
        return png;
    }

private:
    const ServerContext& context_;
    std::mutex mutex_;
    std::unique_ptr<TownMap> town_;
    std::map<std::tuple<int, int, int>, std::string> tiles_;
};

}  // namespace

void addMapTileRoutes(httplib::Server& server, const ServerContext& context) {
    auto cache = std::make_shared<TileCache>(context);
    server.Get(R"(/tiles/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png)",
               [&context, cache](const httplib::Request& req, httplib::Response& res) {
                   if (req.get_param_value("key") != context.mapsKey) {
                       res.status = 403;
                       res.set_content("403: invalid maps key\n", "text/plain; charset=utf-8");
                       return;
                   }
                   const int z = std::stoi(req.matches[1].str());
                   const long x = std::stol(req.matches[2].str()), y = std::stol(req.matches[3].str());
                   // Zoom z has 2^z tiles per axis, so at z = 3 x and y run from 0 to 7 and x = 8
                   // gets 404; the zoom limit keeps the shift small and every accepted x and y
                   // within int for the cast below.
                   if (z > kMaxZoom || x >= (1L << z) || y >= (1L << z)) {
                       res.status = 404;
                       return;
                   }
                   res.set_content(cache->png(z, static_cast<int>(x), static_cast<int>(y)), "image/png");
               });
}

}  // namespace devserver
