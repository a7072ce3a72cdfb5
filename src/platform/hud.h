#pragma once
// The progress indicator and toasts. The indicator belongs to the object that
// shows it; showing it again only changes its text, hiding it when hidden does
// nothing; while shown it covers the window and takes every touch (message
// boxes and dialogs stand above it and are answered as usual). Toasts let
// touches through and vanish after 1.5 s (short) or 3 s (long).

#include <memory>
#include <string>
#include <vector>

#include "value.h"

namespace platform {

class Hud : public Object {
public:
    Hud();
    ~Hud() override;
    void showProgress(const std::string& text);
    void hideProgress();
    bool progressShown() const;
    std::string progressText() const;
    void toast(const std::string& text, bool longDuration = false);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
using HudPtr = std::shared_ptr<Hud>;

// A toast as it was shown.
struct ToastInfo {
    std::string text;
    bool longDuration = false;
};
// Every toast shown so far, oldest first (the screen inspector).
const std::vector<ToastInfo>& toastsShown();
// The toasts on screen now, oldest first.
std::vector<ToastInfo> toastsOnScreen();

}  // namespace platform
