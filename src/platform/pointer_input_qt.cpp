#include "pointer_input_qt.h"

#include <QWindow>

// Qt's entry for mouse input from a window system, the one its own test
// library uses: it hands the event to the application's input handling at
// once, on this thread, in the window's own coordinates.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace platform {

void sendPointer(QWindow* window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                 ulong time) {
    if (!window) return;
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, button, type, Qt::NoModifier,
                        static_cast<int>(time));
}

}  // namespace platform
