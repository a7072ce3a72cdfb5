#pragma once
// Private to the runtime: layout anchors. An anchored view keeps its
// distances to the chosen edges of its parent when the parent is resized.

#include <optional>

namespace platform {

class View;

// A frame in dip: left, top, width, height.
struct Frame {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Frame&) const = default;
};

// Which parent edges a view follows, and its distances and sizes in dip.
struct Anchor {
    enum class Horizontal { Left, Right, Both };
    enum class Vertical { Top, Bottom, Both };
    Horizontal horizontal = Horizontal::Left;
    Vertical vertical = Vertical::Top;
    double left = 0;    // gap to the parent's left edge
    double top = 0;     // gap to the parent's top edge
    double right = 0;   // gap to the parent's right edge
    double bottom = 0;  // gap to the parent's bottom edge
    double width = 0;
    double height = 0;

    // The anchor of a frame inside a parent of the given size.
    static Anchor of(Horizontal h, Vertical v, const Frame& frame, double parentWidth, double parentHeight);
    // The frame inside a parent of the given size (a size never below 0).
    Frame place(double parentWidth, double parentHeight) const;
    // Every distance and size multiplied by `factor`.
    Anchor scaled(double factor) const;
};

// The view's anchor, if the layout gave it one.
std::optional<Anchor> anchorOf(const View& view);
// Gives the view an anchor and places it inside its parent at once.
void setAnchor(View& view, const Anchor& anchor);

}  // namespace platform
