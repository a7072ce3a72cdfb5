// The progress indicator (an overlay over the whole window that takes every
// touch) and toasts (texts that let touches through and go by themselves).

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "fonts_qt.h"
#include "hud.h"
#include "hud_impl_qt.h"
#include "view_impl_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

// Toast lifetimes in ms, used by the single-shot timer in toast().
constexpr int shortToastMs = 1500;
constexpr int longToastMs = 3000;

// The indicator: a spinner and a text in a dark box, over a window-wide area
// that swallows every mouse and wheel event.
class IndicatorOverlay : public QWidget {
public:
    IndicatorOverlay() {
        // Twelve steps of 80 ms make one full turn of the spinner every 960 ms, for as long as the
        // overlay exists.
        spin_.setInterval(80);
        QObject::connect(&spin_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
        spin_.start();
    }
    void setText(const QString& text) {
        text_ = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = toQFont(Font::system(15));
        QFontMetrics metrics(font);
        // Text wraps 80 px narrower than the window. The box is max(120, text width + 40) wide and
        // 90 px plus the text height tall, with the spinner centred 42 px from its top and the
        // text starting at 76 px.
        int maxText = width() - 80;
        QRect textBox = metrics.boundingRect(QRect(0, 0, maxText, 1000), Qt::AlignCenter | Qt::TextWordWrap, text_);
        int boxWidth = std::max(120, textBox.width() + 40);
        int boxHeight = 90 + (text_.isEmpty() ? 0 : textBox.height());
        QRect box((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 200));
        painter.drawRoundedRect(box, 10, 10);
        QPointF centre(box.center().x(), box.top() + 42);
        for (int i = 0; i < 12; ++i) {
            painter.save();
            painter.translate(centre);
            painter.rotate(i * 30.0);
            // The spoke at step_ is opaque (alpha 255), and each spoke behind it is 18 dimmer,
            // down to 57 for fade 11.
            int fade = (i - step_ + 12) % 12;
            painter.setPen(QPen(QColor(255, 255, 255, 255 - fade * 18), 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -10), QPointF(0, -18));
            painter.restore();
        }
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(QRect(box.left() + 20, box.top() + 76, boxWidth - 40, textBox.height()),
                         Qt::AlignCenter | Qt::TextWordWrap, text_);
    }
    // Accepting each mouse and wheel event stops it reaching the views below; keys are not handled
    // here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    QString text_;
    QTimer spin_;
    int step_ = 0;
};

// A toast: a text in a dark box; touches go through it.
class ToastWidget : public QWidget {
public:
    ToastWidget(const QString& text, int maxWidth) : text_(text) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QFontMetrics metrics(toQFont(Font::system(15)));
        // The 2000 px height only bounds the wrapping, and the 32 px of width and 20 px of height
        // match the 16/10 px insets used in paintEvent.
        QRect box = metrics.boundingRect(QRect(0, 0, maxWidth - 32, 2000), Qt::AlignCenter | Qt::TextWordWrap, text);
        resize(box.width() + 32, box.height() + 20);
    }
    // What toastsOnScreen reports for this toast while it is alive.
    ToastInfo info;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 205));
        painter.drawRoundedRect(rect(), 8, 8);
        painter.setPen(Qt::white);
        painter.setFont(toQFont(Font::system(15)));
        painter.drawText(rect().adjusted(16, 10, -16, -10), Qt::AlignCenter | Qt::TextWordWrap, text_);
    }

private:
    QString text_;
};

std::vector<ToastInfo>& history() {
    // Grows with every toast; only forgetToasts empties it.
    static std::vector<ToastInfo> toasts;
    return toasts;
}

std::vector<QPointer<ToastWidget>>& onScreen() {
    // A QPointer turns null when its widget is deleted by anyone, and placeToasts prunes those
    // entries.
    static std::vector<QPointer<ToastWidget>> toasts;
    return toasts;
}

// Newest toast at the bottom, older ones above it.
void placeToasts() {
    auto& toasts = onScreen();
    std::erase_if(toasts, [](const QPointer<ToastWidget>& t) { return t.isNull(); });
    // With no window, the list is pruned but nothing is moved.
    if (!windowExists()) return;
    PhoneWindow* window = phoneWindow();
    // The stack starts 70 px above the bottom. In an 800 px window, a 60 px newest toast sits at y
    // 670, and a 40 px older one above it sits at 662 - 40 = 622.
    int bottom = window->height() - 70;
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
        ToastWidget* toast = *it;
        bottom -= toast->height();
        toast->move((window->width() - toast->width()) / 2, bottom);
        bottom -= 8;
    }
}

}  // namespace

struct Hud::Impl {
    // Turns null once the overlay is deleted, which is all progressShown checks; this is why
    // removeIndicators leaves owners seeing it hidden.
    QPointer<IndicatorOverlay> overlay;
    std::string text;
};

namespace {

// The indicators now shown, in the order they were shown.
std::vector<Hud::Impl*>& shownIndicators() {
    // Holds each shown Hud's Impl by raw pointer; hideProgress removes the entry before the
    // overlay goes.
    static std::vector<Hud::Impl*> shown;
    return shown;
}

}  // namespace

bool anyIndicatorShown() { return !shownIndicators().empty(); }

std::string shownIndicatorText() { return shownIndicators().empty() ? std::string() : shownIndicators().back()->text; }

Hud::Hud() : impl_(std::make_unique<Impl>()) {}

Hud::~Hud() {
    // At process exit, after the application, the overlay is left as it is.
    if (QCoreApplication::instance()) hideProgress();
}

void Hud::showProgress(const std::string& text) {
    impl_->text = text;
    // A second show changes only the text; the indicator keeps its place in shownIndicators.
    if (progressShown()) {
        impl_->overlay->setText(QString::fromStdString(text));
        return;
    }
    PhoneWindow* window = phoneWindow();
    auto* overlay = new IndicatorOverlay;
    overlay->setText(QString::fromStdString(text));
    // Sized to the window once, when shown.
    overlay->setGeometry(0, 0, window->width(), window->height());
    window->addOverlay(overlay, OverlayLayer::Indicator);
    impl_->overlay = overlay;
    shownIndicators().push_back(impl_.get());
}

void Hud::hideProgress() {
    if (!progressShown()) return;
    auto& shown = shownIndicators();
    std::erase(shown, impl_.get());
    // Deleted at once, so a tap right after the hide reaches the views below.
    delete impl_->overlay.data();
}

bool Hud::progressShown() const { return !impl_->overlay.isNull(); }

std::string Hud::progressText() const { return progressShown() ? impl_->text : std::string(); }

void Hud::toast(const std::string& text, bool longDuration) {
    // Recorded in the history before the widget is made.
    history().push_back({text, longDuration});
    PhoneWindow* window = phoneWindow();
    // The toast is at most 40 px narrower than the window, leaving a margin of at least 20 px on
    // each side.
    auto* toast = new ToastWidget(QString::fromStdString(text), window->width() - 40);
    toast->info = {text, longDuration};
    window->addOverlay(toast, OverlayLayer::Toast);
    onScreen().emplace_back(toast);
    placeToasts();
    // With the toast as the timer's context, a toast already deleted (by removeToasts, say) never
    // runs this lambda.
    QTimer::singleShot(longDuration ? longToastMs : shortToastMs, toast, [toast] {
        // Removed before placeToasts runs, so the remaining toasts close the gap.
        std::erase(onScreen(), QPointer<ToastWidget>(toast));
        // Hidden at once; deleteLater frees it on a later turn of the event loop.
        toast->hide();
        toast->deleteLater();
        placeToasts();
    });
}

const std::vector<ToastInfo>& toastsShown() { return history(); }

void forgetToasts() { history().clear(); }

void removeToasts() {
    // Entries already deleted yield nullptr, and deleting that does nothing.
    for (const QPointer<ToastWidget>& toast : onScreen()) delete toast.data();
    onScreen().clear();
}

void removeIndicators() {
    // Their owners find them hidden: hideProgress then does nothing.
    for (Hud::Impl* shown : shownIndicators()) delete shown->overlay.data();
    shownIndicators().clear();
}

std::vector<ToastInfo> toastsOnScreen() {
    std::vector<ToastInfo> shown;
    // Skips toasts already deleted but not yet pruned by placeToasts.
    for (const QPointer<ToastWidget>& toast : onScreen())
        if (toast) shown.push_back(toast->info);
    return shown;
}

}  // namespace platform
