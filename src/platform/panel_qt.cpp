// Panel: the container view. With an event prefix it takes taps (its own and
// those of children without a prefix) and raises `Click`; it raises `Resize`
// whenever its size changes, after placing its anchored children.

#include <QMouseEvent>

#include "drag_qt.h"
#include "error.h"
#include "sight_qt.h"

namespace platform {

namespace {

// The widget of a panel.
class PanelWidget : public StyledWidget {
protected:
    void mousePressEvent(QMouseEvent* event) override {
        ViewPtr view = viewOf(this);
        // A panel without a prefix lets the tap go on to its parent.
        if (!view || view->eventPrefix().empty()) {
            event->ignore();
            return;
        }
        pressed_ = true;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!pressed_) {
            event->ignore();
            return;
        }
        pressed_ = false;
        event->accept();
        if (!releaseIsTap(this, *event)) return;
        if (ViewPtr view = viewOf(this)) view->raise("Click");
    }

private:
    bool pressed_ = false;
};

struct PanelImpl : View::Impl {
    using View::Impl::Impl;
    void sizeChanged(View& view) override {
        if (widget && anchoredChildren) {
            for (QObject* child : widget->children()) {
                ViewPtr childView = viewOf(qobject_cast<QWidget*>(child));
                if (!childView || !childView->impl()->anchor) continue;
                Frame f = childView->impl()->anchor->place(width, height);
                applyGeometry(*childView, f.left, f.top, f.width, f.height);
            }
        }
        view.raise("Resize", {width, height});
    }
};

}  // namespace

Panel::Panel(std::unique_ptr<Impl> impl) : View(Kind::Panel, std::move(impl)) {}

std::shared_ptr<Panel> Panel::create(Module* module, const std::string& prefix) {
    auto panel = std::make_shared<Panel>(std::make_unique<PanelImpl>(new PanelWidget));
    panel->setEvents(module, prefix);
    return panel;
}

void Panel::addView(const ViewPtr& view, double left, double top, double width, double height) {
    if (!view) throw Error("Object should first be initialized (View).");
    if (view.get() == this) throw Error("A view cannot be added to itself.");
    QWidget* holder = impl()->widget;
    QWidget* widget = view->impl()->widget;
    if (!holder || !widget) return;
    // A new child goes on top of its siblings; raise() would search them all for it.
    if (widget->parentWidget() != holder)
        widget->setParent(holder);
    else
        widget->raise();
    view->setLayout(left, top, width, height);
    showAsSeen(*view->impl());
}

void Panel::removeAllViews() {
    for (const ViewPtr& child : children()) child->removeFromParent();
}

std::vector<ViewPtr> Panel::children() const {
    std::vector<ViewPtr> views;
    QWidget* widget = impl()->widget;
    if (!widget) return views;
    for (QObject* child : widget->children())
        if (ViewPtr view = viewOf(qobject_cast<QWidget*>(child))) views.push_back(std::move(view));
    return views;
}

}  // namespace platform
