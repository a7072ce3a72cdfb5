#pragma once
// Private to the runtime: as on a phone, what has just come or gone (a page,
// the drawer, a dialog) takes no touch until it has come to rest, so a
// double tap or a tap that bounces never acts on something not yet seen.

namespace platform {

// How long a change of the screen holds touches, in ms.
constexpr int touchHoldMs = 330;

// The screen has just changed: presses are dropped until it rests. The hold
// runs as one of the runtime's animations, so a wait for the screen at rest
// waits for it too.
void holdTouches();
// Whether a press now is dropped.
bool touchesHeld();

}  // namespace platform
