#pragma once
// Private to the runtime: the dialogs now open, for the screen inspector.

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "view.h"

namespace platform {

struct OpenDialog {
    std::string title;
    std::string text;
    PanelPtr content;  // a custom dialog's content panel, else null
    std::vector<std::string> buttons;
    std::vector<QPointer<QWidget>> buttonWidgets;
    QPointer<QWidget> overlay;  // the window-wide area around the box
    QPointer<QWidget> box;
    QPointer<QWidget> textArea;  // the box's text, scrolling when taller than its room
    bool waiting = false;        // a simple message box not shown yet, waiting for its turn
};

// Open dialogs: those shown, the oldest first (the newest is on top), then the
// simple message boxes waiting for their turn, in the order they will come.
std::vector<OpenDialog> openDialogs();
// Closes every open dialog without an answer: nobody hears of it.
void dismissDialogs();

}  // namespace platform
