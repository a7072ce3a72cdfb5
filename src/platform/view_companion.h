#pragma once
// Private to the runtime: an object that lives as long as a view's widget
// (the object of a custom view lives with its base view).

#include "view.h"

namespace platform {

void keepWithView(const View& view, ObjectPtr companion);
// The object kept with a view, or null.
ObjectPtr companionOf(const View& view);

}  // namespace platform
