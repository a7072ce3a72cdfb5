#pragma once
// Private to the runtime: when the web engine comes up. Loading and starting
// it takes far longer than showing the window, and nothing on the first frame
// needs it, so it is brought up right after the first frame of a window is on
// screen (or soon after the first web view when no window shows). Web views
// made before then wait for it.

#include <functional>

class QObject;

namespace platform {

class WebEngine;

namespace webengine {

// Runs `ready` once the engine is up: at once when it already is, else when
// it comes up, in the order of the calls. Nothing runs once `context` is gone.
void whenStarted(QObject* context, std::function<void()> ready);
bool started();
// The engine once started; null when its plugin could not be loaded (logged).
WebEngine* engine();

// Deletes every page of the engine; the runtime calls it before the
// application object goes, since the pages must go before their profile.
void releasePages();

}  // namespace webengine
}  // namespace platform
