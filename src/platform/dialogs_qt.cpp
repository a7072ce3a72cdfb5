// Message boxes and the custom dialog: overlays inside the window that dim
// what lies below and take its touches and keys. A button closes its dialog
// and raises the dialog's event through the delivery table; nothing runs a
// nested event loop. A box's text taller than the room it has scrolls in a
// text view, its buttons in sight. The window is dimmed once, under the top
// overlay, however many stand there. Simple message boxes are read in the
// order asked for: one asked for while another is shown waits for its OK.

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <deque>

#include "dialogs.h"
#include "dialogs_impl_qt.h"
#include "drag_qt.h"
#include "error.h"
#include "fonts_qt.h"
#include "keyboard_qt.h"
#include "module_ref.h"
#include "tap_widget_qt.h"
#include "touch_hold_qt.h"
#include "view_impl_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

constexpr int alertWidth = 270;
constexpr int padding = 16;
constexpr int buttonHeight = 44;
// A box leaves at least this much of the window above and below it.
constexpr int screenMargin = 40;
constexpr std::uint32_t tint = 0xFF007AFF;

// A button of a dialog: its text in the tint colour, tapped on release.
class DialogButton : public TapWidget {
public:
    DialogButton(QString text, std::function<void()> onTap) : TapWidget(std::move(onTap)), text_(std::move(text)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (pressed()) painter.fillRect(rect(), QColor(0xE5, 0xE5, 0xEA));
        painter.setPen(toQColor(tint));
        painter.setFont(toQFont(Font::system(17)));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The white box of a dialog: draws its title and separators, and keeps taps
// on it from counting as taps outside.
class DialogBox : public QWidget {
public:
    QString title;
    QRect titleRect;
    std::vector<QRect> separators;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF8, 0xF8, 0xF8));
        painter.drawRoundedRect(rect(), 13, 13);
        painter.setPen(Qt::black);
        painter.setFont(toQFont(Font::bold(17)));
        painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
        for (const QRect& line : separators) painter.fillRect(line, QColor(0xC8, 0xC7, 0xCC));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// The window-wide area of one dialog: dims the window when it is the top
// one, reports taps outside the box, and swallows the keys it gets while it
// has the keyboard.
class DialogOverlay : public QWidget {
public:
    DialogOverlay(const std::string& title, const std::string& text, PanelPtr content,
                  const std::vector<std::string>& buttons, std::function<void(DialogOverlay&, std::size_t)> onButton,
                  std::function<void(DialogOverlay&)> onOutside);
    void dismiss();

    OpenDialog record;
    bool simple = false;  // a simple message box: the next one waits for it

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        pressedOutside_ = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        bool outside = pressedOutside_ && releaseIsTap(this, *event);
        pressedOutside_ = false;
        if (outside && onOutside_) onOutside_(*this);
    }
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
    // A tab, or the view that has the keyboard going out of sight: the
    // keyboard stays inside the box, on a view in sight (past the box it
    // would reach the views under it).
    bool focusNextPrevChild(bool) override {
        keepKeyboardIn(this);
        return true;
    }

private:
    // Lays the text out from `top` in a text view as tall as it, or as `room`
    // and scrolling; returns its height.
    int placeText(const std::string& text, int width, int top, int room);

    DialogBox* box_;
    std::function<void(DialogOverlay&)> onOutside_;
    bool pressedOutside_ = false;
};

std::vector<QPointer<DialogOverlay>>& openOverlays() {
    static std::vector<QPointer<DialogOverlay>> overlays;
    return overlays;
}

// A simple message box asked for while another is shown.
struct WaitingBox {
    std::string title;
    std::string text;
};

std::deque<WaitingBox>& waitingBoxes() {
    static std::deque<WaitingBox> boxes;
    return boxes;
}

// The window is dimmed once: by the top overlay, which covers the others too.
void redim() {
    for (const QPointer<DialogOverlay>& overlay : openOverlays())
        if (overlay) overlay->update();
}

void DialogOverlay::paintEvent(QPaintEvent*) {
    const std::vector<QPointer<DialogOverlay>>& overlays = openOverlays();
    if (overlays.empty() || overlays.back() != this) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

int DialogOverlay::placeText(const std::string& text, int width, int top, int room) {
    TextViewPtr view = TextView::create();
    view->setFont(Font::system(13));
    view->setTextAlignment(Align::Center);
    view->setText(text);
    QWidget* area = view->impl()->widget;
    // In the box's tree the widget keeps its view.
    area->setParent(box_);
    applyGeometry(*view, padding, top, width, 1);
    const int height = std::min(static_cast<int>(std::ceil(view->textHeight())), room);
    applyGeometry(*view, padding, top, width, height);
    area->show();
    record.textArea = area;
    return height;
}

DialogOverlay::DialogOverlay(const std::string& title, const std::string& text, PanelPtr content,
                             const std::vector<std::string>& buttons,
                             std::function<void(DialogOverlay&, std::size_t)> onButton,
                             std::function<void(DialogOverlay&)> onOutside)
    : box_(new DialogBox), onOutside_(std::move(onOutside)) {
    PhoneWindow* window = phoneWindow();
    setGeometry(0, 0, window->width(), window->height());
    box_->setParent(this);
    box_->title = QString::fromStdString(title);

    int contentWidth = content ? static_cast<int>(std::ceil(content->width())) : 0;
    int boxWidth = std::min(window->width() - 20, std::max(alertWidth, contentWidth));
    int inner = boxWidth - 2 * padding;
    bool sideBySide = buttons.size() <= 2;
    const int buttonsHeight =
        (sideBySide ? (buttons.empty() ? 0 : 1) : static_cast<int>(buttons.size())) * buttonHeight;
    const int contentHeight = content ? static_cast<int>(std::ceil(content->height())) + padding : 0;
    int y = padding + 4;
    QFontMetrics titleMetrics(toQFont(Font::bold(17)));
    int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    int titleHeight = title.empty() ? 0 : titleMetrics.boundingRect(QRect(0, 0, inner, 10000), flags, box_->title).height();
    box_->titleRect = QRect(padding, y, inner, titleHeight);
    y += titleHeight + (titleHeight > 0 ? 4 : 0);
    if (!text.empty()) {
        // The box stays within the window, its buttons in sight: a taller text scrolls.
        const int lineHeight = QFontMetrics(toQFont(Font::system(13))).lineSpacing();
        const int room = window->height() - 2 * screenMargin - y - padding - contentHeight - buttonsHeight;
        y += placeText(text, inner, y, std::max(lineHeight, room));
    }
    y += padding;
    if (content) {
        if (QWidget* widget = content->impl()->widget) {
            widget->setParent(box_);
            applyGeometry(*content, (boxWidth - contentWidth) / 2.0, y, content->width(), content->height());
            widget->show();
        }
        y += contentHeight;
    }

    record.title = title;
    record.text = text;
    record.content = content;
    record.buttons = buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new DialogButton(QString::fromStdString(buttons[i]), [this, onButton, i] { onButton(*this, i); });
        button->setParent(box_);
        if (sideBySide) {
            int w = boxWidth / static_cast<int>(buttons.size());
            button->setGeometry(static_cast<int>(i) * w, y, i + 1 == buttons.size() ? boxWidth - static_cast<int>(i) * w : w,
                                buttonHeight);
            if (i > 0) box_->separators.emplace_back(static_cast<int>(i) * w, y, 1, buttonHeight);
        } else {
            button->setGeometry(0, y + static_cast<int>(i) * buttonHeight, boxWidth, buttonHeight);
            box_->separators.emplace_back(0, y + static_cast<int>(i) * buttonHeight, boxWidth, 1);
        }
        record.buttonWidgets.emplace_back(button);
    }
    if (!buttons.empty()) box_->separators.emplace_back(0, y, boxWidth, 1);
    y += buttonsHeight;
    box_->setGeometry((window->width() - boxWidth) / 2, std::max(10, (window->height() - y) / 2), boxWidth, y);
    record.overlay = this;
    record.box = box_;

    window->addOverlay(this, OverlayLayer::Dialog);
    openOverlays().emplace_back(this);
    redim();
    boxOpened(this);
    holdTouches();
}

void DialogOverlay::dismiss() {
    std::erase(openOverlays(), QPointer<DialogOverlay>(this));
    redim();
    // While the box is still whole: the keyboard goes back where it belongs,
    // not where Qt would pass it on as the box goes.
    boxClosing(this);
    // The content panel goes back out of every tree: its owner may show it again.
    if (record.content) record.content->removeFromParent();
    hide();
    deleteLater();
    holdTouches();
}

// The object behind a message box with buttons: the sender of its events.
class MessageBox : public Object {
public:
    std::string toText() const override { return "MessageBox"; }
};

std::vector<std::string> presentButtons(const std::vector<std::pair<std::string, int>>& buttons,
                                        std::vector<int>& codes) {
    std::vector<std::string> texts;
    for (const auto& [text, code] : buttons) {
        if (text.empty()) continue;
        texts.push_back(text);
        codes.push_back(code);
    }
    return texts;
}

}  // namespace

std::vector<OpenDialog> openDialogs() {
    std::vector<OpenDialog> dialogs;
    for (const QPointer<DialogOverlay>& overlay : openOverlays())
        if (overlay) dialogs.push_back(overlay->record);
    for (const WaitingBox& box : waitingBoxes()) {
        OpenDialog waiting;
        waiting.title = box.title;
        waiting.text = box.text;
        waiting.buttons = {"OK"};
        waiting.waiting = true;
        dialogs.push_back(std::move(waiting));
    }
    return dialogs;
}

void dismissDialogs() {
    waitingBoxes().clear();
    for (const QPointer<DialogOverlay>& overlay : std::vector(openOverlays()))
        if (overlay) overlay->dismiss();
    openOverlays().clear();
}

namespace {

void showSimpleBox(const std::string& text, const std::string& title);

// The simple box shown has gone: the one that waited longest comes.
void showNextWaiting() {
    if (waitingBoxes().empty()) return;
    const WaitingBox next = std::move(waitingBoxes().front());
    waitingBoxes().pop_front();
    showSimpleBox(next.text, next.title);
}

void showSimpleBox(const std::string& text, const std::string& title) {
    auto* overlay = new DialogOverlay(title, text, nullptr, {"OK"},
                                      [](DialogOverlay& self, std::size_t) {
                                          self.dismiss();
                                          showNextWaiting();
                                      },
                                      {});
    overlay->simple = true;
}

bool simpleBoxShown() {
    const std::vector<QPointer<DialogOverlay>>& overlays = openOverlays();
    return std::any_of(overlays.begin(), overlays.end(),
                       [](const QPointer<DialogOverlay>& overlay) { return overlay && overlay->simple; });
}

}  // namespace

void msgbox(const std::string& text, const std::string& title) {
    if (simpleBoxShown())
        waitingBoxes().push_back({title, text});
    else
        showSimpleBox(text, title);
}

ObjectPtr msgbox2(Module& module, const std::string& prefix, const std::string& text, const std::string& title,
                  const std::vector<std::string>& buttons) {
    auto box = std::make_shared<MessageBox>();
    ModuleRef target(&module);
    new DialogOverlay(title, text, nullptr, buttons,
                      [box, target, prefix, buttons](DialogOverlay& self, std::size_t i) {
                          self.dismiss();
                          if (Module* receiver = target.get())
                              raiseEvent(*receiver, prefix, "click", box, {buttons[i]});
                      },
                      {});
    return box;
}

ObjectPtr msgboxAsync(Module& module, const std::string& text, const std::string& title, const std::string& positive,
                      const std::string& cancel, const std::string& negative) {
    auto box = std::make_shared<MessageBox>();
    ModuleRef target(&module);
    std::vector<int> codes;
    std::vector<std::string> buttons = presentButtons(
        {{positive, DialogResponse::Positive}, {cancel, DialogResponse::Cancel}, {negative, DialogResponse::Negative}},
        codes);
    new DialogOverlay(title, text, nullptr, buttons,
                      [box, target, codes](DialogOverlay& self, std::size_t i) {
                          self.dismiss();
                          if (Module* receiver = target.get()) raiseEvent(*receiver, "msgbox", "result", box, {codes[i]});
                      },
                      {});
    return box;
}

struct CustomDialog::Impl {
    ModuleRef module;
    PanelPtr content;
    QPointer<DialogOverlay> overlay;
};

CustomDialog::CustomDialog() : impl_(std::make_unique<Impl>()) {}

CustomDialog::~CustomDialog() = default;

std::shared_ptr<CustomDialog> CustomDialog::create(Module& module, const PanelPtr& content) {
    std::shared_ptr<CustomDialog> dialog(new CustomDialog());
    dialog->impl_->module = ModuleRef(&module);
    dialog->impl_->content = content;
    return dialog;
}

void CustomDialog::show(const std::string& title, const std::string& positive, const std::string& cancel,
                        const std::string& negative, bool cancelableByTapOutside) {
    if (impl_->overlay) impl_->overlay->dismiss();
    std::vector<int> codes;
    std::vector<std::string> buttons = presentButtons(
        {{positive, DialogResponse::Positive}, {cancel, DialogResponse::Cancel}, {negative, DialogResponse::Negative}},
        codes);
    // The overlay keeps the dialog alive while it is shown.
    std::shared_ptr<CustomDialog> self = shared_from_this();
    std::function<void(DialogOverlay&)> outside;
    if (cancelableByTapOutside) outside = [self](DialogOverlay&) { self->close(DialogResponse::Cancel); };
    impl_->overlay = new DialogOverlay(
        title, "", impl_->content, buttons, [self, codes](DialogOverlay&, std::size_t i) { self->close(codes[i]); },
        std::move(outside));
}

void CustomDialog::close(int result) {
    if (!impl_->overlay) return;
    impl_->overlay->dismiss();
    impl_->overlay = nullptr;
    if (Module* receiver = impl_->module.get()) raiseEvent(*receiver, "dialog", "result", shared_from_this(), {result});
}

bool CustomDialog::isShown() const { return !impl_->overlay.isNull(); }

EventWait CustomDialog::result() {
    Module* receiver = impl_->module.get();
    if (!receiver) throw Error("The dialog's module is gone.");
    return receiver->waitFor("dialog_result", shared_from_this());
}

}  // namespace platform
