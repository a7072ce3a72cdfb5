// The launch of the application and the window's key controller.

#include "app_state.h"
#include "application.h"
#include "error.h"
#include "fonts_qt.h"
#include "loop.h"
#include "page_impl_qt.h"
#include "window_qt.h"

namespace platform {

namespace {

// The root set by the last accepted setKeyControllerObject call; endLaunch clears it.
ObjectPtr& currentKeyController() {
    static ObjectPtr controller;
    return controller;
}

}  // namespace

// Null for any object that is neither a NavigationController nor a SideMenuController, which
// setKeyControllerObject turns into an error.
ControllerView* controllerViewOf(const ObjectPtr& controller) {
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller)) return navigation->impl();
    if (auto drawer = std::dynamic_pointer_cast<SideMenuController>(controller)) return drawer->impl();
    return nullptr;
}

ObjectPtr keyController() { return currentKeyController(); }

// The controller is sized to the window before it becomes its root, and is stored only after that,
// so a rejected controller leaves the previous one in place.
void setKeyControllerObject(const ObjectPtr& controller) {
    ControllerView* view = controllerViewOf(controller);
    if (!view) throw Error("The key controller must be a NavigationController or a SideMenuController.");
    PhoneWindow* window = phoneWindow();
    view->resize(window->width(), window->height());
    window->setRoot(view->controllerWidget());
    currentKeyController() = controller;
}

void Application::setKeyController(const ObjectPtr& controller) { setKeyControllerObject(controller); }

void app_state::endLaunch() {
    currentKeyController() = nullptr;
    // The window may already be gone; its root is cleared only when it exists.
    if (windowExists()) phoneWindow()->setRoot(nullptr);
    setMainModule(nullptr);
}

void launch(const std::shared_ptr<Module>& main, const LaunchOptions& options) {
    // A missing icon font stops the start with an error that names it.
    loadIconFonts();
    setWindowSize(options.width, options.height);
    // Set before any event is raised, so enterBackground, becomeActive and
    // deliverRemoteNotification can reach the module.
    app_state::setMainModule(main);
    PhoneWindow* window = phoneWindow();
    // The runtime's own root until application_start sets the application's.
    NavigationControllerPtr navigation = NavigationController::create(main.get(), "main");
    setKeyControllerObject(navigation);
    // application_start receives the runtime's navigation controller as its argument, and may
    // replace it as the root.
    runGuarded([&] { raiseEvent(*main, "application", "start", nullptr, {navigation}); });
    if (options.showWindow) window->show();
    // Raised after start and after the window is shown.
    raiseEvent(*main, "application", "active", nullptr);
}

}  // namespace platform
