#pragma once
// Private to the runtime: the Qt side of a view. Every view wraps one widget;
// the widget keeps its wrapper alive (see view_qt.cpp), so a view found from
// a widget (hit-testing, the inspector) is always the same object.

#include <QPointer>
#include <QWidget>

#include "view.h"

namespace platform {

struct View::Impl {
    explicit Impl(QWidget* w) : widget(w) {}
    virtual ~Impl() = default;
    QPointer<QWidget> widget;
};

// The wrapper of a widget created by the runtime, or null.
ViewPtr viewOf(const QWidget* widget);

}  // namespace platform
