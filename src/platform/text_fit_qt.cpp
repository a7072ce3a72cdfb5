#include "text_fit_qt.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

const QString ellipsis = QStringLiteral("\u2026");
// Widgets round their edges to whole pixels: a line may reach this far past the box.
constexpr double slack = 1;

// One laid-out line of a document: where its text lies in the document and
// where the line ends below the document's top.
struct Line {
    int start = 0;
    int end = 0;
    double bottom = 0;
    bool tooWide = false;
    bool blank = false;  // nothing to draw: empty, or spaces only
};

std::vector<Line> linesOf(QTextDocument& document, double width) {
    document.documentLayout()->documentSize();  // lays the whole document out
    std::vector<Line> lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout) continue;
        const QString text = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            lines.push_back({block.position() + line.textStart(),
                             block.position() + line.textStart() + line.textLength(),
                             layout->position().y() + line.y() + line.height(),
                             line.naturalTextWidth() > width + slack,
                             text.mid(line.textStart(), line.textLength()).trimmed().isEmpty()});
        }
    }
    return lines;
}

bool isSpace(QChar c) { return c.isSpace() || c == QChar::LineSeparator; }

// The format of the text before `position`: an "…" put there is drawn in it.
QTextCharFormat formatBefore(QTextDocument& document, int position) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    return cursor.charFormat();
}

// The width of "…" drawn at `position`.
double ellipsisWidthAt(QTextDocument& document, int position) {
    const QFont font = formatBefore(document, position).font().resolve(document.defaultFont());
    return QFontMetricsF(font).horizontalAdvance(ellipsis);
}

// Where a line is cut so that its text and "…" fit `width`; spaces before the cut go too.
int cutPosition(QTextDocument& document, const Line& line, double width) {
    const QTextBlock block = document.findBlock(line.start);
    const QTextLayout* layout = block.layout();
    const int base = block.position();
    const QTextLine laid = layout->lineForTextPosition(line.start - base);
    const QString text = block.text();
    const double lineLeft = laid.cursorToX(line.start - base);
    // The "…" takes the format of the text before the cut, so each cut is measured with its own.
    const auto fits = [&](int at) {
        return laid.cursorToX(at - base) - lineLeft + ellipsisWidthAt(document, at) <= width;
    };
    int high = line.end;
    while (true) {
        // The widest start of the line up to `high` that fits, found by halving (a single line may be long).
        int low = line.start;
        while (low < high) {
            const int middle = low + (high - low + 1) / 2;
            if (fits(middle))
                low = middle;
            else
                high = middle - 1;
        }
        int cut = low;
        while (cut > line.start && !layout->isValidCursorPosition(cut - base)) --cut;
        while (cut > line.start && isSpace(text.at(cut - 1 - base))) --cut;
        // Moved back into text of another format, the cut may no longer fit: then it goes further back.
        if (cut == line.start || fits(cut)) return cut;
        high = cut - 1;
    }
}

// Replaces the document's text from `cut` to `end` with "…" in the format of the text before it.
void endWithEllipsis(QTextDocument& document, int cut, int end) {
    const QTextCharFormat format = formatBefore(document, cut);
    QTextCursor cursor(&document);
    cursor.setPosition(cut);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(ellipsis, format);
}

}  // namespace

bool fitDocument(QTextDocument& document, double width, double height) {
    const std::vector<Line> lines = linesOf(document, width);
    if (lines.empty()) return false;
    // The first line is shown even in a box too low for it, as a phone shows it.
    std::size_t shown = 1;
    while (shown < lines.size() && lines[shown].bottom <= height + slack) ++shown;
    // Blank lines past the box leave nothing out: the text is drawn as it is.
    bool hidden = false;
    for (std::size_t i = shown; i < lines.size(); ++i) hidden = hidden || !lines[i].blank;
    bool tooWide = false;
    for (std::size_t i = 0; i < shown; ++i) tooWide = tooWide || lines[i].tooWide;
    if (!hidden && !tooWide) return false;

    // Cuts are found on the laid-out lines, then made from the last line up,
    // so that each leaves the positions of the lines above it as they were.
    std::vector<std::pair<int, int>> cuts;
    for (std::size_t i = shown; i-- > 0;) {
        const bool last = hidden && i + 1 == shown;
        if (last || lines[i].tooWide) cuts.emplace_back(cutPosition(document, lines[i], width), lines[i].end);
    }
    if (hidden) {
        QTextCursor rest(&document);
        rest.setPosition(lines[shown - 1].end);
        rest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        rest.removeSelectedText();
    }
    for (const auto& [cut, end] : cuts) endWithEllipsis(document, cut, end);
    return true;
}

double heightOfLines(QTextDocument& document, int lines) {
    const std::vector<Line> laid = linesOf(document, document.textWidth());
    if (laid.empty() || lines <= 0) return 0;
    return laid[std::min<std::size_t>(static_cast<std::size_t>(lines), laid.size()) - 1].bottom;
}

QString fitLines(const QString& text, const QFont& font, double width, bool& cut) {
    cut = false;
    const QFontMetricsF metrics(font);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) <= width + slack) continue;
        line = metrics.elidedText(line, Qt::ElideRight, width);
        cut = true;
    }
    return cut ? lines.join(QLatin1Char('\n')) : text;
}

}  // namespace platform
