#pragma once
// The main thread's event loop as the features see it: work for a later
// turn, timers, and the boundary where an escaped error is logged.

#include <functional>

namespace platform {

// Runs fn on a later turn of the main loop.
void post(std::function<void()> fn);
// Runs fn on the main loop after ms milliseconds (0 = next turn).
void postDelayed(int ms, std::function<void()> fn);
// Runs fn; an error escaping it is logged and swallowed, as at the loop boundary.
void runGuarded(const std::function<void()>& fn);
// Number of posted or delayed calls not yet run (the drive tool's idle test).
int pendingCalls();

}  // namespace platform
