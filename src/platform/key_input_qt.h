#pragma once
// Private to the runtime: keys handed to the window as a keyboard's come,
// through Qt's handling of window-system input, which gives each to the view
// that has the keyboard. The screen driver types this way, so that its keys
// take the path a resident's take.

#include <QString>

class QWindow;

namespace platform {

// Presses and releases the key of each character of `text` on the window (a
// tab is the tab key). Handled before this returns.
void sendKeys(QWindow* window, const QString& text);

}  // namespace platform
