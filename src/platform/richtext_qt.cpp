#include "richtext_qt.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>
#include <optional>
#include <vector>

#include "fonts_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

// The character format of a font and colour. Texts use few of them, so they
// are made once: a format's font then carries its resolved font engines from
// one text to the next.
QTextCharFormat charFormat(const Font& font, std::uint32_t color) {
    struct Made {
        Font font;
        std::uint32_t color;
        QTextCharFormat format;
    };
    static std::vector<Made> made;
    for (const Made& m : made)
        if (m.font == font && m.color == color) return m.format;
    constexpr std::size_t kept = 64;  // sizes scaled per screen stay far below
    if (made.size() == kept) made.clear();
    QTextCharFormat format;
    format.setFont(toQFont(font));
    format.setForeground(toQColor(color));
    made.push_back({font, color, format});
    return format;
}

}  // namespace

std::unique_ptr<QTextDocument> makeDocument(const RichText& text, const TextDefaults& defaults, double width,
                                            bool wrap) {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setUndoRedoEnabled(false);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document->setDefaultTextOption(option);
    document->setDefaultFont(toQFont(defaults.font));

    QTextCursor cursor(document.get());
    std::vector<std::optional<Align>> paragraphAlign(1);
    for (const RichRun& run : text.runs) {
        const QTextCharFormat format = charFormat(run.font.value_or(defaults.font), run.color.value_or(defaults.color));
        QString chunk = QString::fromStdString(run.text);
        const QStringList lines = chunk.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                cursor.insertBlock(QTextBlockFormat(), format);
                paragraphAlign.emplace_back();
            }
            if (!lines[i].isEmpty()) cursor.insertText(lines[i], format);
            // A paragraph takes the alignment of the first run that writes into
            // it; a line feed belongs to the paragraph it ends, so an empty
            // paragraph takes the alignment of the run that ends it.
            const bool endsHere = i + 1 < lines.size();
            if ((!lines[i].isEmpty() || endsHere) && run.align && !paragraphAlign.back())
                paragraphAlign.back() = run.align;
        }
    }
    QTextBlock block = document->begin();
    for (std::size_t i = 0; block.isValid() && i < paragraphAlign.size(); block = block.next(), ++i) {
        QTextCursor blockCursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(toQtAlignment(paragraphAlign[i].value_or(defaults.align)));
        blockCursor.setBlockFormat(format);
    }
    document->setTextWidth(width > 0 ? width : -1);
    return document;
}

namespace {

// A stretch of a paragraph in one font and colour.
struct Span {
    int start = 0;
    int length = 0;
    Font font;
    std::uint32_t color = 0;
};

// One paragraph of a document: its text, its spans and the font of the run
// that opened it (which sets the height of an empty one).
struct Paragraph {
    QString text;
    std::vector<Span> spans;
    Font opening;
};

// Text that the system font draws by itself: Latin letters and the usual
// punctuation. Other characters may come from stand-in fonts, whose choice
// and metrics a document settles in its own way, and tabs and control
// characters (some of which open paragraphs) are laid out by a document's
// own rules: text with any of them is measured on a document.
bool measurable(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool latin = u == u'\n' || (u >= 0x20 && u < 0x250 && !(u >= 0x7F && u < 0xA0));
        const bool punctuation = (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205E) || u == 0x20AC;
        if (!latin && !punctuation) return false;
    }
    return true;
}

// Icon fonts lack most letters, and the fonts that stand in for them can
// measure differently outside a document: text in them is measured on one.
bool textFont(const Font& font) {
    return font.family == Font::Family::System || font.family == Font::Family::SystemBold;
}

// The height in 1/64 dip that a document gives a paragraph, or nothing for
// a paragraph with a line that cannot be broken narrow enough (a document
// lays those out wider than asked).
std::optional<std::int64_t> paragraphHeight(const Paragraph& paragraph, const Font& defaultFont,
                                            const QTextOption& option, double width) {
    // A document's fonts come through its character formats, resolved against its own font.
    const QFont documentFont = toQFont(defaultFont);
    QFont font = documentFont;
    if (paragraph.spans.size() < 2) {
        const Font& own = paragraph.spans.empty() ? paragraph.opening : paragraph.spans.front().font;
        font = charFormat(own, 0).font().resolve(documentFont);
    }
    QTextLayout layout(paragraph.text, font);
    layout.setTextOption(option);
    if (paragraph.spans.size() > 1) {
        // A document shapes each span on its own, so the layout is split where a document splits.
        QList<QTextLayout::FormatRange> formats;
        for (const Span& span : paragraph.spans)
            formats.append({span.start, span.length, charFormat(span.font, span.color)});
        layout.setFormats(formats);
    }
    const std::int64_t available = std::llround(width * 64);
    std::int64_t height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        if (std::llround(line.naturalTextWidth() * 64) > available) return std::nullopt;
        // A document advances by each line's height rounded up to whole dip.
        height += std::llround(std::ceil(line.ascent() + line.descent() + line.leading()) * 64);
    }
    layout.endLayout();
    return height;
}

}  // namespace

double documentHeight(const RichText& text, const TextDefaults& defaults, double width, bool wrap) {
    std::vector<Paragraph> paragraphs(1);
    paragraphs.back().opening = defaults.font;
    for (const RichRun& run : text.runs) {
        const Font font = run.font.value_or(defaults.font);
        const std::uint32_t color = run.color.value_or(defaults.color);
        const QString chunk = QString::fromStdString(run.text);
        if (!measurable(chunk) || (!chunk.isEmpty() && !textFont(font)))
            return makeDocument(text, defaults, width, wrap)->size().height();
        const QStringList lines = chunk.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                paragraphs.emplace_back();
                paragraphs.back().opening = font;
            }
            if (lines[i].isEmpty()) continue;
            Paragraph& paragraph = paragraphs.back();
            const int length = static_cast<int>(lines[i].size());
            // A document keeps neighbouring runs of one character format as one.
            if (!paragraph.spans.empty() &&
                charFormat(paragraph.spans.back().font, paragraph.spans.back().color) == charFormat(font, color))
                paragraph.spans.back().length += length;
            else
                paragraph.spans.push_back({static_cast<int>(paragraph.text.size()), length, font, color});
            paragraph.text += lines[i];
        }
    }
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    std::int64_t height = 0;
    for (const Paragraph& paragraph : paragraphs) {
        const auto measured = paragraphHeight(paragraph, defaults.font, option, width);
        if (!measured) return makeDocument(text, defaults, width, wrap)->size().height();
        height += *measured;
    }
    return static_cast<double>(height) / 64;
}

}  // namespace platform
