#pragma once
// Private to the runtime: mouse input handed to the window as a display's
// comes, through Qt's handling of window-system input, which keeps the
// pointer's state as it does for a display (where it is, which buttons are
// down, the last press, from which it makes a double click). The screen
// driver and the tests send presses, moves and releases this way, so that
// they take the path a resident's take.

#include <QEvent>
#include <QPointF>

class QWindow;

namespace platform {

// A press, move or release at a point of the window, in dip: `button` is the
// one that changed (none for a move), `held` the buttons down after it; `time`
// is the event time, in ms. Handled before this returns.
void sendPointer(QWindow* window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                 ulong time);

}  // namespace platform
