#include "map_tile_layer_qt.h"

#include <cmath>
#include <vector>

#include "maptiles_qt.h"

namespace platform::maptiles {

namespace {

// A square whose tile is not at hand: the part of the nearest coarser tile
// in memory that covers it, and over that the finer tiles in memory.
void drawStandIn(QPainter& p, TileKey key, const QRectF& target) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int up = 1; up <= key.z; ++up) {
        const QImage* coarser = tileInMemory({key.z - up, key.x >> up, key.y >> up});
        if (!coarser) continue;
        const double part = static_cast<double>(tileSize) / (1 << up);
        const int mask = (1 << up) - 1;
        p.drawImage(target, *coarser, QRectF((key.x & mask) * part, (key.y & mask) * part, part, part));
        break;
    }
    const double half = target.width() / 2;
    for (int i = 0; i < 4 && key.z < maxTileZoom; ++i)
        if (const QImage* finer = tileInMemory({key.z + 1, key.x * 2 + i % 2, key.y * 2 + i / 2}))
            p.drawImage(QRectF(target.x() + i % 2 * half, target.y() + i / 2 * half, half, half), *finer);
    p.restore();
}

// The tiles of a view that no cache holds, nearest its centre first.
std::vector<TileKey> tilesLacking(const CameraPosition& view, double width, double height) {
    std::vector<TileKey> lacking;
    for (const TileKey& key : tilesNearestFirst(view.lat, view.lon, view.zoom, width, height))
        if (!cachedTile(key)) lacking.push_back(key);
    return lacking;
}

}  // namespace

void drawTileLayer(QPainter& p, QWidget* map, const CameraPosition& camera, const CameraPosition& rest) {
    const double width = map->width(), height = map->height();
    const int z = tileZoom(camera.zoom);
    const double scale = std::pow(2.0, camera.zoom - z);
    const WorldPixel centre = worldPixel(camera.lat, camera.lon, z);
    const double span = tileSize * std::pow(2.0, z);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    for (const TileKey& key : visibleTiles(camera.lat, camera.lon, camera.zoom, width, height)) {
        // The column nearest the centre, as x wraps around the world.
        double x = key.x * tileSize - centre.x;
        x -= std::round(x / span) * span;
        const QRectF target(x * scale + width / 2, (key.y * tileSize - centre.y) * scale + height / 2,
                            tileSize * scale, tileSize * scale);
        if (const QImage* image = cachedTile(key))
            p.drawImage(target, *image);
        else
            drawStandIn(p, key, target);
    }
    p.restore();
    wantTiles(map, tilesLacking(rest, width, height));
}

}  // namespace platform::maptiles
