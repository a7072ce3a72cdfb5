// ScrollView: a clipped window onto an inner panel of the content size.
// Offsets set by code are taken as given; the wheel scrolls within the
// content, page by page when paging is on. Every offset change raises
// `ScrollChanged` (x, y).

#include <QWheelEvent>

#include <cmath>

#include "sight_qt.h"

namespace platform {

namespace {

struct ScrollImpl;

// The widget of a scroll view.
class ScrollWidget : public StyledWidget {
public:
    ScrollImpl* owner = nullptr;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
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

    // The user scrolls within the content only.
    void scrollBy(double dx, double dy) {
        double maxX = std::max(0.0, contentWidth - width);
        double maxY = std::max(0.0, contentHeight - height);
        setOffset(std::clamp(offsetX + dx, 0.0, maxX), std::clamp(offsetY + dy, 0.0, maxY));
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
    // Paging: enough wheel turns one page, and the offset lands on a page edge.
    pagingDelta_ += dx;
    if (std::abs(pagingDelta_) < 60) return;
    double page = owner->width;
    double current = std::round(owner->offsetX / page);
    double target = (current + (pagingDelta_ > 0 ? 1 : -1)) * page;
    pagingDelta_ = 0;
    owner->scrollBy(target - owner->offsetX, dy);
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
}

double ScrollView::contentWidth() const { return state(*this).contentWidth; }
double ScrollView::contentHeight() const { return state(*this).contentHeight; }
double ScrollView::offsetX() const { return state(*this).offsetX; }
double ScrollView::offsetY() const { return state(*this).offsetY; }
void ScrollView::setOffset(double x, double y) { state(*this).setOffset(x, y); }
void ScrollView::setPagingEnabled(bool paging) { state(*this).paging = paging; }

}  // namespace platform
