#pragma once
// Private to the runtime: drags, as on a phone. A press over content that can
// scroll is held back until it is known what it is: let go within the touch
// slop, it is a tap, and the widget pressed gets the press and its release;
// moved past the slop, it is a drag of the content that moves along either of
// its components, which follows the pointer and, let go with speed, glides
// and slows to a stop; editable text keeps a drag that nothing moves along
// its larger component (it selects the text under it). A press over nothing
// that scrolls goes to its widget as it comes. A press that moved past the
// slop is never a tap. Widgets that handle drags themselves (the map's pan,
// the drawer's shield) get every press, move and release as they come.

#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

class QMouseEvent;
class QObject;
class QWidget;

namespace platform {

// How far a press may move and still be a tap, in dip.
constexpr double touchSlop = 10;

// Content that a drag moves: a scroll view's, a table's, a text area's, a web page's.
class DragScrollable {
public:
    // Whether the content runs past the view along that axis.
    virtual bool scrollsAlong(Qt::Orientation axis) const = 0;
    // A drag of the content starts from a point of the widget pressed (in that widget).
    virtual void dragStarts(QWidget*, QPointF) {}
    // Moves the content's offset by `delta` dip, within the content; returns the move made.
    virtual QPointF scrollContentBy(QPointF delta) = 0;
    // A press on the content was let go: after dragging it, at `velocity` (of
    // the offset, in dip per ms), else at none. By default the content glides.
    virtual void letGo(QPointF velocity) { glide(velocity); }
    // A glide or a settling move is under way.
    bool moving() const;
    void stopMotion();
    // The object this content lives in; its motions end with it.
    virtual QObject* asObject() = 0;

protected:
    ~DragScrollable() = default;
    // Slows from `velocity` to a stop, as a phone's scroll view does; stops at the content's end.
    void glide(QPointF velocity);
    // Makes `motion` the one under way, in place of any other.
    void setMotion(QVariantAnimation* motion);

private:
    QPointer<QVariantAnimation> motion_;
};

// The widget (and everything inside it) handles its own drags.
void handlesOwnDrags(QWidget* widget);

// Starts watching the window's presses; once per process, after the application object exists.
void trackDrags();

// Whether a tap at event time `then` comes soon enough after one at `first`
// (event times, in ms) to make a double tap with it: within the system's
// double-click time. How near the two must land is the caller's to say.
bool withinDoubleTapTime(ulong first, ulong then);

// Whether `release`, handed to `widget`, ends a tap on it: the press never
// moved past the touch slop, and the release lands on `widget`, anywhere on
// it, with nothing come over it since the press.
bool releaseIsTap(const QWidget* widget, const QMouseEvent& release);

}  // namespace platform
