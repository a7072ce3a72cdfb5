// The map view: our own widget. Raster tiles from the deployment's tile
// address lie under the markers (map_tile_layer_qt.cpp); markers are projected
// in Web Mercator around the camera; a marker tap opens its info window,
// moving the camera when the window would not show whole, clear of the
// buttons; a tap on the info window raises `InfoWindowClick` (marker) at once.
// A tap acts where the finger came down. Dragging pans, the wheel zooms around
// the pointer, a double tap zooms in one level about the point tapped: two
// quick taps, the second pressed soon after the first let go, with no drag
// between. The map always faces north, so the compass only shows the heading.
// The desktop has no position source: it reports the deployment's town centre
// as the device's position.

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>

#include "deployment.h"
#include "animation_qt.h"
#include "drag_qt.h"
#include "log.h"
#include "map_drawing_qt.h"
#include "map_tile_layer_qt.h"
#include "maptiles_qt.h"
#include "mapview.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

constexpr double minZoom = 1;
constexpr double maxZoom = 21;
constexpr int cameraAnimationMs = 400;
constexpr int dragThreshold = 6;
// How far apart the two taps of a double tap may land, in dip.
constexpr double doubleTapReach = 40;
// A marker is a pin whose tip stands on its position.
constexpr double pinWidth = 22;
constexpr double pinHeight = 32;
constexpr double buttonSize = 40;
constexpr double buttonMargin = 10;
constexpr double sightMargin = 10;  // between a moved info window and the view's edges or buttons

int keyHandovers = 0;
std::string mapsKey;

using maptiles::tileSize;
using maptiles::WorldPixel;

CameraPosition unproject(WorldPixel p, double zoom) {
    const maptiles::LatLon at = maptiles::fromWorldPixel(p, zoom);
    return {at.lat, at.lon, zoom};
}

// What the widget and its wrapper share: it outlives whichever goes first.
struct MapState {
    CameraPosition camera;
    std::vector<MarkerPtr> markers;
    std::vector<WorldPixel> placed;  // each marker's position at zoom 0, projected once when added
    MarkerPtr openInfo;  // the marker whose info window is open
    bool compass = false;
    bool myLocationButton = false;
    bool myLocationLayer = false;
    std::weak_ptr<View> owner;
};

// The map widget: draws the markers around the camera and turns mouse input into taps, pans and zooms.
class MapWidget : public QWidget {
public:
    // The map pans under a drag itself.
    explicit MapWidget(std::shared_ptr<MapState> state) : state_(std::move(state)) { handlesOwnDrags(this); }
    ~MapWidget() override { maptiles::forgetRequester(this); }

    void moveCamera(CameraPosition target, bool animated) {
        stopAnimation();
        target.zoom = std::clamp(target.zoom, minZoom, maxZoom);
        if (!animated) {
            state_->camera = target;
            update();
            return;
        }
        const CameraPosition from = state_->camera;
        animateCamera(target, [from, target](double t) {
            return CameraPosition{from.lat + (target.lat - from.lat) * t, from.lon + (target.lon - from.lon) * t,
                                  from.zoom + (target.zoom - from.zoom) * t};
        });
    }

    QPointF toScreen(double lat, double lon) const {
        const CameraPosition& c = state_->camera;
        const WorldPixel centre = maptiles::worldPixel(c.lat, c.lon, c.zoom);
        const WorldPixel p = maptiles::worldPixel(lat, lon, c.zoom);
        return {p.x - centre.x + width() / 2.0, p.y - centre.y + height() / 2.0};
    }

    bool onScreen(QPointF p) const { return rect().contains(p.toPoint()); }

    QRectF pinRect(const Marker& m) const {
        const QPointF tip = toScreen(m.lat, m.lon);
        return {tip.x() - pinWidth / 2, tip.y() - pinHeight, pinWidth, pinHeight};
    }

    // The open info window, centred over its pin and kept 10 dip inside the view's sides.
    QRectF infoWindowRect() const {
        const MarkerPtr& m = state_->openInfo;
        if (!m) return {};
        QRectF box = centredInfoWindow(*m);
        box.moveLeft(std::clamp(box.left(), 10.0, std::max(10.0, width() - 10 - box.width())));
        return box;
    }

    // A marker's info window centred over its pin, where it stands when the view has room.
    QRectF centredInfoWindow(const Marker& m) const {
        const QFontMetricsF bold(titleFont()), plain(font());
        const double textWidth = std::max(bold.horizontalAdvance(QString::fromStdString(m.title)),
                                          plain.horizontalAdvance(QString::fromStdString(m.snippet)));
        const double w = std::clamp(textWidth + 24, 80.0, std::max(80.0, width() - 20.0));
        const double h = 16 + bold.height() + (m.snippet.empty() ? 0 : plain.height() + 2);
        const QRectF pin = pinRect(m);
        return {pin.center().x() - w / 2, pin.top() - 10 - h, w, h};
    }

    // The compass and my-location buttons that the view shows.
    std::vector<QRectF> shownButtons() const {
        std::vector<QRectF> buttons;
        if (state_->compass) buttons.push_back(compassRect());
        if (myLocationButtonShown()) buttons.push_back(myLocationRect());
        return buttons;
    }

    QRectF compassRect() const { return {buttonMargin, buttonMargin, buttonSize, buttonSize}; }
    QRectF myLocationRect() const {
        return {width() - buttonMargin - buttonSize, buttonMargin, buttonSize, buttonSize};
    }
    bool myLocationButtonShown() const { return state_->myLocationButton && state_->myLocationLayer; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0xED, 0xE9, 0xE0));
        if (maptiles::tilesConfigured())
            maptiles::drawTileLayer(p, this, state_->camera, heading_.value_or(state_->camera));
        else
            drawGrid(p);
        if (state_->myLocationLayer) {
            const Deployment& d = deployment();
            mapdrawing::drawDevicePosition(p, toScreen(d.townLat, d.townLon));
        }
        drawPins(p);
        if (const MarkerPtr& m = state_->openInfo)
            mapdrawing::drawInfoWindow(p, infoWindowRect(), pinRect(*m).topLeft() + QPointF(pinWidth / 2, -2),
                                       QString::fromStdString(m->title), QString::fromStdString(m->snippet),
                                       titleFont(), font());
        if (state_->compass) mapdrawing::drawCompass(p, compassRect());
        if (myLocationButtonShown()) mapdrawing::drawMyLocationButton(p, myLocationRect());
    }

    // A map out of sight wants no tile; shown again, its next paint says which it wants.
    void hideEvent(QHideEvent*) override { maptiles::forgetRequester(this); }

    void mousePressEvent(QMouseEvent* e) override {
        pressAt_ = e->position();
        pressTime_ = e->timestamp();
        lastAt_ = pressAt_;
        dragging_ = false;
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        if (!dragging_ && (e->position() - pressAt_).manhattanLength() < dragThreshold) return;
        dragging_ = true;
        lastPlainTap_.reset();  // a drag between two taps makes them no double tap
        stopAnimation();
        const QPointF delta = e->position() - lastAt_;
        lastAt_ = e->position();
        const CameraPosition& c = state_->camera;
        const WorldPixel centre = maptiles::worldPixel(c.lat, c.lon, c.zoom);
        const CameraPosition moved = unproject({centre.x - delta.x(), centre.y - delta.y()}, c.zoom);
        state_->camera.lat = moved.lat;
        state_->camera.lon = moved.lon;
        update();
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // A tap acts where the finger came down, wherever it drifted to within the slop.
        if (!dragging_) tap(pressAt_, pressTime_, e->timestamp());
        dragging_ = false;
    }

    void wheelEvent(QWheelEvent* e) override {
        stopAnimation();
        const double steps = e->angleDelta().y() / 120.0;
        if (steps == 0) return;
        CameraPosition& c = state_->camera;
        c = zoomedAbout(c, e->position(), std::clamp(c.zoom + steps * 0.5, minZoom, maxZoom));
        update();
    }

private:
    // A quick tap on the plain map: when it was let go, where it was pressed.
    struct PlainTap {
        ulong released;
        QPointF at;
    };

    // The camera zoomed to `zoom` about a point of the view: the place under it stays under it.
    CameraPosition zoomedAbout(const CameraPosition& c, QPointF at, double zoom) const {
        const QPointF fromCentre = at - QPointF(width() / 2.0, height() / 2.0);
        const WorldPixel centre = maptiles::worldPixel(c.lat, c.lon, c.zoom);
        const CameraPosition under = unproject({centre.x + fromCentre.x(), centre.y + fromCentre.y()}, c.zoom);
        const WorldPixel underAfter = maptiles::worldPixel(under.lat, under.lon, zoom);
        return unproject({underAfter.x - fromCentre.x(), underAfter.y - fromCentre.y()}, zoom);
    }

    // One level in about a point, animated; the point stays where it is all the way.
    void zoomInAbout(QPointF at) {
        stopAnimation();
        const CameraPosition from = state_->camera;
        const double zoom = std::min(from.zoom + 1, maxZoom);
        animateCamera(zoomedAbout(from, at, zoom), [this, from, at, zoom](double t) {
            return zoomedAbout(from, at, from.zoom + (zoom - from.zoom) * t);
        });
    }

    // Moves the camera along `path` (from 0 to 1) to `rest`.
    void animateCamera(CameraPosition rest, std::function<CameraPosition(double)> path) {
        heading_ = rest;
        animation_ = animate(
            this, cameraAnimationMs, 0.0, 1.0,
            [this, path = std::move(path)](const QVariant& v) {
                state_->camera = path(v.toDouble());
                update();
            },
            [this] {
                heading_.reset();
                update();
            });
    }

    // Whether a tap on the plain map pressed at that time and point is the
    // second of a double tap: pressed soon after the last quick tap let go, near it.
    bool secondOfDoubleTap(QPointF at, ulong pressed, const std::optional<PlainTap>& before) const {
        return before && withinDoubleTapTime(before->released, pressed) &&
               QLineF(before->at, at).length() <= doubleTapReach;
    }

    void stopAnimation() {
        if (animation_) animation_->stop();  // deletes itself when stopped
        heading_.reset();
    }

    QFont titleFont() const {
        QFont f = font();
        f.setBold(true);
        return f;
    }

    // A tap pressed at `at` at event time `pressed`, let go at `released`.
    void tap(QPointF at, ulong pressed, ulong released) {
        // Only taps on the plain map make a double tap.
        const auto before = std::exchange(lastPlainTap_, std::nullopt);
        if (state_->compass && compassRect().contains(at)) return;
        if (myLocationButtonShown() && myLocationRect().contains(at)) {
            const Deployment& d = deployment();
            moveCamera({d.townLat, d.townLon, state_->camera.zoom}, true);
            return;
        }
        if (state_->openInfo && infoWindowRect().contains(at)) {
            MarkerPtr marker = state_->openInfo;
            if (auto view = state_->owner.lock()) view->raise("InfoWindowClick", {Value(marker)});
            return;
        }
        for (auto it = state_->markers.rbegin(); it != state_->markers.rend(); ++it) {
            if (pinRect(**it).contains(at)) {
                state_->openInfo = *it;
                bringInfoWindowIntoSight(**it);
                update();
                return;
            }
        }
        if (state_->openInfo) {
            state_->openInfo = nullptr;
            update();
        }
        // Only a quick tap, let go within the double-tap time, makes half of a double tap.
        if (!withinDoubleTapTime(pressed, released)) return;
        if (secondOfDoubleTap(at, pressed, before))
            zoomInAbout(at);
        else
            lastPlainTap_ = PlainTap{released, at};
    }

    // Moves the camera, animated, as little as makes the marker's info window
    // and pin lie whole inside the view, clear of the buttons; a view too small
    // for that centres the marker. A window that shows whole keeps the camera still.
    void bringInfoWindowIntoSight(const Marker& m) {
        const QRectF window = centredInfoWindow(m);
        const QRectF callout = window.united(pinRect(m));
        const QRectF room = QRectF(rect()).adjusted(sightMargin, sightMargin, -sightMargin, -sightMargin);
        QPointF shift;  // how far the map's content moves
        if (callout.left() < room.left())
            shift.setX(room.left() - callout.left());
        else if (callout.right() > room.right())
            shift.setX(room.right() - callout.right());
        if (callout.top() < room.top())
            shift.setY(room.top() - callout.top());
        else if (callout.bottom() > room.bottom())
            shift.setY(room.bottom() - callout.bottom());
        // The buttons sit at the top: a window under one of them goes below it.
        for (const QRectF& button : shownButtons())
            if (window.translated(shift).intersects(button))
                shift.setY(std::max(shift.y(), button.bottom() + sightMargin - window.top()));
        if (shift.isNull()) return;
        const CameraPosition& c = state_->camera;
        CameraPosition target{m.lat, m.lon, c.zoom};
        if (room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(callout.translated(shift))) {
            const WorldPixel centre = maptiles::worldPixel(c.lat, c.lon, c.zoom);
            target = unproject({centre.x - shift.x(), centre.y - shift.y()}, c.zoom);
        }
        moveCamera(target, true);
    }

    // Pins inside the view, drawn from one picture of a pin.
    void drawPins(QPainter& p) {
        const CameraPosition& c = state_->camera;
        const double size = std::pow(2.0, c.zoom);  // zoom-0 world pixels to this zoom's
        const WorldPixel centre = maptiles::worldPixel(c.lat, c.lon, c.zoom);
        const double dx = width() / 2.0 - centre.x, dy = height() / 2.0 - centre.y;
        const QPixmap& pin = pinPicture();
        const QRectF view = QRectF(rect()).adjusted(-pinWidth, -pinHeight, pinWidth, pinHeight);
        for (const WorldPixel& w : state_->placed) {
            const double x = w.x * size + dx, y = w.y * size + dy;
            if (!view.contains(x, y)) continue;
            p.drawPixmap(QPointF(x - pinWidth / 2, y - pinHeight), pin);
        }
    }

    const QPixmap& pinPicture() {
        const qreal ratio = devicePixelRatioF();
        if (pin_.isNull() || pin_.devicePixelRatio() != ratio) {
            QPixmap picture(QSize(static_cast<int>(std::ceil(pinWidth * ratio)), static_cast<int>(std::ceil(pinHeight * ratio))));
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            mapdrawing::drawPin(painter, QRectF(0.5, 0.5, pinWidth - 1, pinHeight - 1));
            pin_ = picture;
        }
        return pin_;
    }

    // Tile edges, so that panning and zooming show when the deployment names no tiles.
    void drawGrid(QPainter& p) const {
        const CameraPosition& c = state_->camera;
        const WorldPixel centre = maptiles::worldPixel(c.lat, c.lon, c.zoom);
        const double left = centre.x - width() / 2.0, top = centre.y - height() / 2.0;
        p.setPen(QPen(QColor(0xD8, 0xD3, 0xC8), 1));
        for (double x = std::floor(left / tileSize) * tileSize; x < left + width(); x += tileSize)
            p.drawLine(QPointF(x - left, 0), QPointF(x - left, height()));
        for (double y = std::floor(top / tileSize) * tileSize; y < top + height(); y += tileSize)
            p.drawLine(QPointF(0, y - top), QPointF(width(), y - top));
    }

    std::shared_ptr<MapState> state_;
    QPixmap pin_;
    QPointer<QVariantAnimation> animation_;
    std::optional<CameraPosition> heading_;  // where the camera animation comes to rest
    QPointF pressAt_, lastAt_;
    ulong pressTime_ = 0;
    bool dragging_ = false;
    std::optional<PlainTap> lastPlainTap_;  // the last quick tap on the plain map
};

// The Qt side of a map view.
struct MapImpl : View::Impl {
    MapImpl(MapWidget* widget, std::shared_ptr<MapState> state) : View::Impl(widget), state(std::move(state)) {}
    MapWidget* map() const { return static_cast<MapWidget*>(widget.data()); }
    std::shared_ptr<MapState> state;
};

MapImpl& implOf(const MapView& view) { return *static_cast<MapImpl*>(view.impl()); }

std::string numberText(double v) {
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}

}  // namespace

std::string Marker::toText() const {
    return "Marker(" + numberText(lat) + ", " + numberText(lon) + ", " + title + ")";
}

std::string mapsKeyForTiles() { return mapsKey; }

void MapView::provideApiKey(const std::string& key) {
    if (keyHandovers > 0) return;  // the map layer takes its key once per run
    mapsKey = key;
    ++keyHandovers;
    if (key.empty()) log("Map view: no maps key in the deployment");
}

int MapView::apiKeyHandovers() { return keyHandovers; }

MapView::MapView(std::unique_ptr<Impl> impl) : View(Kind::Map, std::move(impl)) {}

std::shared_ptr<MapView> MapView::create(Module* module, const std::string& prefix) {
    auto state = std::make_shared<MapState>();
    auto* widget = new MapWidget(state);
    auto view = std::make_shared<MapView>(std::make_unique<MapImpl>(widget, state));
    state->owner = view;
    view->setEvents(module, prefix);
    return view;
}

MarkerPtr MapView::addMarker(double lat, double lon, const std::string& title, const std::string& snippet,
                             Value tag) {
    auto marker = std::make_shared<Marker>();
    marker->lat = lat;
    marker->lon = lon;
    marker->title = title;
    marker->snippet = snippet;
    marker->tag = std::move(tag);
    MapImpl& impl = implOf(*this);
    impl.state->markers.push_back(marker);
    impl.state->placed.push_back(maptiles::worldPixel(lat, lon, 0));
    if (auto* w = impl.map()) w->update();
    return marker;
}

void MapView::clearMarkers() {
    MapImpl& impl = implOf(*this);
    impl.state->markers.clear();
    impl.state->placed.clear();
    impl.state->openInfo = nullptr;
    if (auto* w = impl.map()) w->update();
}

const std::vector<MarkerPtr>& MapView::markers() const { return implOf(*this).state->markers; }

void MapView::moveCamera(double lat, double lon, double zoom, bool animated) {
    MapImpl& impl = implOf(*this);
    if (auto* w = impl.map())
        w->moveCamera({lat, lon, zoom}, animated);
    else
        impl.state->camera = {lat, lon, std::clamp(zoom, minZoom, maxZoom)};
}

CameraPosition MapView::camera() const { return implOf(*this).state->camera; }

void MapView::setMyLocationEnabled(bool enabled) {
    MapImpl& impl = implOf(*this);
    impl.state->myLocationLayer = enabled;
    if (auto* w = impl.map()) w->update();
}

void MapView::setCompassButton(bool shown) {
    MapImpl& impl = implOf(*this);
    impl.state->compass = shown;
    if (auto* w = impl.map()) w->update();
}

void MapView::setMyLocationButton(bool shown) {
    MapImpl& impl = implOf(*this);
    impl.state->myLocationButton = shown;
    if (auto* w = impl.map()) w->update();
}

MapView::Point MapView::markerPoint(std::size_t index) const {
    const MapImpl& impl = implOf(*this);
    const MapWidget* w = impl.map();
    if (!w || index >= impl.state->markers.size()) return {};
    // The pin's head, above the tip that stands on the position.
    const QPointF head = w->pinRect(*impl.state->markers[index]).center() - QPointF(0, pinHeight / 4);
    if (!w->onScreen(head)) return {};
    return {head.x(), head.y()};
}

std::uint32_t MapView::pixelAt(double x, double y) const {
    MapWidget* w = implOf(*this).map();
    if (!w) return 0;
    const QImage picture = w->grab().toImage();
    const double ratio = picture.devicePixelRatio();
    const QPoint at(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    return picture.valid(at) ? picture.pixel(at) : 0;
}

namespace {

MapView::Box boxOf(const QRectF& r) { return {r.left(), r.top(), r.width(), r.height()}; }

}  // namespace

MapView::Box MapView::infoWindowBox() const {
    const MapImpl& impl = implOf(*this);
    const MapWidget* w = impl.map();
    if (!w || !impl.state->openInfo) return {};
    return boxOf(w->infoWindowRect());
}

std::vector<MapView::Box> MapView::buttonBoxes() const {
    std::vector<Box> boxes;
    if (const MapWidget* w = implOf(*this).map())
        for (const QRectF& button : w->shownButtons()) boxes.push_back(boxOf(button));
    return boxes;
}

MapView::Point MapView::infoWindowPoint() const {
    const MapImpl& impl = implOf(*this);
    const MapWidget* w = impl.map();
    if (!w || !impl.state->openInfo) return {};
    const QPointF centre = w->infoWindowRect().center();
    if (!w->onScreen(centre)) return {};
    return {centre.x(), centre.y()};
}

}  // namespace platform
