#pragma once
// Private to the runtime: the fonts of views as Qt fonts. The two icon fonts
// are loaded from the installed font packages.

#include <QFont>

#include "font.h"

namespace platform {

// Loads FontAwesome and Material Icons once; throws Error naming a missing font file.
void loadIconFonts();
// A font size is in points, and one point is one dip: the Qt font gets that pixel size.
QFont toQFont(const Font& font);
// A text alignment across the line as Qt's.
Qt::Alignment toQtAlignment(Align align);

}  // namespace platform
