#pragma once
// Private to the runtime: the phone-sized window. Its root is the key
// controller's widget; overlays (dialogs, the progress indicator, toasts)
// stand above it in fixed layers.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

namespace platform {

constexpr double navigationBarHeight = 44;

// The layers above the key controller, bottom to top. Message boxes and
// dialogs stand above the progress indicator, so one that appears while a
// load is under way (a push message, the new-version prompt) can be answered.
enum class OverlayLayer { Indicator = 1, Dialog = 2, Toast = 3 };

// One frame of the display: the window paints at most once in it.
constexpr int frameNs = 16'666'667;

// The window of the application. It paints at the display's pace: a change
// asks for a paint, and asks made within a frame of the last paint wait for
// the next frame, however many loop turns pass meanwhile.
class PhoneWindow : public QWidget {
public:
    PhoneWindow(int width, int height);
    // Frames painted so far, and the calls made after each.
    std::int64_t framesPainted() const { return framesPainted_; }
    // A paint asked for within the last frame waits for the next one.
    bool framePending() const { return nextFrame_.isActive(); }
    std::map<int, std::function<void()>> afterFrame;
    // Makes `root` fill the window, in place of the previous root (which goes out of sight).
    void setRoot(QWidget* root);
    QWidget* root() const { return root_; }
    // Shows an overlay widget in its layer, above every lower layer.
    void addOverlay(QWidget* overlay, OverlayLayer layer);
    // Raises the overlays in layer order (after a new one appeared).
    void restack();

protected:
    bool event(QEvent* event) override;

private:
    // A minimised window is the desktop's app in the background: the app
    // enters the background, and becomes active again when the window is shown.
    void followMinimized();
    bool minimized_ = false;
    QPointer<QWidget> root_;  // its controller may go first, and its widget with it
    QElapsedTimer lastFrame_;
    QTimer nextFrame_;  // a paint asked for within a frame of the last one
    std::int64_t framesPainted_ = 0;
};

// The window's size in dip: the launch options' size, 375 x 667 by default.
void setWindowSize(int width, int height);
QSize windowSize();
// The window, created on first use.
PhoneWindow* phoneWindow();
bool windowExists();

}  // namespace platform
