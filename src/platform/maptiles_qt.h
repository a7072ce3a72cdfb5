#pragma once
// The tile store of map views (Qt side): decoded tiles in memory, the tile
// files in the temporary folder, and the downloads through HTTP jobs.

#include <QImage>
#include <QWidget>

#include "maptiles.h"

namespace platform {
std::string mapsKeyForTiles();  // the maps key the map layer received (mapview_qt.cpp)
}

namespace platform::maptiles {

// The tile for a key when it is at hand (memory or disk), else null; a tile
// not at hand is requested once at a time and `requester` is repainted when
// it arrives. A failed request is forgotten, so the next paint asks again.
const QImage* tileFor(TileKey key, QWidget* requester);

// Whether the deployment names a tile address (else maps draw no tiles).
bool tilesConfigured();

}  // namespace platform::maptiles
