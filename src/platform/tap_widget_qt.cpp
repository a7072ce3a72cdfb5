/*
 * Calls `onTap` when a press on the widget is released as a tap, as `releaseIsTap` judges it.
 * `pressed_` follows the press, and each change repaints so that subclasses can show it.
 */
#include "tap_widget_qt.h"

#include <QMouseEvent>

#include "drag_qt.h"

namespace platform {

TapWidget::TapWidget(std::function<void()> onTap) : onTap_(std::move(onTap)) {}

void TapWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    pressed_ = true;
    update();
}

void TapWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    bool tapped = pressed_ && releaseIsTap(this, *event);
    pressed_ = false;
    update();
    // The tap state is cleared and a repaint is asked for before `onTap_` runs.
    if (tapped) onTap_();
}

}  // namespace platform
