// The motions of dragged content: the glide after a release with speed, which
// slows as a phone's scroll view does, and any other settling move.

#include <QPointF>

#include <cmath>
#include <memory>

#include "animation_qt.h"
#include "drag_qt.h"

namespace platform {

namespace {

// The speed falls by 0.2 % each millisecond.
constexpr double decayPerMs = 0.002;
// Speeds in dip per ms. A release slower than this just stops.
constexpr double minGlideSpeed = 0.05;
// A glide that has slowed below this ends.
constexpr double stopSpeed = 0.02;
// No glide starts faster than this.
constexpr double maxGlideSpeed = 8;

double length(QPointF p) { return std::hypot(p.x(), p.y()); }

}  // namespace

bool DragScrollable::moving() const { return motion_ && motion_->state() == QAbstractAnimation::Running; }

void DragScrollable::stopMotion() {
    if (QVariantAnimation* motion = motion_) {
        motion_ = nullptr;
        motion->stop();
    }
}

void DragScrollable::setMotion(QVariantAnimation* motion) {
    stopMotion();
    motion_ = motion;
}

void DragScrollable::glide(QPointF velocity) {
    const double speed = length(velocity);
    if (speed < minGlideSpeed) return;
    const double start = std::min(speed, maxGlideSpeed);
    const QPointF direction = velocity / speed;
    // Until the speed, falling exponentially, drops below the stop speed.
    const int ms = static_cast<int>(std::ceil(std::log(start / stopSpeed) / decayPerMs));
    auto travelled = std::make_shared<double>(0);
    auto step = [this, direction, start, travelled](const QVariant& elapsed) {
        const double distance = start / decayPerMs * (1 - std::exp(-decayPerMs * elapsed.toDouble()));
        const QPointF wanted = direction * (distance - *travelled);
        if (length(wanted) < 0.01) return;
        *travelled = distance;
        // The content's end stops the glide.
        if (length(scrollContentBy(wanted)) < 0.01) stopMotion();
    };
    setMotion(animate(asObject(), ms, 0.0, static_cast<double>(ms), step, {}, QEasingCurve::Linear));
}

}  // namespace platform
