// Tells drags from taps: every press on the window is watched before Qt hands
// it to a widget. A press goes on to its widget at once, and a release within
// the touch slop completes the tap; the moves in between are kept back while
// the press may still be a tap (a field selects no text under them). Past the
// slop the press is ended for its widget by a release far away, and the
// content under it follows the pointer. A press on a web view is held back
// until it is known to be a tap (the page would otherwise select text under a
// drag); a press on gliding content only stops it.

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drag_qt.h"
#include "view_impl_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

constexpr char ownsDragsProperty[] = "civoraOwnsDrags";
// The release that ends a press turned drag lands here, outside every widget.
const QPointF farAway(-100000, -100000);
// The pointer's speed at a release is taken over its moves within this time
// before the last one; a release longer than the second after the last move
// comes from a pointer at rest.
constexpr ulong velocityWindowMs = 100;
constexpr ulong restedMs = 80;

// A text area (any scroll area of Qt's), moved through its scroll bars.
class ScrollAreaDrag : public QObject, public DragScrollable {
public:
    explicit ScrollAreaDrag(QAbstractScrollArea* area) : QObject(area), area_(area) {}
    bool scrollsAlong(Qt::Orientation axis) const override {
        const QScrollBar* bar = axis == Qt::Horizontal ? area_->horizontalScrollBar() : area_->verticalScrollBar();
        return bar && bar->maximum() > bar->minimum();
    }
    QPointF scrollContentBy(QPointF delta) override {
        return {moveBar(area_->horizontalScrollBar(), delta.x(), restX_),
                moveBar(area_->verticalScrollBar(), delta.y(), restY_)};
    }
    QObject* asObject() override { return this; }

private:
    // The bars count whole pixels: the parts of a pixel wait for the next move.
    static double moveBar(QScrollBar* bar, double by, double& rest) {
        if (!bar || by == 0) return 0;
        rest += by;
        const int pixels = static_cast<int>(std::trunc(rest));
        const int before = bar->value();
        bar->setValue(before + pixels);
        const int moved = bar->value() - before;
        if (moved != pixels) {
            rest = 0;
            return moved;
        }
        rest -= pixels;
        return by;
    }
    QAbstractScrollArea* area_;
    double restX_ = 0;
    double restY_ = 0;
};

// A web page, moved by the wheel events its engine scrolls by, aimed where the press was.
class WebPageDrag : public QObject, public DragScrollable {
public:
    using QObject::QObject;
    void aim(QWidget* input, QPointF at) {
        input_ = input;
        at_ = at;
        rest_ = {};
    }
    // Only the page knows how far it runs.
    bool scrollsAlong(Qt::Orientation) const override { return true; }
    QPointF scrollContentBy(QPointF delta) override {
        if (!input_) return {};
        // The engine scrolls a number of lines of 20 px for each notch of 120.
        const double pixelsPerUnit = QGuiApplication::styleHints()->wheelScrollLines() * 20.0 / 120.0;
        rest_ -= delta / pixelsPerUnit;
        const QPoint units(static_cast<int>(std::trunc(rest_.x())), static_cast<int>(std::trunc(rest_.y())));
        if (units.isNull()) return delta;
        rest_ -= QPointF(units);
        QWheelEvent wheel(at_, input_->mapToGlobal(at_), QPoint(), units, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(input_, &wheel);
        return delta;
    }
    QObject* asObject() override { return this; }

private:
    QPointer<QWidget> input_;
    QPointF at_;
    QPointF rest_;
};

bool isWebView(const QWidget* widget) {
    const ViewPtr view = viewOf(widget);
    return view && view->kind() == View::Kind::Web;
}

// The holder's adapter, made on first use. (The adapters have no meta-object
// of their own: findChild would take any child for one.)
template <class Adapter, class Holder>
Adapter* adapterOf(Holder* holder) {
    for (QObject* child : holder->children())
        if (auto* found = dynamic_cast<Adapter*>(child)) return found;
    return new Adapter(holder);
}

// Content under a press, held so that it may go while the press lasts.
struct Scrollable {
    QPointer<QObject> object;
    DragScrollable* content = nullptr;
    DragScrollable* get() const { return object ? content : nullptr; }
};

// The content that a drag from `target` could move, innermost first.
std::vector<Scrollable> scrollablesUnder(QWidget* target) {
    std::vector<Scrollable> found;
    for (QWidget* w = target; w; w = w->parentWidget()) {
        DragScrollable* content = dynamic_cast<DragScrollable*>(w);
        if (!content)
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) content = adapterOf<ScrollAreaDrag>(area);
        if (!content && isWebView(w)) content = adapterOf<WebPageDrag>(w);
        if (content) found.push_back({content->asObject(), content});
        if (w->isWindow()) break;
    }
    return found;
}

bool ownsDrags(const QWidget* target) {
    for (const QWidget* w = target; w; w = w->parentWidget())
        if (w->property(ownsDragsProperty).toBool()) return true;
    return false;
}

bool insideWebView(const QWidget* target) {
    for (const QWidget* w = target; w; w = w->parentWidget())
        if (isWebView(w)) return true;
    return false;
}

// Watches the window's mouse events before its widgets get them.
class DragTracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease)
            return false;
        if (passing_ || !watched->isWindowType() || !windowExists()) return false;
        auto* window = static_cast<QWindow*>(watched);
        if (window != phoneWindow()->windowHandle()) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
            case QEvent::MouseButtonPress: return press(window, *mouse);
            case QEvent::MouseMove: return move(*mouse);
            case QEvent::MouseButtonRelease: return release(*mouse);
            default: return gesture_.active && gesture_.mode != Mode::Delivered && gesture_.mode != Mode::Own;
        }
    }

private:
    // What became of the press: given to its widget; left to a widget that
    // handles its own drags; held back from a web view; or it stopped a glide.
    enum class Mode { Delivered, Own, Held, Caught };
    struct Sample {
        ulong time;
        QPointF at;
    };
    struct Gesture {
        bool active = false;
        Mode mode = Mode::Delivered;
        QPointer<QWindow> window;
        QPointer<QWidget> target;
        QPointF pressAt;  // in the window
        QPointF pressGlobal;
        ulong pressTime = 0;
        Qt::KeyboardModifiers modifiers;
        bool dragging = false;
        Scrollable dragged;
        QPointF last;  // where the content last followed the pointer to
        std::vector<Sample> samples;
    };

    bool press(QWindow* window, const QMouseEvent& e) {
        if (e.button() != Qt::LeftButton) return false;
        QWidget* top = phoneWindow();
        QWidget* target = top->childAt(e.position().toPoint());
        gesture_ = {true, Mode::Delivered, window, target ? target : top, e.position(), e.globalPosition(),
                    e.timestamp(), e.modifiers(), false, {}, e.position(), {{e.timestamp(), e.position()}}};
        if (ownsDrags(gesture_.target)) {
            gesture_.mode = Mode::Own;
            return false;
        }
        bool caught = false;
        for (const Scrollable& s : scrollablesUnder(gesture_.target))
            if (s.content->moving()) {
                s.content->stopMotion();
                caught = true;
            }
        if (caught) {
            gesture_.mode = Mode::Caught;
            return true;
        }
        if (insideWebView(gesture_.target)) {
            gesture_.mode = Mode::Held;
            return true;
        }
        return false;
    }

    bool move(const QMouseEvent& e) {
        if (!gesture_.active || gesture_.mode == Mode::Own) return false;
        if (!(e.buttons() & Qt::LeftButton)) return false;
        record(e.timestamp(), e.position());
        if (!gesture_.dragging) {
            if (QLineF(gesture_.pressAt, e.position()).length() <= touchSlop) return true;
            startDrag(e.position());
        }
        if (DragScrollable* content = gesture_.dragged.get()) content->scrollContentBy(gesture_.last - e.position());
        gesture_.last = e.position();
        return true;
    }

    bool release(const QMouseEvent& e) {
        if (!gesture_.active || e.button() != Qt::LeftButton) return false;
        const Gesture ended = std::exchange(gesture_, Gesture{});
        if (ended.mode == Mode::Own) return false;
        if (ended.dragging) {
            // The content moves the other way from the pointer.
            if (DragScrollable* content = ended.dragged.get())
                content->dragEnded(-pointerVelocity(ended, e.timestamp()));
            return true;
        }
        switch (ended.mode) {
            case Mode::Held: {
                // A tap after all: the page gets its press now, then this release.
                QMouseEvent replay(QEvent::MouseButtonPress, ended.pressAt, ended.pressAt, ended.pressGlobal,
                                   Qt::LeftButton, Qt::LeftButton, ended.modifiers);
                replay.setTimestamp(ended.pressTime);
                pass(ended.window, replay);
                return false;
            }
            case Mode::Caught: return true;
            default: return false;
        }
    }

    void record(ulong time, QPointF at) {
        std::vector<Sample>& samples = gesture_.samples;
        samples.push_back({time, at});
        std::erase_if(samples, [time](const Sample& s) { return s.time + velocityWindowMs < time; });
    }

    void startDrag(QPointF at) {
        gesture_.dragging = true;
        if (gesture_.mode == Mode::Delivered) {
            // The widget that took the press sees it end away from itself: no tap.
            QMouseEvent away(QEvent::MouseButtonRelease, farAway, farAway, farAway, Qt::LeftButton, Qt::NoButton,
                             gesture_.modifiers);
            pass(gesture_.window, away);
        }
        const QPointF moved = at - gesture_.pressAt;
        const Qt::Orientation along = std::abs(moved.x()) > std::abs(moved.y()) ? Qt::Horizontal : Qt::Vertical;
        const Qt::Orientation across = along == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
        const std::vector<Scrollable> under = scrollablesUnder(gesture_.target);
        for (Qt::Orientation axis : {along, across}) {
            auto it = std::find_if(under.begin(), under.end(), [axis](const Scrollable& s) {
                return s.get() && s.content->scrollsAlong(axis);
            });
            if (it == under.end()) continue;
            gesture_.dragged = *it;
            if (auto* web = dynamic_cast<WebPageDrag*>(it->content); web && gesture_.target)
                web->aim(gesture_.target, gesture_.target->mapFrom(gesture_.target->window(), gesture_.pressAt));
            break;
        }
    }

    // In dip per ms, over the last moves; none when the pointer rested before the release.
    static QPointF pointerVelocity(const Gesture& g, ulong releaseTime) {
        if (g.samples.size() < 2) return {};
        const Sample& first = g.samples.front();
        const Sample& last = g.samples.back();
        if (last.time <= first.time || releaseTime > last.time + restedMs) return {};
        return (last.at - first.at) / static_cast<double>(last.time - first.time);
    }

    void pass(QWindow* window, QMouseEvent& event) {
        if (!window) return;
        const QScopedValueRollback<bool> passing(passing_, true);
        QCoreApplication::sendEvent(window, &event);
    }

    Gesture gesture_;
    bool passing_ = false;  // an event of the tracker's own goes through untouched
};

}  // namespace

void handlesOwnDrags(QWidget* widget) { widget->setProperty(ownsDragsProperty, true); }

void trackDrags() {
    static QPointer<DragTracker> tracker;
    if (tracker || !QCoreApplication::instance()) return;
    tracker = new DragTracker(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

}  // namespace platform
