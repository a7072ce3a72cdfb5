#pragma once
// Private to the runtime: the pictures a map view draws over its tiles: pins,
// the info window, the compass and my-location buttons, the device's position.

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace platform::mapdrawing {

// A pin filling its box, its tip at the middle of the bottom.
void drawPin(QPainter& p, const QRectF& box);
// An info window in its box with an arrow down to `tip`: the title in
// `titleFont` and, when there is one, the snippet under it in `font`.
void drawInfoWindow(QPainter& p, const QRectF& box, QPointF tip, const QString& title, const QString& snippet,
                    const QFont& titleFont, const QFont& font);
// The compass button, north up.
void drawCompass(QPainter& p, const QRectF& box);
void drawMyLocationButton(QPainter& p, const QRectF& box);
// The device's position: a blue dot.
void drawDevicePosition(QPainter& p, QPointF at);

}  // namespace platform::mapdrawing
