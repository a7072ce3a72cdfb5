// The base of every view: the tie between a wrapper and its widget,
// geometry, colours, borders, visibility and animations.

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <cmath>
#include <functional>

#include "animation_qt.h"
#include "sight_qt.h"
#include "view_impl_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

// Marks the view of `holder` as holding an anchored child.
void markAnchoredChild(const QWidget* holder);

// Ties a widget to its wrapper: holds the wrapper, and the companion object (a
// custom view) that keeps the wrapper in turn, while the widget sits in a view
// tree. Out of every tree both are left to whoever still holds them, so a list
// replaced by a new layout load is freed with its views.
class ViewKeeper : public QObject {
public:
    ViewKeeper(QWidget* widget, View* view) : QObject(widget), view(view) {
        // The runtime's own widgets report a new parent themselves (StyledWidget::event).
        if (!dynamic_cast<StyledWidget*>(widget)) widget->installEventFilter(this);
    }
    ~ViewKeeper() override {
        // Only the widget's own destruction deletes its keeper: the wrapper loses its widget.
        if (view) view->impl()->widget = nullptr;
    }

    View* view;
    std::shared_ptr<View> strong;
    ObjectPtr companion;
    std::string companionClass;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::ParentChange) update();
        return false;
    }

    void update() {
        auto* widget = static_cast<QWidget*>(parent());
        QWidget* holder = widget->parentWidget();
        bool inTree = holder != nullptr && holder != limbo();
        if (inTree && view && view->impl()->anchor) markAnchoredChild(holder);
        if (inTree && !strong && view) {
            strong = view->weak_from_this().lock();
        } else if (!inTree && strong) {
            ObjectPtr lastCompanion = std::move(companion);
            std::shared_ptr<View> last = std::move(strong);  // may end the wrapper here
        }
    }
};

ViewKeeper* keeperOf(const QWidget* widget) {
    if (!widget) return nullptr;
    // The keeper is the widget's first child: it is made with the wrapper.
    for (QObject* child : widget->children())
        if (auto* keeper = dynamic_cast<ViewKeeper*>(child)) return keeper;
    return nullptr;
}

void markAnchoredChild(const QWidget* holder) {
    ViewKeeper* keeper = keeperOf(holder);
    if (keeper && keeper->view) keeper->view->impl()->anchoredChildren = true;
}

}  // namespace

QWidget* limbo() {
    static QPointer<QWidget> holder;
    if (!holder) {
        // A hidden child of the window, not a window of its own: a widget moved
        // between two windows makes Qt walk the old window's whole focus chain,
        // so adding a view would cost more with every view already made.
        holder = new QWidget(phoneWindow());
        holder->hide();
    }
    return holder;
}

bool inLimbo(const QWidget* widget) {
    const QWidget* holder = limbo();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == holder) return true;
    return false;
}

ViewPtr viewOf(const QWidget* widget) {
    ViewKeeper* keeper = keeperOf(widget);
    if (!keeper || !keeper->view) return nullptr;
    return keeper->view->weak_from_this().lock();
}

View::Impl* implOf(const QWidget* widget) {
    ViewKeeper* keeper = keeperOf(widget);
    return keeper && keeper->view ? keeper->view->impl() : nullptr;
}

void keepWithView(const View& view, ObjectPtr companion, const std::string& className) {
    if (ViewKeeper* keeper = keeperOf(view.impl()->widget)) {
        keeper->companion = std::move(companion);
        keeper->companionClass = className;
    }
}

std::string companionClass(const View& view) {
    ViewKeeper* keeper = keeperOf(view.impl()->widget);
    return keeper ? keeper->companionClass : std::string();
}

ObjectPtr companionOf(const View& view) {
    ViewKeeper* keeper = keeperOf(view.impl()->widget);
    return keeper ? keeper->companion : nullptr;
}

QColor toQColor(std::uint32_t argb) {
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

std::uint32_t fromQColor(const QColor& color) {
    return (static_cast<std::uint32_t>(color.alpha()) << 24) | (static_cast<std::uint32_t>(color.red()) << 16) |
           (static_cast<std::uint32_t>(color.green()) << 8) | static_cast<std::uint32_t>(color.blue());
}

// --- StyledWidget ---

StyledWidget::StyledWidget(QWidget* parent) : QWidget(parent) {}

bool StyledWidget::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        if (ViewKeeper* keeper = keeperOf(this)) keeper->update();
    if (event->type() == QEvent::ChildRemoved)
        if (View::Impl* impl = implOf(this); impl && impl->sight)
            impl->sight->removed(static_cast<QChildEvent*>(event)->child());
    return QWidget::event(event);
}

void StyledWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect());
    double border = style.borderWidth;
    if (border > 0) box.adjust(border / 2, border / 2, -border / 2, -border / 2);
    if ((style.color >> 24) != 0 || border > 0) {
        painter.setBrush((style.color >> 24) != 0 ? QBrush(toQColor(style.color)) : QBrush(Qt::NoBrush));
        painter.setPen(border > 0 ? QPen(toQColor(style.borderColor), border) : QPen(Qt::NoPen));
        painter.drawRoundedRect(box, style.cornerRadius, style.cornerRadius);
    }
    paintContent(painter);
}

void StyledWidget::paintContent(QPainter&) {}

// --- View::Impl defaults ---

void View::Impl::sizeChanged(View&) {}

void View::Impl::styleChanged() {
    if (!widget) return;
    if (auto* styled = dynamic_cast<StyledWidget*>(widget.data())) {
        styled->style = style;
        styled->update();
        return;
    }
    bool filled = (style.color >> 24) != 0;
    widget->setAutoFillBackground(filled);
    if (filled) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, toQColor(style.color));
        widget->setPalette(palette);
    }
}

// --- geometry ---

void applyGeometry(View& view, double left, double top, double width, double height) {
    View::Impl* impl = view.impl();
    width = std::max(0.0, width);
    height = std::max(0.0, height);
    bool sized = width != impl->width || height != impl->height;
    impl->left = left;
    impl->top = top;
    impl->width = width;
    impl->height = height;
    if (impl->widget) {
        // Rounding the edges, not the size, keeps neighbours without gaps.
        int x = static_cast<int>(std::lround(left));
        int y = static_cast<int>(std::lround(top));
        int r = static_cast<int>(std::lround(left + width));
        int b = static_cast<int>(std::lround(top + height));
        impl->widget->setGeometry(x, y, std::max(0, r - x), std::max(0, b - y));
        // Moved into or out of a content's sight. The limbo, holding many
        // widgets and no keeper of its own, is not searched for one.
        QWidget* holderWidget = impl->widget->parentWidget();
        if (holderWidget && holderWidget != limbo())
            if (const View::Impl* holder = implOf(holderWidget); holder && holder->sight) showAsSeen(*impl);
    }
    if (sized) impl->sizeChanged(view);
}

std::optional<Anchor> anchorOf(const View& view) { return view.impl()->anchor; }

void setAnchor(View& view, const Anchor& anchor) {
    view.impl()->anchor = anchor;
    if (QWidget* widget = view.impl()->widget) markAnchoredChild(widget->parentWidget());
    if (ViewPtr parent = view.parent()) {
        Frame f = anchor.place(parent->width(), parent->height());
        applyGeometry(view, f.left, f.top, f.width, f.height);
    }
}

// --- View ---

View::View(Kind kind, std::unique_ptr<Impl> impl) : kind_(kind), impl_(std::move(impl)) {
    if (QWidget* widget = impl_->widget) {
        if (widget->parentWidget() != limbo()) widget->setParent(limbo());
        widget->setGeometry(0, 0, 0, 0);
        new ViewKeeper(widget, this);
    }
}

View::~View() {
    QWidget* widget = impl_->widget;
    if (!widget) return;
    if (ViewKeeper* keeper = keeperOf(widget)) keeper->view = nullptr;
    impl_->widget = nullptr;
    // The keeper holds the wrapper while the widget is in a tree, so here it is
    // out of every tree. Without an application left (process exit) it is leaked.
    if (QCoreApplication::instance()) widget->deleteLater();
}

std::string View::toText() const {
    static const char* const names[] = {"Panel", "Label", "Button", "ImageView", "ScrollView",
                                        "TextField", "TableView", "WebView", "MapView", "TextView"};
    std::string text = names[static_cast<int>(kind_)];
    if (!name_.empty()) text += " " + name_;
    return text;
}

void View::setEvents(Module* module, const std::string& prefix) {
    prefix_ = prefix;
    moduleRaw_ = module;
    module_ = module ? module->weak_from_this() : std::weak_ptr<Module>();
    impl_->moduleShared = module && !module_.expired();
}

Module* View::eventModule() const {
    if (impl_->moduleShared) return module_.expired() ? nullptr : moduleRaw_;
    return moduleRaw_;
}

Value View::raise(const std::string& event, std::vector<Value> args) {
    if (prefix_.empty()) return {};
    Module* module = eventModule();
    if (!module) return {};
    return raiseEvent(*module, prefix_, event, shared_from_this(), std::move(args));
}

double View::left() const { return impl_->left; }
double View::top() const { return impl_->top; }
double View::width() const { return impl_->width; }
double View::height() const { return impl_->height; }
namespace {

// A layout set by code moves an anchored view's anchor with it.
void rebaseAnchor(View& view, const Frame& frame) {
    View::Impl* impl = view.impl();
    if (!impl->anchor) return;
    ViewPtr parent = view.parent();
    if (!parent) return;
    impl->anchor = Anchor::of(impl->anchor->horizontal, impl->anchor->vertical, frame, parent->width(),
                              parent->height());
}

Frame frameOf(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRectF rectOf(const Frame& f) { return QRectF(f.left, f.top, f.width, f.height); }

// Changes some of a view's edges. A move or resize animation running on the
// view keeps running with the change made at once and in its start and end,
// so the view still reaches the rest of its animated geometry: it ends where
// the latest geometry given places it, whichever came last.
void changeFrame(View& view, const std::function<void(Frame&)>& change) {
    View::Impl* impl = view.impl();
    Frame now{impl->left, impl->top, impl->width, impl->height};
    change(now);
    QVariantAnimation* animation = impl->layoutAnimation;
    if (!animation || animation->state() != QAbstractAnimation::Running) {
        view.setLayout(now.left, now.top, now.width, now.height);
        return;
    }
    Frame from = frameOf(animation->startValue().toRectF());
    Frame to = frameOf(animation->endValue().toRectF());
    change(from);
    change(to);
    rebaseAnchor(view, to);
    animation->setStartValue(rectOf(from));
    animation->setEndValue(rectOf(to));
    applyGeometry(view, now.left, now.top, now.width, now.height);
}

}  // namespace

void View::setLeft(double v) { changeFrame(*this, [v](Frame& f) { f.left = v; }); }
void View::setTop(double v) { changeFrame(*this, [v](Frame& f) { f.top = v; }); }
void View::setWidth(double v) { changeFrame(*this, [v](Frame& f) { f.width = v; }); }
void View::setHeight(double v) { changeFrame(*this, [v](Frame& f) { f.height = v; }); }

void View::setLayout(double left, double top, double width, double height) {
    if (impl_->layoutAnimation) impl_->layoutAnimation->stop();
    rebaseAnchor(*this, {left, top, width, height});
    applyGeometry(*this, left, top, width, height);
}

void View::setLayoutAnimated(int ms, double left, double top, double width, double height) {
    if (ms <= 0 || !impl_->widget) {
        setLayout(left, top, width, height);
        return;
    }
    if (impl_->layoutAnimation) impl_->layoutAnimation->stop();
    rebaseAnchor(*this, {left, top, width, height});
    QRectF from(impl_->left, impl_->top, impl_->width, impl_->height);
    QRectF to(left, top, width, height);
    std::weak_ptr<View> weak = weak_from_this();
    impl_->layoutAnimation = animate(impl_->widget, ms, from, to, [weak](const QVariant& value) {
        if (ViewPtr view = weak.lock()) {
            QRectF r = value.toRectF();
            applyGeometry(*view, r.x(), r.y(), r.width(), r.height());
        }
    });
}

std::uint32_t View::color() const { return impl_->style.color; }

void View::setColor(std::uint32_t argb) {
    if (impl_->colorAnimation) impl_->colorAnimation->stop();
    impl_->style.color = argb;
    impl_->styleChanged();
}

void View::setColorAnimated(int ms, std::uint32_t argb) {
    if (ms <= 0 || !impl_->widget) {
        setColor(argb);
        return;
    }
    if (impl_->colorAnimation) impl_->colorAnimation->stop();
    std::weak_ptr<View> weak = weak_from_this();
    impl_->colorAnimation = animate(
        impl_->widget, ms, toQColor(impl_->style.color), toQColor(argb),
        [weak](const QVariant& value) {
            if (ViewPtr view = weak.lock()) {
                view->impl()->style.color = fromQColor(value.value<QColor>());
                view->impl()->styleChanged();
            }
        },
        // The last step lands on the exact colour, whatever the interpolation rounded.
        [weak, argb] {
            if (ViewPtr view = weak.lock()) {
                view->impl()->style.color = argb;
                view->impl()->styleChanged();
            }
        });
}

void View::setBorder(double width, std::uint32_t color, double cornerRadius) {
    impl_->style.borderWidth = width;
    impl_->style.borderColor = color;
    impl_->style.cornerRadius = cornerRadius;
    impl_->styleChanged();
}

bool View::visible() const { return !impl_->hidden; }

void View::setVisible(bool visible) {
    impl_->hidden = !visible;
    showAsSeen(*impl_);
}

void View::setTouchEnabled(bool enabled) {
    if (QWidget* widget = impl_->widget) widget->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

double View::distanceToScreenBottom() const {
    QWidget* widget = impl_->widget;
    if (!widget) return 0;
    QWidget* window = widget->window();
    if (!window || inLimbo(widget) || !window->isWindow() || window->parentWidget()) return 0;
    return window->height() - widget->mapTo(window, QPoint(0, 0)).y();
}

std::shared_ptr<View> View::parent() const {
    QWidget* widget = impl_->widget;
    if (!widget) return nullptr;
    for (QWidget* w = widget->parentWidget(); w && w != limbo(); w = w->parentWidget())
        if (ViewPtr view = viewOf(w)) return view;
    return nullptr;
}

void View::removeFromParent() {
    if (QWidget* widget = impl_->widget) widget->setParent(limbo());
}

}  // namespace platform
