#pragma once
// Private to the runtime: mouse input handed to the window as a display's
// comes, through the application's queue of window-system input. That path
// keeps the pointer's state (where it is, which buttons are down, the last
// press, from which it makes a double click) and gives every event a point of
// its own. An event made by hand and sent straight to the window shares its
// point with every other one made so: a press the runtime replays while it
// handles a release moves that release to the press. The screen driver and
// the tests send presses, moves and releases this way, so that they see what
// a resident sees.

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
