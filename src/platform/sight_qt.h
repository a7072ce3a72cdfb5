#pragma once
// Private to the runtime: widgets of views far out of sight. A scroll view's
// content keeps the widgets of its children that lie well outside the scroll
// view hidden from Qt, whatever the views' own visibility says: Qt then
// neither paints them nor walks them in a paint, and a child added far below
// skips the work of being shown (on X a round trip to the display each) until
// it comes near. `View::visible` stays what the application set.

#include <QRect>
#include <QRectF>

#include <climits>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "view_impl_qt.h"

namespace platform {

// Decides which children of a content panel are near enough to be shown. It
// files the children by where they lie, so a move of the sight looks only at
// the children near it and at those shown before, however many there are.
class SightKeeper {
public:
    // The part of the content near enough to be shown, in the content's coordinates.
    virtual QRectF sight() const = 0;
    bool inSight(const QRect& childGeometry) const;
    // Shows the children that came near and hides those that went away.
    void sightMoved();
    // Where a child lies now and whether it is shown (from showAsSeen).
    void placed(const QWidget* child, bool shown);
    // A child left the content, or is being deleted.
    void removed(const QObject* child);

protected:
    ~SightKeeper() = default;

private:
    using Cell = std::int64_t;
    static constexpr std::int64_t maxCells = 1024;
    static constexpr Cell wideCell = INT64_MIN;  // no cell of a place has this number
    static std::vector<Cell> cellsOf(const QRectF& area);
    void file(const QObject* child, const QRect& geometry);
    void unfile(const QObject* child);

    // Children by address only: one being deleted reports its leaving.
    std::unordered_map<Cell, std::vector<const QObject*>> cells_;  // the children lying over each cell
    std::unordered_map<const QObject*, QRect> filedAt_;            // where each child was filed
    std::unordered_set<const QObject*> shown_;
};

// Shows the view's widget when the view is visible and, in a content panel,
// near the sight; else hides it. A view out of every tree stays as it is.
void showAsSeen(View::Impl& view);

}  // namespace platform
