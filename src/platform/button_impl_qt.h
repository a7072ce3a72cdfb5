#pragma once
// Private to the runtime: what the screen inspector reads of a button.

#include "view.h"

namespace platform {

// Whether the button's text is drawn shortened inside its border.
bool buttonCut(const Button& button);

}  // namespace platform
