#pragma once
// The tile store of map views (Qt side): decoded tiles in memory, the tile
// files in the temporary folder, and the downloads through HTTP jobs.

#include <QImage>
#include <QWidget>

#include <vector>

#include "maptiles.h"

namespace platform {
std::string mapsKeyForTiles();  // the maps key the map layer received (mapview_qt.cpp)
}

namespace platform::maptiles {

// The tile for a key when the memory or the disk cache holds it, else null.
const QImage* cachedTile(TileKey key);
// The tile for a key when the memory cache holds it, else null (a stand-in
// drawn for a tile of another zoom, so the disk is not read for it).
const QImage* tileInMemory(TileKey key);

// The tiles `requester` wants now and no cache holds, most wanted first;
// replaces what it wanted before. They are asked for, a few at a time, the
// first first; `requester` is repainted as each arrives. A tile no longer
// wanted is not asked for, and its request in flight is dropped when a wanted
// tile waits for its place. A tile whose request failed stays wanted but is
// asked for again only once its pause has passed, and while a server refuses
// to answer no tile is asked for (tile_pauses.h).
void wantTiles(QWidget* requester, std::vector<TileKey> tiles);
// The requester wants no tile any more (it is hidden or gone).
void forgetRequester(const QWidget* requester);

// Whether the deployment names a tile address (else maps draw no tiles).
bool tilesConfigured();

}  // namespace platform::maptiles
