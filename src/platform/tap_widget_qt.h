#pragma once
// Private to the runtime: the plain tappable widget under the buttons that the
// runtime draws itself (dialog buttons, navigation bar items).

#include <QWidget>

#include <functional>

class QMouseEvent;

namespace platform {

// A widget tapped on release: a press on it let go as a tap (within the touch
// slop, the point still on it) calls `onTap`. It takes every press and release; subclasses paint it and
// read `pressed()` to show the press.
class TapWidget : public QWidget {
public:
    explicit TapWidget(std::function<void()> onTap);

protected:
    bool pressed() const { return pressed_; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    bool pressed_ = false;
};

}  // namespace platform
