// SideMenuController: the drawer. The left page lies under the centre
// controller; opening slides the centre to the right, animated, and a shield
// over the centre closes the drawer on a tap. A drag on the shield moves the
// centre; with "shouldStretchDrawer" false it stops at the drawer's width.

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "animation_qt.h"
#include "drag_qt.h"
#include "page_impl_qt.h"
#include "touch_hold_qt.h"
#include "view_impl_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

constexpr int slideMs = 250;
constexpr double maxDrawerWidth = 280;
constexpr double stretchLimit = 1.3;  // how far a stretching drawer may follow a drag

// Covers the centre while the drawer is open: a tap closes it, a drag moves the centre.
class DrawerShield : public QWidget {
public:
    // Its drag moves the centre: the shield takes presses as they come.
    explicit DrawerShield(SideMenuController::Impl* owner) : owner_(owner) { handlesOwnDrags(this); }
    // A press on it has not been let go yet.
    bool held() const { return held_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 8, 0);
        shade.setColorAt(0, QColor(0, 0, 0, 60));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(QRect(0, 0, 8, height()), shade);
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        held_ = true;
        pressX_ = event->globalPosition().x();
        startLeft_ = owner_->centreLeft;
        dragged_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        double dx = event->globalPosition().x() - pressX_;
        if (std::abs(dx) > 4) dragged_ = true;
        if (!dragged_) return;
        double limit = owner_->drawerWidth() * (owner_->stretchDrawer ? stretchLimit : 1.0);
        owner_->placeDrawer(std::clamp(startLeft_ + dx, 0.0, limit));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        held_ = false;
        bool stayOpen = dragged_ && owner_->centreLeft > owner_->drawerWidth() / 2;
        owner_->animateTo(stayOpen ? owner_->drawerWidth() : 0, stayOpen);
    }

private:
    SideMenuController::Impl* owner_;
    double pressX_ = 0;
    double startLeft_ = 0;
    bool dragged_ = false;
    bool held_ = false;
};

}  // namespace

// The widget of a side-menu controller: the left page's root, the centre and the shield.
class SideMenuWidget : public QWidget {
public:
    explicit SideMenuWidget(SideMenuController::Impl* owner) : shield(new DrawerShield(owner)) {
        shield->setParent(this);
        shield->hide();
    }
    DrawerShield* shield;
};

SideMenuController::Impl::Impl() : widget(nullptr) {}

SideMenuController::Impl::~Impl() {
    // At process exit, after the application: the widgets are left as they are.
    if (!QCoreApplication::instance()) return;
    if (left)
        if (QWidget* root = left->rootPanel()->impl()->widget) root->setParent(limbo());
    if (centre)
        if (QWidget* centreWidget = centre->impl()->controllerWidget()) centreWidget->setParent(limbo());
    delete widget.data();
}

QWidget* SideMenuController::Impl::controllerWidget() const { return widget; }

double SideMenuController::Impl::drawerWidth() const { return std::min(maxDrawerWidth, std::floor(width * 0.8)); }

void SideMenuController::Impl::resize(double w, double h) {
    width = w;
    height = h;
    if (widget) widget->setGeometry(widget->x(), widget->y(), static_cast<int>(w), static_cast<int>(h));
    if (centre) centre->impl()->resize(w, h);
    placeDrawer(open ? drawerWidth() : 0);
}

void SideMenuController::Impl::placeDrawer(double left) {
    centreLeft = left;
    // A stretching drawer widens with the centre; otherwise it keeps its width.
    double drawer = stretchDrawer ? std::max(drawerWidth(), left) : drawerWidth();
    if (this->left) applyGeometry(*this->left->rootPanel(), 0, 0, drawer, height);
    if (centre)
        if (QWidget* centreWidget = centre->impl()->controllerWidget())
            centreWidget->move(static_cast<int>(std::lround(left)), 0);
    if (widget) {
        widget->shield->setGeometry(static_cast<int>(std::lround(left)), 0, static_cast<int>(width),
                                    static_cast<int>(height));
        // A closing drawer needs no shield: without it over the centre, Qt
        // moves the centre's pixels instead of painting it again each frame.
        // A shield dragged all the way stays, to take the release that closes the drawer.
        widget->shield->setVisible((left > 0 && open) || widget->shield->held());
        widget->shield->raise();
    }
}

void SideMenuController::Impl::animateTo(double target, bool opening) {
    // Only a drawer that comes or goes holds touches: one that springs back
    // open after a short drag, or is closed again, is already at rest for the eye.
    const bool comesOrGoes = open != opening;
    open = opening;
    if (!widget) return;
    if (comesOrGoes) holdTouches();
    if (slide) slide->stop();
    // The shield follows the new state at once, also when the centre is already where it goes.
    placeDrawer(centreLeft);
    slide = animate(widget, slideMs, centreLeft, target, [this](const QVariant& value) { placeDrawer(value.toDouble()); });
}

SideMenuController::SideMenuController() : impl_(std::make_unique<Impl>()) {}

SideMenuController::~SideMenuController() = default;

std::shared_ptr<SideMenuController> SideMenuController::create(const PagePtr& left,
                                                               const NavigationControllerPtr& centre,
                                                               const PagePtr& right) {
    std::shared_ptr<SideMenuController> controller(new SideMenuController());
    Impl& impl = *controller->impl_;
    impl.widget = new SideMenuWidget(&impl);
    impl.widget->setParent(limbo());
    impl.left = left;
    impl.centre = centre;
    impl.right = right;  // kept; this drawer opens only on the left
    if (left)
        if (QWidget* root = left->rootPanel()->impl()->widget) {
            root->setParent(impl.widget);
            root->show();
        }
    if (centre)
        if (QWidget* centreWidget = centre->impl()->controllerWidget()) {
            centreWidget->setParent(impl.widget);
            centreWidget->show();
        }
    QSize size = windowSize();
    impl.resize(size.width(), size.height());
    return controller;
}

void SideMenuController::openLeftMenu() { impl_->animateTo(impl_->drawerWidth(), true); }

void SideMenuController::closeLeftMenu() { impl_->animateTo(0, false); }

bool SideMenuController::isOpen() const { return impl_->open; }

void SideMenuController::setNativeProperty(const std::string& name, const Value& value) {
    if (name == "shouldStretchDrawer") impl_->stretchDrawer = value.toBool();
}

}  // namespace platform
