#pragma once
// Input sent to the window in sight as the display would send it, for tests
// that need more than the driver's taps and drags: a press, moves and a
// release apart, other buttons, double clicks, a key typed into the view that
// holds the focus, a turn of the wheel. Presses, moves, releases and keys take
// the window-system path, as the driver's do.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWheelEvent>
#include <QWindow>

#include "platform/key_input_qt.h"
#include "platform/pointer_input_qt.h"

namespace windowinput {

// The window in sight.
inline QWindow* shownWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) return window;
    return nullptr;
}

// A press, a move or a release of a button (the left unless named; a move
// holds it) at a point of the window, in dip, bearing an event time in ms.
inline void mouseAt(QEvent::Type type, double x, double y, Qt::MouseButton button = Qt::LeftButton,
                    ulong time = 0) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    platform::sendPointer(shownWindow(), type, QPointF(x, y), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, time);
}

// A click of a button at a point of the window, at an event time.
inline void clickAt(double x, double y, Qt::MouseButton button, ulong time) {
    mouseAt(QEvent::MouseButtonPress, x, y, button, time);
    mouseAt(QEvent::MouseButtonRelease, x, y, button, time + 60);
}

// Two clicks of the left button `apartMs` apart: the window system makes the
// second press a double click.
inline void doubleClickAt(double x, double y, ulong time, ulong apartMs = 150) {
    clickAt(x, y, Qt::LeftButton, time);
    clickAt(x, y, Qt::LeftButton, time + apartMs);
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
inline void pressKey(const QString& key) { platform::sendKeys(shownWindow(), key); }

}  // namespace windowinput
