// The keyboard under boxes: the open boxes, the lowest first, each with the
// view that gets the keyboard back when it closes.

#include "keyboard_qt.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct OpenBox {
    QPointer<QWidget> box;
    QPointer<QWidget> before;  // had the keyboard when the box opened, or asked for it from under it since
};

std::vector<OpenBox>& openBoxes() {
    static std::vector<OpenBox> boxes;
    return boxes;
}

bool inside(const QWidget* box, const QWidget* view) { return box && view && (box == view || box->isAncestorOf(view)); }

// The box's first view that takes typing (a field, an editable text), else the box.
QWidget* keyboardTaker(QWidget* box) {
    for (QWidget* child : box->findChildren<QWidget*>())
        if (child->testAttribute(Qt::WA_InputMethodEnabled) && (child->focusPolicy() & Qt::ClickFocus) &&
            child->isEnabled() && child->isVisibleTo(box))
            return child;
    return box;
}

// How many open boxes, from the lowest, reach up to the one the view stands
// in (none for a view under them all): the boxes past them stand over it.
std::size_t boxesHolding(const QWidget* view) {
    const std::vector<OpenBox>& boxes = openBoxes();
    for (std::size_t i = boxes.size(); i > 0; --i)
        if (inside(boxes[i - 1].box, view)) return i;
    return 0;
}

}  // namespace

void boxOpened(QWidget* box) {
    openBoxes().push_back({box, box->window()->focusWidget()});
    keyboardTaker(box)->setFocus(Qt::OtherFocusReason);
}

void boxClosing(QWidget* box) {
    std::vector<OpenBox>& boxes = openBoxes();
    auto at = std::find_if(boxes.begin(), boxes.end(), [box](const OpenBox& open) { return open.box == box; });
    if (at == boxes.end()) return;
    QPointer<QWidget> before = at->before;
    at = boxes.erase(at);
    if (at != boxes.end()) {
        // The box above would give the keyboard back into this one, which goes:
        // it gives it where this one would have.
        if (!at->before || inside(box, at->before)) at->before = before;
        return;
    }
    QWidget* window = box->window();
    QWidget* next = before && before->window() == window && before->isVisibleTo(window) ? before.data() : nullptr;
    if (!next && !boxes.empty()) next = keyboardTaker(boxes.back().box);
    if (next) {
        next->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focus = window->focusWidget(); inside(box, focus)) {
        // Nothing to give it back to: the keyboard closes, rather than Qt
        // passing it on to whatever comes next as the box goes.
        focus->clearFocus();
    }
}

void keepKeyboardIn(QWidget* box) {
    QWidget* focus = box->window()->focusWidget();
    if (inside(box, focus) && focus->isVisibleTo(box)) return;
    keyboardTaker(box)->setFocus(Qt::OtherFocusReason);
}

void giveKeyboard(QWidget* view) {
    std::vector<OpenBox>& boxes = openBoxes();
    const std::size_t holding = boxesHolding(view);
    if (holding == boxes.size())
        view->setFocus(Qt::OtherFocusReason);
    else
        boxes[holding].before = view;
}

void takeKeyboard(QWidget* view) {
    std::vector<OpenBox>& boxes = openBoxes();
    for (OpenBox& open : boxes)
        if (open.before == view) open.before = nullptr;
    const bool hadIt = view->window()->focusWidget() == view;
    view->clearFocus();
    // Inside the top box the box keeps the keyboard: nothing under it may take it.
    if (hadIt && !boxes.empty() && inside(boxes.back().box, view)) boxes.back().box->setFocus(Qt::OtherFocusReason);
}

}  // namespace platform
