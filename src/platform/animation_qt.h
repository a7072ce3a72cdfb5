#pragma once
// Private to the runtime: the animations of views (moves, resizes, colours,
// the drawer), counted so that the screen driver knows when all have ended.

#include <QEasingCurve>
#include <QObject>
#include <QVariant>
#include <QVariantAnimation>

#include <functional>

namespace platform {

// Runs `step` with values from `from` to `to` over `ms` milliseconds, then
// `done`. The animation lives with `owner` and deletes itself at its end.
QVariantAnimation* animate(QObject* owner, int ms, const QVariant& from, const QVariant& to,
                           std::function<void(const QVariant&)> step, std::function<void()> done = {},
                           const QEasingCurve& easing = QEasingCurve::InOutQuad);
// Animations of the runtime now running.
int runningAnimations();

}  // namespace platform
