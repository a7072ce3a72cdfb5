#pragma once
// Private to the runtime: an object that lives as long as a view's widget
// (the object of a custom view lives with its base view).

#include <string>

#include "view.h"

namespace platform {

// `className` is the object's class as the layout names it.
void keepWithView(const View& view, ObjectPtr companion, const std::string& className);
// The object kept with a view, or null; its class name, or "".
ObjectPtr companionOf(const View& view);
std::string companionClass(const View& view);

}  // namespace platform
