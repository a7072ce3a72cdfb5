#pragma once
// Private to the runtime: the banner of a fired notification, as a phone
// shows one at the top of the screen for a few seconds: a few lines of its
// text at most, the last ending with "…" when text is left out. It takes the
// touches that land on it: a tap closes it and reaches nothing under it.

#include <optional>
#include <string>

namespace platform {

// How long a banner stays, in ms.
constexpr int bannerMs = 4000;
// The most lines of text a banner shows.
constexpr int bannerLines = 4;

// Shows `text` in the banner, in place of the text shown, for bannerMs from now.
void showBanner(const std::string& text);
// Takes the banner out of the window (the end of a run).
void removeBanner();
// Tests: while held, a banner stays until a tap closes it; let go, it stays
// bannerMs from then.
void holdBanner(bool held);

// The banner in sight: the notification's text, the text as drawn, its lines and height in dip.
struct BannerShown {
    std::string text;
    std::string shown;
    int lines = 0;
    double height = 0;
};
std::optional<BannerShown> shownBanner();

}  // namespace platform
