#pragma once
// Private to the runtime: the phone-sized window. Its root is the key
// controller's widget; overlays (dialogs, the progress indicator, toasts)
// stand above it in fixed layers.

#include <QWidget>

namespace platform {

constexpr double navigationBarHeight = 44;

// The layers above the key controller, bottom to top. Message boxes and
// dialogs stand above the progress indicator, so one that appears while a
// load is under way (a push message, the new-version prompt) can be answered.
enum class OverlayLayer { Indicator = 1, Dialog = 2, Toast = 3 };

// The window of the application.
class PhoneWindow : public QWidget {
public:
    PhoneWindow(int width, int height);
    // Makes `root` fill the window, in place of the previous root (which goes out of sight).
    void setRoot(QWidget* root);
    QWidget* root() const { return root_; }
    // Shows an overlay widget in its layer, above every lower layer.
    void addOverlay(QWidget* overlay, OverlayLayer layer);
    // Raises the overlays in layer order (after a new one appeared).
    void restack();

private:
    QWidget* root_ = nullptr;
};

// The window's size in dip: the launch options' size, 375 x 667 by default.
void setWindowSize(int width, int height);
QSize windowSize();
// The window, created on first use.
PhoneWindow* phoneWindow();
bool windowExists();

}  // namespace platform
