#pragma once
// Private to the runtime: when the web engine comes up. Starting it takes far
// longer than showing the window, and nothing on the first frame needs it, so
// it is brought up right after the first frame of a window is on screen (or
// soon after the first web view when no window shows). Web views made before
// then wait for it; at the runtime's end their pages go before the profile.

#include <functional>

class QObject;
class QWebEnginePage;

namespace platform::webengine {

// Runs `ready` once the engine is up: at once when it already is, else when
// it comes up, in the order of the calls. Nothing runs once `context` is gone.
void whenStarted(QObject* context, std::function<void()> ready);
bool started();

// Pages made for web views, deleted by releasePages().
void track(QWebEnginePage* page);

// Deletes every live page of the engine's profile; the runtime calls it
// before the application object goes.
void releasePages();

}  // namespace platform::webengine
