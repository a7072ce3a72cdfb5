#pragma once
// ProgressGuard: hides a progress indicator when the loader that showed it
// leaves its scope, on every path (success, failure, or an error thrown).

#include <string>
#include <utility>

#include "platform/hud.h"

namespace civora {

// Scope guard that hides a shown progress indicator.
class ProgressGuard {
public:
    ProgressGuard(platform::HudPtr hud, const std::string& text) : hud_(std::move(hud)) { hud_->showProgress(text); }
    ~ProgressGuard() { hud_->hideProgress(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    platform::HudPtr hud_;
};

}  // namespace civora
