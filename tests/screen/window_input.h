#pragma once
// Input sent to the window in sight as the display would send it, for tests
// that need more than the driver's taps and drags: a press and its release
// apart, a key typed into the view that holds the focus, a turn of the wheel.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWheelEvent>
#include <QWindow>

namespace windowinput {

// The window in sight.
inline QWindow* shownWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) return window;
    return nullptr;
}

// A press or a release of the left button at a point of the window, in dip.
inline void mouseAt(QEvent::Type type, double x, double y) {
    QWindow* window = shownWindow();
    if (!window) return;
    const QPointF at(x, y);
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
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

// Presses a key as the keyboard would: the window hands it to the view that holds the focus.
inline void pressKey(const QString& key) {
    QWindow* window = shownWindow();
    if (!window) return;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
    QCoreApplication::sendEvent(window, &release);
}

}  // namespace windowinput
