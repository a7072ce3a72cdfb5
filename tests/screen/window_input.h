#pragma once
// Input that the screen driver does not give: the window in sight and the
// mouse wheel turned over a point of it.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWheelEvent>
#include <QWindow>

namespace screentest {

// The window in sight.
inline QWindow* shownWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) return window;
    return nullptr;
}

// Turns the mouse wheel by `notches` (down when positive) over a point of the window, in dip.
inline void turnWheel(QPoint at, int notches) {
    QWindow* window = shownWindow();
    if (!window) return;
    const QPointF local(at);
    QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

}  // namespace screentest
