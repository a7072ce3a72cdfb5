#pragma once
// Private to the runtime: what the screen inspector reads of a label.

#include "view.h"

namespace platform {

// Whether the label's text is drawn shortened at its current size.
bool labelCut(const Label& label);

}  // namespace platform
