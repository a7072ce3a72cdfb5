#include "anchors.h"

#include <algorithm>

namespace platform {

namespace {

// Where a view starts along one axis of its parent, and how long it is.
struct Span {
    double start;
    double length;
};

// One axis of a placement, the same rule across and down: a view following
// only the near edge (left, top) keeps its gap to it, one following only the
// far edge (right, bottom) keeps its gap to that, and one following both
// stretches between the two gaps, never below 0.
Span placeAlong(bool followsNear, bool followsFar, double nearGap, double farGap, double size, double parentSize) {
    if (followsNear && followsFar) return {nearGap, std::max(0.0, parentSize - nearGap - farGap)};
    if (followsFar) return {parentSize - farGap - size, size};
    return {nearGap, size};
}

}  // namespace

Anchor Anchor::of(Horizontal h, Vertical v, const Frame& frame, double parentWidth, double parentHeight) {
    Anchor a;
    a.horizontal = h;
    a.vertical = v;
    a.left = frame.left;
    a.top = frame.top;
    a.width = frame.width;
    a.height = frame.height;
    a.right = parentWidth - frame.left - frame.width;
    a.bottom = parentHeight - frame.top - frame.height;
    return a;
}

Frame Anchor::place(double parentWidth, double parentHeight) const {
    const Span x = placeAlong(horizontal != Horizontal::Right, horizontal != Horizontal::Left, left, right, width,
                              parentWidth);
    const Span y = placeAlong(vertical != Vertical::Bottom, vertical != Vertical::Top, top, bottom, height,
                              parentHeight);
    return {x.start, y.start, x.length, y.length};
}

Anchor Anchor::scaled(double factor) const {
    Anchor a = *this;
    a.left *= factor;
    a.top *= factor;
    a.right *= factor;
    a.bottom *= factor;
    a.width *= factor;
    a.height *= factor;
    return a;
}

}  // namespace platform
