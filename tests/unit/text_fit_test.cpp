// Text fitted to its box as a phone draws it: the whole lines that fit, the
// last one ending with "…" when text is left out, a line too wide ending
// with "…", and text that fits left exactly as it was.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <string>

#include "platform/fonts_qt.h"
#include "platform/richtext.h"
#include "platform/richtext_qt.h"
#include "platform/text_fit_qt.h"

namespace {

using platform::Font;
using platform::RichText;
using platform::RichTextBuilder;

const platform::TextDefaults kDefaults{Font::system(17), 0xFF000000, platform::Align::Left};

RichText plain(const std::string& text) {
    RichTextBuilder builder;
    builder.initialize();
    builder.append(text);
    return builder.result();
}

// The height of one line of the default font, as a document lays it out.
double lineHeight() { return platform::makeDocument(plain("Riga"), kDefaults, 300, true)->size().height(); }

int lineCount(QTextDocument& document) {
    document.size();  // lays it out
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// The document's lines as drawn, each with its natural width.
double widestLine(QTextDocument& document) {
    document.size();
    double widest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            widest = std::max(widest, block.layout()->lineAt(i).naturalTextWidth());
    return widest;
}

struct Fitted {
    std::string text;
    bool cut = false;
    int lines = 0;
    double widest = 0;
};

Fitted fit(const RichText& text, bool wrap, double width, double height) {
    auto document = platform::makeDocument(text, kDefaults, wrap ? width : -1, wrap);
    Fitted out;
    out.cut = platform::fitDocument(*document, width, height);
    out.text = document->toPlainText().toStdString();
    out.lines = lineCount(*document);
    out.widest = widestLine(*document);
    return out;
}

}  // namespace

TEST(TextFit, WholeLinesThatFitAndAnEllipsisWhereTextIsLeftOut) {
    const double line = lineHeight();
    // Room for "Via del Lungo…" and not one letter more.
    const double narrow = QFontMetricsF(platform::toQFont(kDefaults.font)).horizontalAdvance("Via del Lungo\u2026") + 0.5;
    const struct {
        const char* what;
        std::string text;
        bool wrap;
        double width;
        double height;
        std::string shown;
        bool cut;
        int lines;
    } cases[] = {
        {"three lines in the height of three", "Prima\nSeconda\nTerza", false, 300, 3 * line,
         "Prima\nSeconda\nTerza", false, 3},
        {"three lines in the height of two and a half", "Prima\nSeconda\nTerza", false, 300, 2.5 * line,
         "Prima\nSeconda\u2026", true, 2},
        {"blank lines past the box leave nothing out", "Prima\nSeconda\n \n", false, 300, 2 * line,
         "Prima\nSeconda\n \n", false, 4},
        {"a box lower than one line still shows the first", "Prima\nSeconda", false, 300, line / 2, "Prima\u2026",
         true, 1},
        {"a single line too wide", "Via del Lungo Canale della Bonifica", false, narrow, line,
         "Via del Lungo\u2026", true, 1},
        {"a single line that fits", "Via Roma", false, narrow, line, "Via Roma", false, 1},
        {"every too wide line of a single-line text", "Via del Lungo Canale\nVia del Lungo Fiume", false, narrow,
         2 * line, "Via del Lungo\u2026\nVia del Lungo\u2026", true, 2},
        {"wrapped words cut after the second line", "Via del Lungo Canale della Bonifica Bergamasca", true,
         narrow, 2 * line, "Via del Lungo\u2026", true, 2},
        {"the empty text", "", true, narrow, line, "", false, 1},
    };
    for (const auto& c : cases) {
        const Fitted fitted = fit(plain(c.text), c.wrap, c.width, c.height);
        if (c.wrap && c.cut) {
            // Wrapped lines break where the layout decides: the shown text is a start of the whole.
            ASSERT_GT(fitted.text.size(), std::string("\u2026").size()) << c.what;
            const std::string start = fitted.text.substr(0, fitted.text.size() - std::string("\u2026").size());
            EXPECT_EQ(c.text.rfind(start, 0), 0u) << c.what << ": " << fitted.text;
            EXPECT_EQ(fitted.text.substr(start.size()), "\u2026") << c.what;
            EXPECT_NE(start.back(), ' ') << c.what << ": no space before the ellipsis";
        } else {
            EXPECT_EQ(fitted.text, c.shown) << c.what;
        }
        EXPECT_EQ(fitted.cut, c.cut) << c.what;
        EXPECT_EQ(fitted.lines, c.lines) << c.what;
        EXPECT_LE(fitted.widest, c.width + 1) << c.what;
    }
}

TEST(TextFit, TheEllipsisTakesTheFormatOfTheTextBeforeIt) {
    RichTextBuilder builder;
    builder.initialize();
    builder.append("Titolo\n");
    builder.openFont(Font::bold(17));
    builder.openColor(0xFFFF0000);
    builder.append("Seconda riga in grassetto");
    builder.popAll();
    builder.append("\nTerza riga");
    auto document = platform::makeDocument(builder.result(), kDefaults, -1, false);
    ASSERT_TRUE(platform::fitDocument(*document, 400, 2.5 * lineHeight()));
    EXPECT_EQ(document->toPlainText().toStdString(), "Titolo\nSeconda riga in grassetto\u2026");
    QTextCursor atEnd(document.get());
    atEnd.movePosition(QTextCursor::End);
    EXPECT_TRUE(atEnd.charFormat().font().bold());
    EXPECT_EQ(atEnd.charFormat().foreground().color(), QColor(0xFF, 0, 0));
}

// Wide bold letters, then text in a small font.
RichText boldThenSmall(const std::string& bold, const std::string& small) {
    RichTextBuilder builder;
    builder.initialize();
    builder.openFont(Font::bold(40));
    builder.append(bold);
    builder.popAll();
    builder.openFont(Font::system(8));
    builder.append(small);
    builder.popAll();
    return builder.result();
}

TEST(TextFit, TheEllipsisIsMeasuredInTheFontItIsDrawnIn) {
    // A line that ends in the small font but is cut in the bold letters: its "…" is a wide bold one.
    const struct {
        const char* what;
        RichText text;
        bool wrap;
        double height;
    } cases[] = {
        {"a single line too wide", boldThenSmall("WWWWWWWW", " x"), false, 200},
        {"the last line shown of a wrapped text, whose next word went to the next line",
         boldThenSmall("WWWW", " xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), true, 10},
    };
    for (const auto& c : cases) {
        const Fitted fitted = fit(c.text, c.wrap, 200, c.height);
        EXPECT_TRUE(fitted.cut) << c.what;
        EXPECT_EQ(fitted.lines, 1) << c.what << ": " << fitted.text;
        EXPECT_LE(fitted.widest, 200 + 1) << c.what << ": " << fitted.text;
        EXPECT_EQ(fitted.text.substr(fitted.text.size() - std::string("\u2026").size()), "\u2026") << c.what;
    }
}
