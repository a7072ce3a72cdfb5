#pragma once
// Private to the runtime: text that does not fit its box is drawn as a phone
// draws it, never as a partial line: the whole lines that fit, the last of
// them ending with "…" when text is left out, and a line too wide for the
// box (a single-line text) ending with "…" too. Text that fits is untouched.

#include <QFont>
#include <QString>
#include <QTextDocument>

namespace platform {

// Shortens `document`, laid out at its text width, so that it shows only
// whole lines within `width` by `height`; true when something was left out.
bool fitDocument(QTextDocument& document, double width, double height);

// How tall the first `lines` lines of `document` are, laid out at its text
// width (all of it when it has fewer): the height that fitDocument keeps to
// at most that many lines.
double heightOfLines(QTextDocument& document, int lines);

// `text` shortened with "…" where a line is wider than `width` in `font`;
// `cut` tells whether it was.
QString fitLines(const QString& text, const QFont& font, double width, bool& cut);

}  // namespace platform
