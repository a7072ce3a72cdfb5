#pragma once
// Private to the runtime: the tile layer under a map view's markers.

#include <QPainter>
#include <QWidget>

#include "mapview.h"

namespace platform::maptiles {

// Draws the tiles of `map`'s view around `camera`, each scaled from its whole
// zoom level to the camera's; a square whose tile is not at hand shows what
// the memory holds of the zooms next to it, scaled, or stays plain. Then tells
// the tile store which tiles the view at `rest` lacks, nearest its centre
// first: while the camera moves, only the tiles where it comes to rest are
// asked for.
void drawTileLayer(QPainter& p, QWidget* map, const CameraPosition& camera, const CameraPosition& rest);

}  // namespace platform::maptiles
