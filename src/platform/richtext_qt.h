#pragma once
// Private to the runtime: a RichText laid out by Qt. Runs without a font,
// colour or alignment of their own take those of the view that shows them;
// a paragraph takes the alignment of the first run that writes into it, and
// a line feed belongs to the paragraph it ends.

#include <QTextDocument>

#include <cstdint>
#include <memory>

#include "font.h"
#include "richtext.h"

namespace platform {

// The view's own text settings.
struct TextDefaults {
    Font font;
    std::uint32_t color = 0xFF000000;
    Align align = Align::Left;
};

// A document ready to draw; `wrap` breaks lines at `width`, else lines run on.
std::unique_ptr<QTextDocument> makeDocument(const RichText& text, const TextDefaults& defaults, double width,
                                            bool wrap);

// The height of makeDocument(text, defaults, width, wrap) for a width > 0.
double documentHeight(const RichText& text, const TextDefaults& defaults, double width, bool wrap);

}  // namespace platform
