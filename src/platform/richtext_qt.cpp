#include "richtext_qt.h"

#include <QTextBlock>
#include <QTextCursor>

#include <vector>

#include "fonts_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

Qt::Alignment toQt(Align align) {
    switch (align) {
        case Align::Center: return Qt::AlignHCenter;
        case Align::Right: return Qt::AlignRight;
        case Align::Left: break;
    }
    return Qt::AlignLeft;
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
        QTextCharFormat format;
        format.setFont(toQFont(run.font.value_or(defaults.font)));
        format.setForeground(toQColor(run.color.value_or(defaults.color)));
        QString chunk = QString::fromStdString(run.text);
        const QStringList lines = chunk.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                cursor.insertBlock(QTextBlockFormat(), format);
                paragraphAlign.emplace_back();
            }
            if (!lines[i].isEmpty()) cursor.insertText(lines[i], format);
            // A paragraph takes the alignment of the first run that writes into it or opens it.
            if ((!lines[i].isEmpty() || i > 0) && run.align && !paragraphAlign.back())
                paragraphAlign.back() = run.align;
        }
    }
    QTextBlock block = document->begin();
    for (std::size_t i = 0; block.isValid() && i < paragraphAlign.size(); block = block.next(), ++i) {
        QTextCursor blockCursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(toQt(paragraphAlign[i].value_or(defaults.align)));
        blockCursor.setBlockFormat(format);
    }
    document->setTextWidth(width > 0 ? width : -1);
    return document;
}

}  // namespace platform
