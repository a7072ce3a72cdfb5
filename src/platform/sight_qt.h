#pragma once
// Private to the runtime: widgets of views far out of sight. A scroll view's
// content keeps the widgets of its children that lie well outside the scroll
// view hidden from Qt, whatever the views' own visibility says: Qt then
// neither paints them nor walks them in a paint, and a child added far below
// skips the work of being shown (on X a round trip to the display each) until
// it comes near. `View::visible` stays what the application set.

#include "view_impl_qt.h"

class QRect;

namespace platform {

// Decides which children of a content panel are near enough to be shown.
class SightKeeper {
public:
    virtual bool inSight(const QRect& childGeometry) const = 0;

protected:
    ~SightKeeper() = default;
};

// Shows the view's widget when the view is visible and, in a content panel,
// near the sight; else hides it. A view out of every tree stays as it is.
void showAsSeen(View::Impl& view);
// The same for every child of a content panel, after its sight moved.
void showChildrenAsSeen(QWidget* content);

}  // namespace platform
