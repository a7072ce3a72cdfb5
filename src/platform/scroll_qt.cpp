// ScrollView: a clipped window onto an inner panel of the content size.
// Offsets set by code are taken as given, until the content shrinks or the
// view grows: then the offset comes back within the content at once. A drag
// or the wheel scrolls within the content, page by page when paging is on.
// Every offset change raises `ScrollChanged` (x, y).

#include <QWheelEvent>

#include <cmath>

#include "animation_qt.h"
#include "drag_qt.h"
#include "sight_qt.h"

namespace platform {

namespace {

struct ScrollImpl;

// A drag that lets go faster than this (dip per ms) turns the page.
constexpr double pageFlickSpeed = 0.3;
constexpr int pageSettleMs = 250;

// The widget of a scroll view.
class ScrollWidget : public StyledWidget, public DragScrollable {
public:
    ScrollImpl* owner = nullptr;

    bool scrollsAlong(Qt::Orientation axis) const override;
    QPointF scrollContentBy(QPointF delta) override;
    void letGo(QPointF velocity) override;
    QObject* asObject() override { return this; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // Moves to page `page` (a page index, within the content) and rests there.
    void settleOn(double page);
    double pagingDelta_ = 0;
};

struct ScrollImpl : View::Impl, SightKeeper {
    explicit ScrollImpl(ScrollWidget* w) : View::Impl(w) { w->owner = this; }
    ~ScrollImpl() override {
        if (auto* w = static_cast<ScrollWidget*>(widget.data())) w->owner = nullptr;
        if (panel) panel->impl()->sight = nullptr;
    }

    // Within half the scroll view's size of its bounds: a short scroll finds its
    // children already shown.
    QRectF sight() const override { return QRectF(offsetX - width / 2, offsetY - height / 2, width * 2, height * 2); }

    void sizeChanged(View& view) override {
        View::Impl::sizeChanged(view);
        contentSightMoved();
        keepWithinContent();
    }

    // A content deleted with its window has taken its children along: nothing is left to show.
    void contentSightMoved() {
        if (panel && panel->impl()->widget) sightMoved();
    }

    void placePanel() {
        if (QWidget* inner = panel->impl()->widget)
            inner->move(static_cast<int>(-std::lround(offsetX)), static_cast<int>(-std::lround(offsetY)));
    }

    void setOffset(double x, double y) {
        if (x == offsetX && y == offsetY) return;
        offsetX = x;
        offsetY = y;
        placePanel();
        contentSightMoved();
        if (ViewPtr view = viewOf(widget)) view->raise("ScrollChanged", {offsetX, offsetY});
    }

    double maxX() const { return std::max(0.0, contentWidth - width); }
    double maxY() const { return std::max(0.0, contentHeight - height); }

    // The user scrolls within the content only.
    void scrollBy(double dx, double dy) {
        setOffset(std::clamp(offsetX + dx, 0.0, maxX()), std::clamp(offsetY + dy, 0.0, maxY()));
    }

    // An offset past a content that shrank (or a view that grew) comes back to the content's end.
    void keepWithinContent() {
        if (offsetX > maxX() || offsetY > maxY()) setOffset(std::min(offsetX, maxX()), std::min(offsetY, maxY()));
    }

    // Code that sets the offset stops the content's glide.
    void stopMotion() {
        if (auto* w = static_cast<ScrollWidget*>(widget.data())) w->stopMotion();
    }

    PanelPtr panel;
    double contentWidth = 0;
    double contentHeight = 0;
    double offsetX = 0;
    double offsetY = 0;
    bool paging = false;
};

void ScrollWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!owner) return;
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 2.0 : QPointF(event->pixelDelta());
    double dx = -delta.x();
    double dy = -delta.y();
    // A content that only runs sideways scrolls sideways with the wheel too.
    bool sideways = owner->contentHeight <= owner->height && owner->contentWidth > owner->width;
    if (sideways && dx == 0) std::swap(dx, dy);
    if (!owner->paging || owner->width <= 0) {
        owner->scrollBy(dx, dy);
        return;
    }
    // Paging: enough wheel turns one page, and the offset lands on a page edge
    // (also when the page turns while the content still settles).
    pagingDelta_ += dx;
    if (std::abs(pagingDelta_) < 60) return;
    double page = owner->width;
    double current = std::round(owner->offsetX / page);
    double target = (current + (pagingDelta_ > 0 ? 1 : -1)) * page;
    pagingDelta_ = 0;
    stopMotion();
    owner->scrollBy(target - owner->offsetX, dy);
}

bool ScrollWidget::scrollsAlong(Qt::Orientation axis) const {
    if (!owner) return false;
    return axis == Qt::Horizontal ? owner->maxX() > 0 : owner->maxY() > 0;
}

QPointF ScrollWidget::scrollContentBy(QPointF delta) {
    if (!owner) return {};
    const QPointF before(owner->offsetX, owner->offsetY);
    owner->scrollBy(delta.x(), delta.y());
    return QPointF(owner->offsetX, owner->offsetY) - before;
}

void ScrollWidget::letGo(QPointF velocity) {
    if (!owner || !owner->paging || owner->width <= 0) {
        glide(velocity);
        return;
    }
    // Paging: a flick turns to the next page its way; any other let-go, a press
    // that stopped a settle among them, settles on the nearest page.
    const double at = owner->offsetX / owner->width;
    double target = std::round(at);
    if (velocity.x() > pageFlickSpeed) target = std::ceil(at);
    if (velocity.x() < -pageFlickSpeed) target = std::floor(at);
    settleOn(target);
}

void ScrollWidget::settleOn(double page) {
    // The offset of a page, in pages of the view's width as it is at each step,
    // so that a view resized while it settles still rests on a page.
    auto offsetOf = [this](double at) { return std::clamp(at * owner->width, 0.0, owner->maxX()); };
    const double from = owner->offsetX / owner->width;
    if (offsetOf(page) == owner->offsetX) return;
    setMotion(animate(this, pageSettleMs, from, page, [this, offsetOf](const QVariant& at) {
        if (owner) owner->setOffset(offsetOf(at.toDouble()), owner->offsetY);
    }, [this, offsetOf, page] {
        if (owner) owner->setOffset(offsetOf(page), owner->offsetY);
    }, QEasingCurve::OutCubic));
}

ScrollImpl& state(const ScrollView& view) { return *static_cast<ScrollImpl*>(view.impl()); }

}  // namespace

ScrollView::ScrollView(std::unique_ptr<Impl> impl) : View(Kind::Scroll, std::move(impl)) {}

std::shared_ptr<ScrollView> ScrollView::create(Module* module, const std::string& prefix, double contentWidth,
                                               double contentHeight) {
    auto* widget = new ScrollWidget;
    auto view = std::make_shared<ScrollView>(std::make_unique<ScrollImpl>(widget));
    ScrollImpl& s = state(*view);
    s.panel = Panel::create();
    s.panel->impl()->sight = &s;
    QWidget* content = s.panel->impl()->widget;
    content->setParent(widget);
    // Growing with every row of a list: only the part newly in sight repaints.
    content->setAttribute(Qt::WA_StaticContents);
    content->show();
    view->setEvents(module, prefix);
    view->setContentSize(contentWidth, contentHeight);
    return view;
}

PanelPtr ScrollView::panel() const { return state(*this).panel; }

void ScrollView::setContentSize(double width, double height) {
    ScrollImpl& s = state(*this);
    s.contentWidth = std::max(0.0, width);
    s.contentHeight = std::max(0.0, height);
    applyGeometry(*s.panel, 0, 0, s.contentWidth, s.contentHeight);
    s.placePanel();
    s.keepWithinContent();
}

double ScrollView::contentWidth() const { return state(*this).contentWidth; }
double ScrollView::contentHeight() const { return state(*this).contentHeight; }
double ScrollView::offsetX() const { return state(*this).offsetX; }
double ScrollView::offsetY() const { return state(*this).offsetY; }
void ScrollView::setOffset(double x, double y) {
    state(*this).stopMotion();
    state(*this).setOffset(x, y);
}
void ScrollView::setPagingEnabled(bool paging) { state(*this).paging = paging; }

}  // namespace platform
