#pragma once
// Private to the runtime: what the screen inspector reads of the progress
// indicators.

#include <string>

namespace platform {

// True while any indicator is shown; the text of the one shown last.
bool anyIndicatorShown();
std::string shownIndicatorText();

}  // namespace platform
