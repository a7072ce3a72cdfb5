#include <array>
#include <string_view>

#include "module.h"

// How each kind of event reaches its module. This table is the only place
// that decides it.
//
// Queued to a later turn of the main loop (the raiser goes on first):
//   click                taps on buttons and panels, and a message box's button
//                        ("msg_click" and any other prefix)
//   longclick            long presses
//   barbuttonclick       the title bar's buttons
//   textchanged          a text field's text
//   result               an asynchronous message box ("msgbox_result") and a
//                        custom dialog ("dialog_result")
//   active, inactive, foreground, remotenotification
//                        lifecycle events other than start and background
//   reachend, visiblerangechanged
//                        the list view's notices that may wait for the scroll to end
//
// Delivered at once, inside the raiser's call (everything not listed above),
// among them: overrideurl (its answer is needed), jobdone, start, background,
// resize, scrollchanged, itemclick (a class module's item tap), selectedchanged,
// markerclick, infowindowclick, fcmconnected.

namespace platform {

namespace {

constexpr std::array<std::string_view, 11> queuedEvents = {
    "click",      "longclick",          "barbuttonclick", "textchanged",         "result",
    "active",     "inactive",           "foreground",     "remotenotification",  "reachend",
    "visiblerangechanged",
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

Delivery deliveryOf(std::string_view event) {
    for (std::string_view queued : queuedEvents)
        if (sameIgnoringCase(event, queued)) return Delivery::Later;
    return Delivery::AtOnce;
}

}  // namespace platform
