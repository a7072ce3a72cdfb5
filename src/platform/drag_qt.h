#pragma once
// Private to the runtime: drags, as on a phone. A press that moves more than
// the touch slop is a drag and never a tap: the widget that took the press is
// given a release far outside the window (no widget of the runtime takes a
// release outside itself as a tap), and the nearest content under the press
// that can move along the drag follows the pointer; let go with speed, it
// glides and slows to a stop. Widgets that handle drags themselves (the map's
// pan, the drawer's shield) get every press, move and release as they come.

#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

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
    // Moves the content's offset by `delta` dip, within the content; returns the move made.
    virtual QPointF scrollContentBy(QPointF delta) = 0;
    // The drag let go at `velocity` (of the offset, in dip per ms); by default the content glides.
    virtual void dragEnded(QPointF velocity) { glide(velocity); }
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

}  // namespace platform
