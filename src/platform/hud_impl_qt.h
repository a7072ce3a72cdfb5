#pragma once
// Private to the runtime: what the screen inspector reads of the progress
// indicators, and how a run in one process leaves them for the next.

#include <string>

namespace platform {

// True while any indicator is shown; the text of the one shown last.
bool anyIndicatorShown();
std::string shownIndicatorText();

// Forgets every toast shown so far.
void forgetToasts();
// Removes the toasts on screen.
void removeToasts();
// Removes every indicator shown.
void removeIndicators();

}  // namespace platform
