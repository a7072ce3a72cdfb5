// Button: a tappable text with its own colours, border and shadow; it takes
// every tap on it and raises `Click` under its prefix. A text too wide for
// the button inside its border ends with "…".

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>

#include "fonts_qt.h"
#include "button_impl_qt.h"
#include "drag_qt.h"
#include "text_fit_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

struct ButtonImpl;

// The widget of a button.
class ButtonWidget : public StyledWidget {
public:
    ButtonImpl* owner = nullptr;

protected:
    void paintContent(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        setPressed(true);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        if (down_) setPressed(rect().contains(event->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        bool tapped = down_ && pressed_ && releaseIsTap(this, *event);
        down_ = false;
        setPressed(false);
        if (!tapped) return;
        if (ViewPtr view = viewOf(this)) view->raise("Click");
    }

private:
    void setPressed(bool pressed) {
        if (pressed) down_ = true;
        pressed_ = pressed;
        update();
    }
    bool down_ = false;
    bool pressed_ = false;
    friend struct ButtonImpl;
};

struct ButtonImpl : View::Impl {
    explicit ButtonImpl(ButtonWidget* w) : View::Impl(w) { w->owner = this; }
    ~ButtonImpl() override {
        if (auto* w = static_cast<ButtonWidget*>(widget.data())) w->owner = nullptr;
    }
    void changed() {
        if (widget) widget->update();
    }
    // The text as drawn in the button's width inside its border.
    QString shown(bool& cut) const {
        const double room = widget ? widget->width() - 2 * style.borderWidth : 0;
        return fitLines(QString::fromStdString(text), toQFont(font), room, cut);
    }

    std::string text;
    std::uint32_t textColor = 0xFF007AFF;
    std::optional<std::uint32_t> pressedTextColor;
    Font font = Font::system(15);
};

void ButtonWidget::paintContent(QPainter& painter) {
    if (!owner) return;
    std::uint32_t color = owner->textColor;
    // Without a pressed colour of its own, a pressed button dims its text.
    if (pressed_) color = owner->pressedTextColor.value_or((color & 0x00FFFFFF) | 0x66000000);
    painter.setPen(toQColor(color));
    painter.setFont(toQFont(owner->font));
    bool cut = false;
    painter.drawText(rect(), Qt::AlignCenter, owner->shown(cut));
}

ButtonImpl& state(const Button& button) { return *static_cast<ButtonImpl*>(button.impl()); }

}  // namespace

bool buttonCut(const Button& button) {
    bool cut = false;
    state(button).shown(cut);
    return cut;
}

Button::Button(std::unique_ptr<Impl> impl) : View(Kind::Button, std::move(impl)) {}

std::shared_ptr<Button> Button::create(Module* module, const std::string& prefix) {
    auto button = std::make_shared<Button>(std::make_unique<ButtonImpl>(new ButtonWidget));
    button->setEvents(module, prefix);
    return button;
}

void Button::setText(const std::string& text) {
    state(*this).text = text;
    state(*this).changed();
}

std::string Button::text() const { return state(*this).text; }

void Button::setTextColor(std::uint32_t argb) {
    state(*this).textColor = argb;
    state(*this).changed();
}

void Button::setPressedTextColor(std::uint32_t argb) {
    state(*this).pressedTextColor = argb;
    state(*this).changed();
}

void Button::setFont(const Font& font) {
    state(*this).font = font;
    state(*this).changed();
}

void Button::setShadow(std::uint32_t argb, double offsetX, double offsetY, double opacity) {
    QWidget* widget = impl()->widget;
    if (!widget) return;
    auto* shadow = new QGraphicsDropShadowEffect;
    QColor color = toQColor(argb);
    color.setAlphaF(std::clamp(opacity, 0.0, 1.0) * color.alphaF());
    shadow->setColor(color);
    shadow->setOffset(offsetX, offsetY);
    shadow->setBlurRadius(0);
    widget->setGraphicsEffect(shadow);  // the widget owns the effect and drops the previous one
}

}  // namespace platform
