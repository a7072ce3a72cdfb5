#include "key_input_qt.h"

#include <QEvent>
#include <QWindow>

// Qt's entry for key input from a window system, the one its own test library
// uses: it hands the event to the application's input handling at once, on
// this thread, to the window's view that has the keyboard.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace platform {

namespace {

// The key a keyboard reports for a character: the tab key, a Latin letter or
// sign by its upper-case code (as Qt numbers them), none for other characters.
int keyOf(char32_t c) {
    if (c == U'\t') return Qt::Key_Tab;
    if (c >= 0x20 && c < 0x7F) return static_cast<int>(QChar::toUpper(c));
    return 0;
}

}  // namespace

void sendKeys(QWindow* window, const QString& text) {
    if (!window) return;
    for (char32_t c : text.toUcs4()) {
        const QString typed = QString::fromUcs4(&c, 1);
        qt_handleKeyEvent(window, QEvent::KeyPress, keyOf(c), Qt::NoModifier, typed, false, 1);
        qt_handleKeyEvent(window, QEvent::KeyRelease, keyOf(c), Qt::NoModifier, typed, false, 1);
    }
}

}  // namespace platform
