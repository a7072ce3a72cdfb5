// TextField: a one-line field. Only the user's edits (typing, the clear
// button) raise `TextChanged` (old, new), on a later turn; text set by code
// raises nothing, as on a phone.

#include <QLineEdit>

#include "fonts_qt.h"
#include "keyboard_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

// The field's text is kept in `last`, which `text()` returns and each user edit updates.
struct TextFieldImpl : View::Impl {
    explicit TextFieldImpl(QLineEdit* w) : View::Impl(w) {
        w->setFont(toQFont(Font::system(17)));
        w->setTextMargins(6, 0, 6, 0);
        applyStyleSheet();
        // `textEdited` is emitted for the user's edits but not for `setText`, so text set by code
        // raises nothing here.
        QObject::connect(w, &QLineEdit::textEdited, w, [this, w](const QString& now) {
            // The old text is copied before `last` is overwritten, so the event carries both the
            // old and the new text.
            std::string previous = last;
            last = now.toStdString();
            if (ViewPtr view = viewOf(w)) view->raise("TextChanged", {previous, last});
        });
    }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget.data()); }
    void styleChanged() override { applyStyleSheet(); }
    void applyStyleSheet() {
        if (!widget) return;
        // A style colour with zero alpha falls back to white. For example, 0x00FF0000 gives white,
        // and 0x80FF0000 is used as given.
        QColor background = (style.color >> 24) != 0 ? toQColor(style.color) : QColor(Qt::white);
        // With no border in the style, the field gets a 1 px grey border and a corner radius of 5;
        // with one, it takes the style's width, colour and radius.
        QColor border = style.borderWidth > 0 ? toQColor(style.borderColor) : QColor(0xC8, 0xC7, 0xCC);
        double radius = style.borderWidth > 0 ? style.cornerRadius : 5;
        double borderWidth = style.borderWidth > 0 ? style.borderWidth : 1;
        widget->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: %2px solid %3; border-radius: %4px; "
                                             "color: black; }")
                                  .arg(background.name(QColor::HexArgb))
                                  .arg(borderWidth)
                                  .arg(border.name(QColor::HexArgb))
                                  .arg(radius));
    }

    std::string last;  // the text before the next edit
};

TextFieldImpl& state(const TextField& field) { return *static_cast<TextFieldImpl*>(field.impl()); }

}  // namespace

TextField::TextField(std::unique_ptr<Impl> impl) : View(Kind::TextField, std::move(impl)) {}

std::shared_ptr<TextField> TextField::create(Module* module, const std::string& prefix) {
    auto field = std::make_shared<TextField>(std::make_unique<TextFieldImpl>(new QLineEdit));
    field->setEvents(module, prefix);
    return field;
}

std::string TextField::text() const { return state(*this).last; }

void TextField::setText(const std::string& text) {
    TextFieldImpl& s = state(*this);
    // `last` is updated here because `setText` raises no `textEdited` to update it.
    s.last = text;
    if (QLineEdit* edit = s.edit()) edit->setText(QString::fromStdString(text));
}

void TextField::setHint(const std::string& hint) {
    if (QLineEdit* edit = state(*this).edit()) edit->setPlaceholderText(QString::fromStdString(hint));
}

void TextField::setClearButton(bool shown) {
    if (QLineEdit* edit = state(*this).edit()) edit->setClearButtonEnabled(shown);
}

void TextField::requestFocus() {
    if (QLineEdit* edit = state(*this).edit()) giveKeyboard(edit);
}

bool TextField::hasFocus() const {
    QLineEdit* edit = state(*this).edit();
    // Counts as focused only while it is its window's focus widget and is visible.
    return edit && edit->window()->focusWidget() == edit && edit->isVisible();
}

void TextField::clearFocus() {
    if (QLineEdit* edit = state(*this).edit()) takeKeyboard(edit);
}

}  // namespace platform
