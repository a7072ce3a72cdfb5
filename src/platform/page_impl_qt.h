#pragma once
// Private to the runtime: the Qt side of pages, the navigation controller and
// the side-menu controller, which the window and the screen inspector use.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <vector>

#include "page.h"

namespace platform {

// A controller that can be the window's root or the drawer's centre.
class ControllerView {
public:
    virtual ~ControllerView() = default;
    virtual QWidget* controllerWidget() const = 0;
    virtual void resize(double width, double height) = 0;
};

// One button of the navigation bar as shown: the back button or a page's bar button.
struct BarItem {
    QPointer<QWidget> widget;
    bool back = false;
    bool left = true;
    BarButton button;
};

struct Page::Impl {
    std::weak_ptr<Module> module;
    Module* moduleRaw = nullptr;
    bool moduleShared = false;
    std::string prefix;
    PanelPtr root;
    std::string title;
    std::vector<BarButton> left;
    std::vector<BarButton> right;
    Value tag;
    // The navigation controller showing the page, told when the bar must change.
    NavigationController::Impl* shownBy = nullptr;

    Module* eventModule() const;
    void raise(Page& page, const std::string& event, std::vector<Value> args);
};

class NavigationWidget;

struct NavigationController::Impl : ControllerView {
    Impl();
    ~Impl() override;
    QWidget* controllerWidget() const override;
    void resize(double width, double height) override;
    // Places the bar and the top page, and raises the top page's `Resize` when `becameTop`.
    void layout(bool becameTop);
    void refreshBar();
    // The title as the bar draws it, "…" included where it is shortened.
    std::string titleShown() const;
    std::vector<BarItem> barItems() const;
    void tapBarButton(const BarButton& button);
    void pop();  // as the back button does

    QPointer<NavigationWidget> widget;
    std::vector<PagePtr> stack;
    double width = 0;
    double height = 0;
};

class SideMenuWidget;

struct SideMenuController::Impl : ControllerView {
    Impl();
    ~Impl() override;
    QWidget* controllerWidget() const override;
    void resize(double width, double height) override;
    double drawerWidth() const;
    void placeDrawer(double centreLeft);
    void animateTo(double centreLeft, bool open);

    QPointer<SideMenuWidget> widget;
    PagePtr left;
    NavigationControllerPtr centre;
    PagePtr right;
    bool open = false;
    bool stretchDrawer = true;
    double width = 0;
    double height = 0;
    double centreLeft = 0;
    QPointer<QVariantAnimation> slide;
};

// The window's key controller as a controller view, or null.
ControllerView* controllerViewOf(const ObjectPtr& controller);
// The key controller set last (a NavigationController or SideMenuController), or null.
ObjectPtr keyController();
void setKeyControllerObject(const ObjectPtr& controller);

}  // namespace platform
