/*
 * Holds touches by running a do-nothing animation for touchHoldMs; touches count as held while it
 * runs, and a new hold restarts it.
 */
#include "touch_hold_qt.h"

#include <QCoreApplication>
#include <QPointer>

#include "animation_qt.h"

namespace platform {

namespace {

QPointer<QVariantAnimation>& hold() {
    static QPointer<QVariantAnimation> animation;
    return animation;
}

}  // namespace

void holdTouches() {
    QObject* owner = QCoreApplication::instance();
    // With no application object, no hold starts, and touchesHeld stays false.
    if (!owner) return;
    if (hold()) hold()->stop();  // deletes itself when stopped
    hold() = animate(owner, touchHoldMs, 0.0, 1.0, [](const QVariant&) {});
}

bool touchesHeld() { return hold() && hold()->state() == QAbstractAnimation::Running; }

}  // namespace platform
