// NavigationController: a stack of pages under a navigation bar with the
// title, the back button (every page above the first) and the top page's
// bar buttons. A bar button raises the top page's `BarButtonClick` (tag).

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include "fonts_qt.h"
#include "page_impl_qt.h"
#include "tap_widget_qt.h"
#include "touch_hold_qt.h"
#include "view_impl_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

constexpr std::uint32_t tint = 0xFF007AFF;
constexpr int barPadding = 8;
// The title keeps this far from the buttons' texts and from the bar's edges.
constexpr double titleGap = 4;
// A title moved off the centre keeps up to this much more from the button it
// gives way to, where the free space allows, so that the two do not read as one.
constexpr double movedTitleEase = 8;

// One button of the navigation bar: a text or a glyph, tapped on release.
class BarItemWidget : public TapWidget {
public:
    BarItemWidget(QString text, QFont font, std::function<void()> onTap)
        : TapWidget(std::move(onTap)), text_(std::move(text)), font_(std::move(font)) {
        QFontMetrics metrics(font_);
        setFixedSize(std::max(44, metrics.horizontalAdvance(text_) + 2 * barPadding),
                     static_cast<int>(navigationBarHeight));
        textWidth_ = QFontMetricsF(font_).horizontalAdvance(text_);
    }
    // Where the drawn text starts and ends in the bar (the text is centred in the button).
    double textLeft() const { return x() + (width() - textWidth_) / 2; }
    double textRight() const { return x() + (width() + textWidth_) / 2; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor color = toQColor(tint);
        if (pressed()) color.setAlphaF(0.3);
        painter.setPen(color);
        painter.setFont(font_);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QFont font_;
    double textWidth_ = 0;
};

// The navigation bar: draws its background and the title; holds the bar items.
class NavigationBar : public QWidget {
public:
    explicit NavigationBar(QWidget* parent) : QWidget(parent) {}
    QString title;
    // The free space between the buttons' texts, less the title's gaps.
    double titleLeft = 0;
    double titleRight = 0;

    // Where the title is drawn and what of it, as a phone's bar places it:
    // centred on the bar when it fits there, else as near the centre as the
    // free space between the bar's buttons allows, and shortened with "…"
    // only when even that space is too narrow.
    struct TitlePlace {
        QRectF box;
        QString shown;
    };
    TitlePlace titlePlace() const {
        const QFontMetricsF metrics(titleFont());
        const double textWidth = metrics.horizontalAdvance(title);
        const double room = std::max(0.0, titleRight - titleLeft);
        if (textWidth > room)
            return {QRectF(titleLeft, 0, room, height()), metrics.elidedText(title, Qt::ElideRight, room)};
        // The centre in whole pixels, where the bar has always put it.
        const double centre = width() / 2;
        double left = centre - textWidth / 2;
        if (left < titleLeft || left + textWidth > titleRight) {
            const double ease = std::min(movedTitleEase, (room - textWidth) / 2);
            left = std::clamp(left, titleLeft + ease, titleRight - ease - textWidth);
        }
        return {QRectF(left, 0, textWidth, height()), title};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF7, 0xF7, 0xF7));
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0xB2, 0xB2, 0xB2));
        painter.setFont(titleFont());
        painter.setPen(Qt::black);
        const TitlePlace place = titlePlace();
        painter.drawText(place.box, Qt::AlignCenter | Qt::TextDontClip, place.shown);
    }

private:
    static QFont titleFont() { return toQFont(Font::bold(17)); }
};

QString glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

}  // namespace

// The widget of a navigation controller: the bar above the pages' root panels.
class NavigationWidget : public QWidget {
public:
    NavigationWidget() : bar(new NavigationBar(this)) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }
    NavigationBar* bar;
    std::vector<BarItem> items;
};

NavigationController::Impl::Impl() : widget(new NavigationWidget) {
    widget->setParent(limbo());
    QSize size = windowSize();
    resize(size.width(), size.height());
}

NavigationController::Impl::~Impl() {
    // At process exit, after the application: the widgets are left as they are.
    if (!QCoreApplication::instance()) return;
    for (const PagePtr& page : stack) {
        page->impl()->shownBy = nullptr;
        if (QWidget* root = page->rootPanel()->impl()->widget) root->setParent(limbo());
    }
    delete widget.data();
}

QWidget* NavigationController::Impl::controllerWidget() const { return widget; }

void NavigationController::Impl::resize(double w, double h) {
    width = w;
    height = h;
    if (widget) widget->setGeometry(widget->x(), widget->y(), static_cast<int>(w), static_cast<int>(h));
    layout(false);
}

void NavigationController::Impl::layout(bool becameTop) {
    if (!widget) return;
    widget->bar->setGeometry(0, 0, static_cast<int>(width), static_cast<int>(navigationBarHeight));
    for (std::size_t i = 0; i < stack.size(); ++i) {
        QWidget* root = stack[i]->rootPanel()->impl()->widget;
        if (!root) continue;
        if (i + 1 < stack.size()) {
            root->hide();
            continue;
        }
        PanelPtr panel = stack[i]->rootPanel();
        bool sized = panel->width() != width || panel->height() != height - navigationBarHeight;
        applyGeometry(*panel, 0, navigationBarHeight, width, height - navigationBarHeight);
        root->setVisible(panel->visible());
        root->raise();
        if (becameTop || sized) stack[i]->impl()->raise(*stack[i], "Resize", {panel->width(), panel->height()});
    }
    refreshBar();
}

void NavigationController::Impl::refreshBar() {
    if (!widget) return;
    // The old items may be in the middle of their own tap: they go on a later turn.
    for (BarItem& item : widget->items) {
        if (!item.widget) continue;
        item.widget->hide();
        item.widget->deleteLater();
    }
    widget->items.clear();
    NavigationBar* bar = widget->bar;
    PagePtr top = stack.empty() ? nullptr : stack.back();
    bar->title = top ? QString::fromStdString(top->title()) : QString();

    auto make = [this, bar](const BarButton& button, bool back, bool left) {
        QString text;
        QFont font = toQFont(Font::system(17));
        if (back) {
            text = QStringLiteral("\u2039 Indietro");
        } else if (button.kind == BarButton::Kind::SystemSearch) {
            text = glyph(0xF002);
            font = toQFont(Font::fontAwesome(20));
        } else if (button.kind == BarButton::Kind::DrawerMenu) {
            text = glyph(0xF0C9);
            font = toQFont(Font::fontAwesome(22));
        } else {
            text = QString::fromStdString(button.text);
        }
        std::function<void()> onTap = back ? std::function<void()>([this] { pop(); })
                                           : std::function<void()>([this, button] { tapBarButton(button); });
        auto* item = new BarItemWidget(text, font, std::move(onTap));
        item->setParent(bar);
        item->show();
        widget->items.push_back(BarItem{item, back, left, button});
        return item;
    };

    int x = 0;
    double textsEnd = 0;
    if (stack.size() > 1) {
        BarItemWidget* item = make(BarButton{}, true, true);
        item->move(x, 0);
        x += item->width();
        textsEnd = item->textRight();
    }
    if (top) {
        for (const BarButton& button : top->topLeftButtons()) {
            BarItemWidget* item = make(button, false, true);
            item->move(x, 0);
            x += item->width();
            textsEnd = item->textRight();
        }
    }
    int right = static_cast<int>(width);
    double textsStart = width;
    if (top) {
        // The first right-hand button stands at the right edge.
        for (const BarButton& button : top->topRightButtons()) {
            BarItemWidget* item = make(button, false, false);
            right -= item->width();
            item->move(right, 0);
            textsStart = item->textLeft();
        }
    }
    bar->titleLeft = textsEnd + titleGap;
    bar->titleRight = textsStart - titleGap;
    bar->update();
}

void NavigationController::Impl::pop() {
    // The first page stays, as it has no back button.
    if (stack.size() < 2) return;
    PagePtr top = stack.back();
    stack.pop_back();
    top->impl()->shownBy = nullptr;
    if (QWidget* root = top->rootPanel()->impl()->widget) root->setParent(limbo());
    layout(true);
    holdTouches();
}

std::string NavigationController::Impl::titleShown() const {
    return widget ? widget->bar->titlePlace().shown.toStdString() : std::string();
}

std::vector<BarItem> NavigationController::Impl::barItems() const {
    return widget ? widget->items : std::vector<BarItem>();
}

void NavigationController::Impl::tapBarButton(const BarButton& button) {
    if (stack.empty()) return;
    PagePtr top = stack.back();
    top->impl()->raise(*top, "BarButtonClick", {button.tag});
}

NavigationController::NavigationController() : impl_(std::make_unique<Impl>()) {}

NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::create(Module*, const std::string&) {
    return std::shared_ptr<NavigationController>(new NavigationController());
}

void NavigationController::showPage(const PagePtr& page) {
    if (!page) return;
    auto& stack = impl_->stack;
    const PagePtr before = topPage();
    auto found = std::find(stack.begin(), stack.end(), page);
    if (found != stack.end()) {
        // Back to a page already on the stack: the pages above it go.
        for (auto it = found + 1; it != stack.end(); ++it) {
            (*it)->impl()->shownBy = nullptr;
            if (QWidget* root = (*it)->rootPanel()->impl()->widget) root->setParent(limbo());
        }
        stack.erase(found + 1, stack.end());
    } else {
        stack.push_back(page);
        page->impl()->shownBy = impl_.get();
        if (QWidget* root = page->rootPanel()->impl()->widget) root->setParent(impl_->widget);
    }
    impl_->layout(true);
    if (topPage() != before) holdTouches();
}

void NavigationController::removeCurrentPage() { impl_->pop(); }

std::vector<PagePtr> NavigationController::pages() const { return impl_->stack; }

PagePtr NavigationController::topPage() const { return impl_->stack.empty() ? nullptr : impl_->stack.back(); }

}  // namespace platform
