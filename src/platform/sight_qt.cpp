#include "sight_qt.h"

#include <QApplication>

namespace platform {

namespace {

// A widget holding the focus stays shown: hiding it would take the focus (and the keyboard) away.
bool holdsFocus(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

}  // namespace

void showAsSeen(View::Impl& view) {
    QWidget* widget = view.widget;
    if (!widget) return;
    QWidget* holder = widget->parentWidget();
    // A parentless widget would be a window; one in the limbo is shown when added.
    if (!holder || holder == limbo()) return;
    bool shown = !view.hidden;
    if (shown) {
        const View::Impl* holderView = implOf(holder);
        if (holderView && holderView->sight && !holderView->sight->inSight(widget->geometry()))
            shown = holdsFocus(widget);
    }
    if (widget->isHidden() == shown || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->setVisible(shown);
}

void showChildrenAsSeen(QWidget* content) {
    if (!content) return;
    for (QObject* child : content->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            if (View::Impl* view = implOf(widget)) showAsSeen(*view);
}

}  // namespace platform
