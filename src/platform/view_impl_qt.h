#pragma once
// Private to the runtime: the Qt side of a view. Every view wraps one widget;
// the widget keeps its wrapper alive while it sits in a view tree (see
// view_qt.cpp), so a view found from a widget (hit-testing, the inspector) is
// always the same object. A wrapper whose widget is out of every tree owns
// the widget and deletes it when the wrapper goes.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "anchors.h"
#include "view_companion.h"
#include "view.h"

namespace platform {

class SightKeeper;

// How a view's background is drawn by the widgets of the runtime.
struct ViewStyle {
    std::uint32_t color = 0;  // ARGB, transparent = 0
    double borderWidth = 0;
    std::uint32_t borderColor = 0;
    double cornerRadius = 0;
};

struct View::Impl {
    explicit Impl(QWidget* w) : widget(w) {}
    virtual ~Impl() = default;
    QPointer<QWidget> widget;

    // Geometry in dip as last set (widgets round it to whole pixels).
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    ViewStyle style;
    bool hidden = false;
    bool moduleShared = false;  // the event module is owned by a shared_ptr (else a raw pointer)
    std::optional<Anchor> anchor;  // set by the layout loader
    // Some child has had an anchor while in this view: only then does a resize
    // walk the children (a long list's content panel holds thousands without one).
    // Never cleared; a stale mark only costs that walk.
    bool anchoredChildren = false;
    // Set on a scroll view's content: which children are near enough to be shown.
    SightKeeper* sight = nullptr;
    QPointer<QVariantAnimation> layoutAnimation;
    QPointer<QVariantAnimation> colorAnimation;

    // Called after the size changed, with the wrapper (panels lay out their
    // anchored children and raise `Resize`).
    virtual void sizeChanged(View& view);
    // Called after the style changed; the default repaints a StyledWidget or
    // fills the widget's palette.
    virtual void styleChanged();
};

// The wrapper of a widget created by the runtime, or null.
ViewPtr viewOf(const QWidget* widget);
// The Qt side of that wrapper, or null; it takes no hold on the wrapper.
View::Impl* implOf(const QWidget* widget);

// The hidden widget that holds views out of every tree.
QWidget* limbo();
// Whether the widget is out of every tree (in the limbo, or inside a view there).
bool inLimbo(const QWidget* widget);

// Sets the view's geometry from runtime code (anchors, animations): no anchor
// is re-based, and the size hooks run when the size changed.
void applyGeometry(View& view, double left, double top, double width, double height);

// A widget of the runtime that draws its view's background, border and
// rounded corners, then its own content.
class StyledWidget : public QWidget {
public:
    // Made in the limbo, where a view's widget starts: made without a parent
    // it would first be a window, which costs time and memory to undo.
    explicit StyledWidget(QWidget* parent = limbo());
    ViewStyle style;

protected:
    // Tells the view's keeper of a new parent itself: watching through an
    // event filter would cost every such widget a filter record.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual void paintContent(QPainter& painter);
};

// ARGB to QColor and back.
QColor toQColor(std::uint32_t argb);
std::uint32_t fromQColor(const QColor& color);

}  // namespace platform
