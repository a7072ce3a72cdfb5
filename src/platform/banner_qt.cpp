#include "banner_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <memory>

#include "drag_qt.h"
#include "richtext_qt.h"
#include "text_fit_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

constexpr int outerMargin = 8;
constexpr int innerMargin = 10;

bool& bannerHeld() {
    static bool held = false;
    return held;
}

// The banner at the top of the window: draws the text it was given, shortened
// to whole lines, and keeps every press, move, release and wheel turn that
// lands on it from the views under it.
class NotificationBanner : public QWidget {
public:
    explicit NotificationBanner(QWidget* window) : QWidget(window) {
        hideTimer_.setSingleShot(true);
        QObject::connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    }

    // Lays `text` out at the window's width, shortened, and shows it for a few seconds.
    void present(const QString& text) {
        text_ = text;
        const int width = parentWidget()->width() - 2 * outerMargin;
        const double textWidth = width - 2 * innerMargin;
        RichText plain;
        plain.runs.push_back(RichRun{text.toStdString(), {}, {}, {}});
        // The sender's text is laid out as plain text: markup in it is read, never drawn.
        document_ = makeDocument(plain, TextDefaults{Font::system(15), 0xFFFFFFFF, Align::Left}, textWidth, true);
        fitDocument(*document_, textWidth, heightOfLines(*document_, bannerLines));
        setGeometry(outerMargin, outerMargin, width,
                    static_cast<int>(std::ceil(document_->size().height())) + 2 * innerMargin);
        raise();
        show();
        update();
        keepFor(bannerMs);
    }

    // Hides the banner `ms` from now, unless a test holds it.
    void keepFor(int ms) {
        if (bannerHeld())
            hideTimer_.stop();
        else
            hideTimer_.start(ms);
    }

    BannerShown inspect() const {
        BannerShown shown;
        shown.text = text_.toStdString();
        shown.height = height();
        if (!document_) return shown;
        shown.shown = document_->toPlainText().toStdString();
        for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
            if (const QTextLayout* layout = block.layout()) shown.lines += layout->lineCount();
        return shown;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 40, 40, 230));
        painter.drawRoundedRect(rect(), 10, 10);
        if (!document_) return;
        painter.translate(innerMargin, innerMargin);
        document_->drawContents(&painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        pressed_ = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    // A tap closes the banner, as a phone's does; a drag on it does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        const bool tapped = pressed_ && releaseIsTap(this, *event);
        pressed_ = false;
        if (!tapped) return;
        hideTimer_.stop();
        hide();
    }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    QString text_;
    std::unique_ptr<QTextDocument> document_;
    QTimer hideTimer_;
    bool pressed_ = false;
};

QPointer<NotificationBanner>& theBanner() {
    static QPointer<NotificationBanner> banner;
    return banner;
}

}  // namespace

void showBanner(const std::string& text) {
    if (!windowExists()) return;
    QWidget* window = phoneWindow();
    QPointer<NotificationBanner>& banner = theBanner();
    if (!banner || banner->parentWidget() != window) {
        delete banner.data();
        banner = new NotificationBanner(window);
    }
    banner->present(QString::fromStdString(text));
}

void removeBanner() { delete theBanner().data(); }

void holdBanner(bool held) {
    bannerHeld() = held;
    if (NotificationBanner* banner = theBanner(); banner && banner->isVisible()) banner->keepFor(bannerMs);
}

std::optional<BannerShown> shownBanner() {
    const NotificationBanner* banner = theBanner();
    if (!banner || !banner->isVisible()) return std::nullopt;
    return banner->inspect();
}

}  // namespace platform
