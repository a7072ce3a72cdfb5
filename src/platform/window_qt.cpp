#include "window_qt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>

#include <algorithm>

#include "application.h"
#include "autoscale.h"
#include "drag_qt.h"
#include "view_impl_qt.h"

namespace platform {

namespace {

constexpr const char* layerProperty = "civoraLayer";

QSize& configuredSize() {
    static QSize size(375, 667);
    return size;
}

QPointer<PhoneWindow>& theWindow() {
    static QPointer<PhoneWindow> window;
    return window;
}

}  // namespace

PhoneWindow::PhoneWindow(int width, int height) {
    setWindowTitle(QStringLiteral("Civora"));
    setFixedSize(width, height);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    nextFrame_.setSingleShot(true);
    nextFrame_.setTimerType(Qt::PreciseTimer);
    connect(&nextFrame_, &QTimer::timeout, this, [this] {
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(this, &paintNow);
    });
}

bool PhoneWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) followMinimized();
    // Qt asks the window to paint its changes with one UpdateRequest per loop
    // turn that saw a change; an ask within a frame of the last paint is held
    // until that frame ends (Qt sends no other ask while one is unanswered).
    if (event->type() != QEvent::UpdateRequest) return QWidget::event(event);
    // The clock is read once: read again, a busy machine could put the frame's
    // end behind it, and a timer given a negative time never fires.
    const qint64 sinceFrame = lastFrame_.isValid() ? lastFrame_.nsecsElapsed() : frameNs;
    if (sinceFrame < frameNs) {
        if (!nextFrame_.isActive()) nextFrame_.start(static_cast<int>((frameNs - sinceFrame + 999'999) / 1'000'000));
        return true;
    }
    nextFrame_.stop();
    lastFrame_.start();
    const bool handled = QWidget::event(event);
    ++framesPainted_;
    for (const auto& [id, call] : std::map(afterFrame)) call();
    return handled;
}

void PhoneWindow::followMinimized() {
    if (isMinimized() == minimized_) return;
    minimized_ = isMinimized();
    if (minimized_)
        enterBackground();
    else
        becomeActive();
}

void PhoneWindow::setRoot(QWidget* root) {
    if (root_ == root) return;
    if (root_ && root_->parentWidget() == this) {
        root_->hide();
        root_->setParent(limbo());
    }
    root_ = root;
    if (!root) return;
    root->setParent(this);
    root->setGeometry(0, 0, width(), height());
    root->show();
    root->lower();
}

void PhoneWindow::addOverlay(QWidget* overlay, OverlayLayer layer) {
    overlay->setParent(this);
    overlay->setProperty(layerProperty, static_cast<int>(layer));
    overlay->show();
    restack();
}

void PhoneWindow::restack() {
    std::vector<QWidget*> overlays;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->property(layerProperty).isValid()) overlays.push_back(widget);
    }
    // Within a layer the children keep their order: the newest stays on top.
    std::stable_sort(overlays.begin(), overlays.end(), [](QWidget* a, QWidget* b) {
        return a->property(layerProperty).toInt() < b->property(layerProperty).toInt();
    });
    for (QWidget* overlay : overlays) overlay->raise();
}

void setWindowSize(int width, int height) {
    configuredSize() = QSize(std::max(width, 1), std::max(height, 1));
    if (PhoneWindow* window = theWindow()) window->setFixedSize(configuredSize());
}

QSize windowSize() { return configuredSize(); }

PhoneWindow* phoneWindow() {
    QPointer<PhoneWindow>& window = theWindow();
    if (!window) {
        window = new PhoneWindow(configuredSize().width(), configuredSize().height());
        trackDrags();
    }
    return window;
}

bool windowExists() { return !theWindow().isNull(); }

double deviceDiagonalInches() { return diagonalInches(configuredSize().width(), configuredSize().height()); }

}  // namespace platform
