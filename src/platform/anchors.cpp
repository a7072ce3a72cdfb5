#include "anchors.h"

#include <algorithm>

namespace platform {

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
    Frame f;
    switch (horizontal) {
        case Horizontal::Left:
            f.left = left;
            f.width = width;
            break;
        case Horizontal::Right:
            f.width = width;
            f.left = parentWidth - right - width;
            break;
        case Horizontal::Both:
            f.left = left;
            f.width = std::max(0.0, parentWidth - left - right);
            break;
    }
    switch (vertical) {
        case Vertical::Top:
            f.top = top;
            f.height = height;
            break;
        case Vertical::Bottom:
            f.height = height;
            f.top = parentHeight - bottom - height;
            break;
        case Vertical::Both:
            f.top = top;
            f.height = std::max(0.0, parentHeight - top - bottom);
            break;
    }
    return f;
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
