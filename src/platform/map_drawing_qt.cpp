/*
 * Paints the map view's overlays straight onto the given QPainter, in the box or at the point the
 * caller passes. Each function sets its own pen, brush and font and leaves them set on the painter
 * afterwards. The two buttons share drawButtonFace for their round white face, and the info window
 * merges its box and arrow into one outline.
 */
#include "map_drawing_qt.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace platform::mapdrawing {

namespace {

// A round white button's face.
void drawButtonFace(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(r);
}

}  // namespace

void drawPin(QPainter& p, const QRectF& r) {
    QPainterPath path;
    // The head is a circle as wide as the box at its top: for a 20-wide box, radius 10 and the
    // head's centre 10 below the top.
    const double radius = r.width() / 2;
    const QPointF head(r.center().x(), r.top() + radius);
    path.moveTo(r.center().x(), r.bottom());
    path.lineTo(r.left() + 2, head.y() + 4);
    // Qt angles run counter-clockwise from three o'clock, so starting at 200 degrees, just below
    // the left side, the -220 sweep goes over the top to -20 degrees on the right. Closing the
    // path returns to the tip.
    path.arcTo(QRectF(r.left(), r.top(), r.width(), r.width()), 200, -220);
    path.closeSubpath();
    p.setPen(QPen(QColor(0xA5, 0x1C, 0x1C), 1));
    p.setBrush(QColor(0xEA, 0x43, 0x35));
    p.drawPath(path);
    p.setBrush(QColor(0x8B, 0x15, 0x15));
    p.drawEllipse(head, radius / 3, radius / 3);
}

void drawInfoWindow(QPainter& p, const QRectF& box, QPointF tip, const QString& title, const QString& snippet,
                    const QFont& titleFont, const QFont& font) {
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    QPainterPath arrow;
    // Kept 12 inside the box so the arrow's 16-wide base clears the rounded corners: a box from 0
    // to 200 with the tip at 250 gives 188.
    const double ax = std::clamp(tip.x(), box.left() + 12, box.right() - 12);
    // One pixel up into the box, so the two shapes overlap and unite into a single outline.
    arrow.moveTo(ax - 8, box.bottom() - 1);
    arrow.lineTo(tip);
    arrow.lineTo(ax + 8, box.bottom() - 1);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 1));
    p.setBrush(Qt::white);
    p.drawPath(path.united(arrow));
    const QFontMetricsF bold(titleFont);
    p.setPen(Qt::black);
    p.setFont(titleFont);
    const QRectF text = box.adjusted(12, 8, -12, -8);
    p.drawText(QRectF(text.left(), text.top(), text.width(), bold.height()), Qt::AlignHCenter | Qt::AlignTop,
               bold.elidedText(title, Qt::ElideRight, text.width()));
    if (snippet.isEmpty()) return;
    const QFontMetricsF plain(font);
    p.setFont(font);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRectF(text.left(), text.top() + bold.height() + 2, text.width(), plain.height()),
               Qt::AlignHCenter | Qt::AlignTop, plain.elidedText(snippet, Qt::ElideRight, text.width()));
}

void drawCompass(QPainter& p, const QRectF& r) {
    drawButtonFace(p, r);
    const QPointF c = r.center();
    QPolygonF north{{c.x(), c.y() - 14}, {c.x() - 6, c.y()}, {c.x() + 6, c.y()}};
    QPolygonF south{{c.x(), c.y() + 14}, {c.x() - 6, c.y()}, {c.x() + 6, c.y()}};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEA, 0x43, 0x35));
    p.drawPolygon(north);
    p.setBrush(QColor(0x99, 0x99, 0x99));
    p.drawPolygon(south);
}

void drawMyLocationButton(QPainter& p, const QRectF& r) {
    drawButtonFace(p, r);
    const QPointF c = r.center();
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 8, 8);
    // Four ticks run along each axis from the ring's radius of 8 out to 13.
    p.drawLine(QPointF(c.x(), c.y() - 13), QPointF(c.x(), c.y() - 8));
    p.drawLine(QPointF(c.x(), c.y() + 8), QPointF(c.x(), c.y() + 13));
    p.drawLine(QPointF(c.x() - 13, c.y()), QPointF(c.x() - 8, c.y()));
    p.drawLine(QPointF(c.x() + 8, c.y()), QPointF(c.x() + 13, c.y()));
    p.setBrush(QColor(0x55, 0x55, 0x55));
    p.drawEllipse(c, 3, 3);
}

void drawDevicePosition(QPainter& p, QPointF at) {
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0x42, 0x85, 0xF4));
    p.drawEllipse(at, 7, 7);
}

}  // namespace platform::mapdrawing
