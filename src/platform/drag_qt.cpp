// Tells drags from taps: every press on the window is watched before Qt hands
// it to a widget. A press over content that can scroll, or over a web page,
// is held back: let go within the touch slop, it is a tap, replayed to its
// widget when nothing has come over the press point, and the release goes on
// to whatever took it (a web page gets it where the press was, and none for
// the second tap of a double tap, each page counting its own); moved past
// the slop, the innermost content that moves along the drag's larger
// component follows the pointer, else the innermost that moves along the
// other one, and where none does, the press and its moves go on to the
// widget (a web page takes taps only, as a phone's does).
// A press over anything else goes on at once, and so do its moves and its
// release. A press on gliding content only stops it; a press while the
// screen changes is dropped whole; only the primary button acts. Of every
// release that goes on, the tracker keeps the verdict that the runtime's
// widgets ask for before they take it as a tap.

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "drag_qt.h"
#include "touch_hold_qt.h"
#include "view_impl_qt.h"
#include "webview_state_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

constexpr char ownsDragsProperty[] = "civoraOwnsDrags";
// The pointer's speed at a release is taken over its moves within this time before the last one.
constexpr ulong velocityWindowMs = 100;
// A pointer that rested at least this long before its release lets go still.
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

bool isWebView(const QWidget* widget) {
    const ViewPtr view = viewOf(widget);
    return view && view->kind() == View::Kind::Web;
}

// The area's adapter, made on first use. (The adapter has no meta-object of
// its own: findChild would take any child for one.)
DragScrollable* adapterOf(QAbstractScrollArea* area) {
    for (QObject* child : area->children())
        if (auto* found = dynamic_cast<ScrollAreaDrag*>(child)) return found;
    return new ScrollAreaDrag(area);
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
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) content = adapterOf(area);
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

// The web view that a widget is part of, if any.
QWidget* webViewAround(QWidget* target) {
    for (QWidget* w = target; w; w = w->parentWidget())
        if (isWebView(w)) return w;
    return nullptr;
}

bool insideWebView(QWidget* target) { return webViewAround(target) != nullptr; }

// Whether `widget` is `view` or lies inside it.
bool within(const QWidget* view, const QWidget* widget) {
    return view && widget && (view == widget || view->isAncestorOf(widget));
}

// Whether a press there is on text that a drag selects: an editable field or text view.
bool onEditableText(const QWidget* target) {
    for (const QWidget* w = target; w; w = w->parentWidget()) {
        if (auto* field = qobject_cast<const QLineEdit*>(w)) return !field->isReadOnly();
        if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
        if (w->isWindow()) break;
    }
    return false;
}

// Whether a mouse event comes from the primary button (a move: with it held,
// or with none): a finger has no other.
bool primaryButton(QEvent::Type type, const QMouseEvent& e) {
    if (type == QEvent::MouseMove) return e.buttons() == Qt::NoButton || (e.buttons() & Qt::LeftButton);
    return e.button() == Qt::LeftButton;
}

// The innermost widget of the window under a point of it.
QWidget* widgetAt(QPointF at) {
    QWidget* top = phoneWindow();
    QWidget* found = top->childAt(at.toPoint());
    return found ? found : top;
}

// A mouse event of the window as it came, kept before the tracker sends one of
// its own. Qt keeps one point for each pointing device, and the events made
// for it share that point: where the display's input comes from the device
// that the tracker's events are made for (as offscreen, for the drive tool
// and the tests), the event being handled would then read where the
// tracker's went. So an event the tracker handles after sending one of its
// own goes on afresh, as it came.
struct Pointer {
    explicit Pointer(const QMouseEvent& e)
        : type(e.type()), at(e.position()), global(e.globalPosition()), button(e.button()), buttons(e.buttons()),
          modifiers(e.modifiers()), time(e.timestamp()) {}
    QEvent::Type type;
    QPointF at;  // in the window
    QPointF global;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    ulong time;
};

// How a press ends for the widget its release goes on to.
struct Ending {
    QPointer<QWidget> under;  // the innermost widget under the release
    bool tap = false;         // the press never moved past the touch slop
};

// Watches the window's mouse events before its widgets get them.
class DragTracker : public QObject {
public:
    using QObject::QObject;
    // How the press last let go of ended, for the widget its release went on
    // to; none once the next press comes.
    const std::optional<Ending>& ending() const { return ending_; }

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
        if (!primaryButton(type, *mouse)) return true;
        switch (type) {
            case QEvent::MouseButtonPress: return press(window, *mouse);
            case QEvent::MouseMove: return move(*mouse);
            case QEvent::MouseButtonRelease: return release(*mouse);
            default: return gesture_.active && gesture_.mode != Mode::Delivered && gesture_.mode != Mode::Own;
        }
    }

private:
    // What became of the press: gone on to its widget; left to a widget that
    // handles its own drags; held back until it is known to be a tap; or kept
    // from every widget (it stopped a glide, or nothing may take it).
    enum class Mode { Delivered, Own, Held, Kept };
    struct Sample {
        ulong time;
        QPointF at;
    };
    struct Gesture {
        bool active = false;
        Mode mode = Mode::Delivered;
        QPointer<QWindow> window;
        QPointer<QWidget> target;  // the innermost widget under the press
        QPointF pressAt;           // in the window
        QPointF pressGlobal;
        ulong pressTime = 0;
        Qt::KeyboardModifiers modifiers;
        std::vector<Scrollable> under;  // the content under the press, innermost first
        bool pastSlop = false;
        Scrollable dragged;  // the content that follows the pointer, if any
        QPointF last;        // where the content last followed the pointer to
        std::vector<Sample> samples;
    };

    bool press(QWindow* window, const QMouseEvent& e) {
        ending_.reset();
        gesture_ = Gesture{};
        gesture_.active = true;
        gesture_.window = window;
        gesture_.target = widgetAt(e.position());
        gesture_.pressAt = e.position();
        gesture_.pressGlobal = e.globalPosition();
        gesture_.pressTime = e.timestamp();
        gesture_.modifiers = e.modifiers();
        gesture_.last = e.position();
        gesture_.samples = {{e.timestamp(), e.position()}};
        if (touchesHeld()) {
            gesture_.mode = Mode::Kept;
            return true;
        }
        if (ownsDrags(gesture_.target)) {
            gesture_.mode = Mode::Own;
            return false;
        }
        gesture_.under = scrollablesUnder(gesture_.target);
        bool caught = false;
        for (const Scrollable& s : gesture_.under)
            if (s.content->moving()) {
                s.content->stopMotion();
                caught = true;
            }
        if (caught) {
            gesture_.mode = Mode::Kept;
            return true;
        }
        const bool scrolls = std::any_of(gesture_.under.begin(), gesture_.under.end(), [](const Scrollable& s) {
            return s.content->scrollsAlong(Qt::Horizontal) || s.content->scrollsAlong(Qt::Vertical);
        });
        if (scrolls || insideWebView(gesture_.target)) {
            gesture_.mode = Mode::Held;
            return true;
        }
        return false;
    }

    bool move(const QMouseEvent& e) {
        if (!gesture_.active || gesture_.mode == Mode::Own) return false;
        if (!(e.buttons() & Qt::LeftButton)) return false;
        record(e.timestamp(), e.position());
        if (!gesture_.pastSlop) {
            if (QLineF(gesture_.pressAt, e.position()).length() <= touchSlop)
                return gesture_.mode != Mode::Delivered;
            gesture_.pastSlop = true;
            if (gesture_.mode != Mode::Delivered && !takeDrag(e.position()) && gesture_.mode == Mode::Held) {
                // Nothing moves along the drag: the press is its widget's own after
                // all, unless that is a web page or has gone from under it.
                const bool own = !insideWebView(gesture_.target) && stillUnder(gesture_, gesture_.pressAt);
                gesture_.mode = own ? Mode::Delivered : Mode::Kept;
                if (own) {
                    const Pointer moved(e);
                    replayPress(gesture_);
                    pass(gesture_.window, moved);
                    return true;
                }
            }
        }
        if (DragScrollable* content = gesture_.dragged.get()) {
            content->scrollContentBy(gesture_.last - e.position());
            gesture_.last = e.position();
            return true;
        }
        return gesture_.mode != Mode::Delivered;
    }

    bool release(const QMouseEvent& e) {
        if (!gesture_.active) return false;
        const Gesture ended = std::exchange(gesture_, Gesture{});
        if (ended.mode == Mode::Own) return false;
        DragScrollable* dragged = ended.dragged.get();
        // The content moves the other way from the pointer.
        if (dragged) dragged->letGo(-pointerVelocity(ended, e.timestamp()));
        // The rest of the content under the press is let go still: a paged view
        // that the press stopped midway comes to rest on a page.
        for (const Scrollable& s : ended.under)
            if (DragScrollable* content = s.get(); content && content != dragged) content->letGo({});
        if (dragged) return true;
        switch (ended.mode) {
            case Mode::Held: return releaseHeld(ended, Pointer(e));
            case Mode::Delivered: ending_ = Ending{widgetAt(e.position()), !ended.pastSlop}; return false;
            default: return true;
        }
    }

    // A held press let go within the slop: a tap, while nothing has come over
    // the press point. The view that takes the press judges where in it the
    // release lands (a finger drifts a few dip, across its parts); a web page
    // takes the tap where the finger came down, unless it is lifted off the
    // page or it is the second of a double tap there.
    bool releaseHeld(const Gesture& ended, Pointer release) {
        if (!stillUnder(ended, ended.pressAt)) return true;
        QWidget* under = widgetAt(release.at);
        if (QWidget* page = webViewAround(ended.target)) {
            if (!within(page, under) || !pageTakesTap(page, ended.pressTime, ended.pressAt)) return true;
            release.at = ended.pressAt;
            release.global = ended.pressGlobal;
        }
        replayPress(ended);
        ending_ = Ending{under, true};
        pass(ended.window, release);
        return true;
    }

    // The moves of the last moments, for the speed at the release.
    void record(ulong time, QPointF at) {
        std::vector<Sample>& samples = gesture_.samples;
        samples.push_back({time, at});
        std::erase_if(samples, [time](const Sample& s) { return s.time + velocityWindowMs < time; });
    }

    // Hands the drag to the innermost content that moves along its larger
    // component, else to the innermost that moves along the other (which then
    // follows the drag's component along its own axis); false when none does.
    // Editable text keeps a drag that nothing moves along its larger
    // component: the drag selects its text.
    bool takeDrag(QPointF at) {
        const QPointF moved = at - gesture_.pressAt;
        const bool wide = std::abs(moved.x()) > std::abs(moved.y());
        std::vector<Qt::Orientation> axes{wide ? Qt::Horizontal : Qt::Vertical};
        if (!onEditableText(gesture_.target)) axes.push_back(wide ? Qt::Vertical : Qt::Horizontal);
        for (Qt::Orientation along : axes)
            for (const Scrollable& s : gesture_.under) {
                DragScrollable* content = s.get();
                if (!content || !content->scrollsAlong(along)) continue;
                gesture_.dragged = s;
                if (QWidget* target = gesture_.target)
                    content->dragStarts(target, target->mapFrom(phoneWindow(), gesture_.pressAt));
                return true;
            }
        return false;
    }

    // Whether the widget pressed is still the innermost one at that point of the window.
    static bool stillUnder(const Gesture& g, QPointF at) { return g.target && widgetAt(at) == g.target; }

    // In dip per ms, over the last moves; none when the pointer rested before the release.
    static QPointF pointerVelocity(const Gesture& g, ulong releaseTime) {
        if (g.samples.size() < 2) return {};
        const Sample& first = g.samples.front();
        const Sample& last = g.samples.back();
        if (last.time <= first.time || releaseTime > last.time + restedMs) return {};
        return (last.at - first.at) / static_cast<double>(last.time - first.time);
    }

    // The held press goes on to its widget as it came.
    void replayPress(const Gesture& g) {
        QMouseEvent press(QEvent::MouseButtonPress, g.pressAt, g.pressAt, g.pressGlobal, Qt::LeftButton,
                          Qt::LeftButton, g.modifiers);
        press.setTimestamp(g.pressTime);
        pass(g.window, press);
    }

    void pass(QWindow* window, const Pointer& p) {
        QMouseEvent event(p.type, p.at, p.at, p.global, p.button, p.buttons, p.modifiers);
        event.setTimestamp(p.time);
        pass(window, event);
    }

    void pass(QWindow* window, QMouseEvent& event) {
        if (!window) return;
        const QScopedValueRollback<bool> passing(passing_, true);
        QCoreApplication::sendEvent(window, &event);
    }

    Gesture gesture_;
    std::optional<Ending> ending_;
    bool passing_ = false;  // an event of the tracker's own goes through untouched
};

QPointer<DragTracker>& theTracker() {
    static QPointer<DragTracker> tracker;
    return tracker;
}

}  // namespace

void handlesOwnDrags(QWidget* widget) { widget->setProperty(ownsDragsProperty, true); }

void trackDrags() {
    QPointer<DragTracker>& tracker = theTracker();
    if (tracker || !QCoreApplication::instance()) return;
    tracker = new DragTracker(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

bool withinDoubleTapTime(ulong first, ulong then) {
    const auto interval = static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    return then >= first && then - first <= interval;
}

bool releaseIsTap(const QWidget* widget, const QMouseEvent& release) {
    if (const DragTracker* tracker = theTracker(); tracker && tracker->ending()) {
        const Ending& ending = *tracker->ending();
        return ending.tap && within(widget, ending.under);
    }
    // No press came through the window's watch: where the release lands decides.
    return widget->rect().contains(release.position().toPoint());
}

}  // namespace platform
