// TextView: multi-line text on a QTextEdit, wrapped at the view's width and
// scrolled by the wheel, with no scroll bars, as a phone's text view. Read
// only, it takes neither focus nor a text cursor, and a press selects nothing.

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

#include "fonts_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

// The Qt side of a text view: its editor widget and the settings it was given.
struct TextViewImpl : View::Impl {
    explicit TextViewImpl(QTextEdit* w) : View::Impl(w) {
        w->setFrameShape(QFrame::NoFrame);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->setLineWrapMode(QTextEdit::WidgetWidth);
        w->setAcceptRichText(false);
        // The text starts at the view's edges, like a label's.
        w->document()->setDocumentMargin(0);
        w->setFont(toQFont(font));
        setAlignment(Align::Left);
        setEditable(false);
        applyColors();
    }
    QTextEdit* edit() const { return static_cast<QTextEdit*>(widget.data()); }

    void setAlignment(Align align) {
        QTextEdit* w = edit();
        if (!w) return;
        QTextOption option = w->document()->defaultTextOption();
        option.setAlignment(toQtAlignment(align));
        // A word longer than the line is broken rather than cut off.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        w->document()->setDefaultTextOption(option);
    }

    void setEditable(bool on) {
        editable = on;
        QTextEdit* w = edit();
        if (!w) return;
        w->setReadOnly(!on);
        w->setTextInteractionFlags(on ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
        w->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    }

    void styleChanged() override { applyColors(); }
    void applyColors() {
        QTextEdit* w = edit();
        if (!w) return;
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, (style.color >> 24) != 0 ? toQColor(style.color) : QColor(Qt::transparent));
        palette.setColor(QPalette::Text, toQColor(textColor));
        w->setPalette(palette);
    }

    // The document laid out at the view's width, apart from the one on screen,
    // which Qt lays out only when the widget is shown.
    std::unique_ptr<QTextDocument> laidOut() const {
        std::unique_ptr<QTextDocument> document(edit() ? edit()->document()->clone() : new QTextDocument);
        document->setTextWidth(width);
        return document;
    }

    Font font = Font::system(17);
    std::uint32_t textColor = 0xFF000000;
    bool editable = false;
};

TextViewImpl& state(const TextView& view) { return *static_cast<TextViewImpl*>(view.impl()); }

}  // namespace

TextView::TextView(std::unique_ptr<Impl> impl) : View(Kind::TextView, std::move(impl)) {}

std::shared_ptr<TextView> TextView::create(Module* module, const std::string& prefix) {
    auto view = std::make_shared<TextView>(std::make_unique<TextViewImpl>(new QTextEdit));
    view->setEvents(module, prefix);
    return view;
}

void TextView::setText(const std::string& text) {
    if (QTextEdit* edit = state(*this).edit()) edit->setPlainText(QString::fromStdString(text));
}

std::string TextView::text() const {
    QTextEdit* edit = state(*this).edit();
    return edit ? edit->toPlainText().toStdString() : std::string();
}

void TextView::setFont(const Font& font) {
    TextViewImpl& s = state(*this);
    s.font = font;
    if (QTextEdit* edit = s.edit()) edit->setFont(toQFont(font));
}

void TextView::setTextAlignment(Align align) { state(*this).setAlignment(align); }

void TextView::setTextColor(std::uint32_t argb) {
    TextViewImpl& s = state(*this);
    s.textColor = argb;
    s.applyColors();
}

void TextView::setEditable(bool editable) { state(*this).setEditable(editable); }

bool TextView::editable() const { return state(*this).editable; }

double TextView::textHeight() const { return state(*this).laidOut()->size().height(); }

int TextView::lineCount() const {
    const std::unique_ptr<QTextDocument> document = state(*this).laidOut();
    document->size();  // lays the document out
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (const QTextLayout* layout = block.layout()) lines += layout->lineCount();
    return lines;
}

}  // namespace platform
