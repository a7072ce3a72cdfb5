#pragma once
// Private to the runtime: which view has the keyboard while message boxes and
// dialogs are shown. Qt hands a key to the window's focus widget whatever
// stands over it, so a box that covers the screen takes the keyboard as it
// opens and gives it back as it closes, as a phone's alert does.

class QWidget;

namespace platform {

// A box has come on top of the others: it takes the keyboard, into its first
// view that takes typing, else into the box itself, which must swallow keys.
void boxOpened(QWidget* box);
// A box is closing, still shown: the view that had the keyboard when it opened
// has it again, if it is still in sight; a box closing under another passes
// that view on to the one above it.
void boxClosing(QWidget* box);

// The keyboard must stay inside `box` (a tab, or the view that has it going
// out of sight): a view of the box in sight keeps it, else it goes to the
// box's first view in sight that takes typing, else into the box.
void keepKeyboardIn(QWidget* box);

// A view asks for the keyboard. Under a box it gets it only when the boxes
// over it close; until then the keys stay theirs.
void giveKeyboard(QWidget* view);
// A view gives the keyboard up: the keyboard closes, and when the boxes over
// the view close it does not get it back.
void takeKeyboard(QWidget* view);

}  // namespace platform
