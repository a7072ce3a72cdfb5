// application_start: builds the screen (navigation controller, home page,
// drawer with the side menu), starts the home page and the version check, and
// registers for notifications. Runs once, before the window is first shown.

#include "shell/main.h"

namespace civora {

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
}

void Main::application_start() {
    initializeStaticModules();
    analytics->initialize();

    navcontrol = platform::NavigationController::create(this, "nc");
    home = platform::Page::create(this, "Home");
    home->rootPanel()->setColor(kWhite);

    auto leftPage = platform::Page::create(this, "lp");
    leftPage->rootPanel()->setColor(kWhite);
    leftPage->rootPanel()->loadLayout("laymenu", *this);
    addMenuEntries();

    smc = platform::SideMenuController::create(leftPage, navcontrol, nullptr);
    app->setKeyController(smc);
    navcontrol->showPage(home);
    home->setTopLeftButtons({smc->createMenuButton("left")});
    // A drag past the drawer's width stops there instead of stretching it.
    smc->setNativeProperty("shouldStretchDrawer", false);

    lblversion->setText("Ver. " + getversion());

    // Both run up to their downloads and go on when those complete.
    CaricaHome();
    ControlloVersione();

    app->registerUserNotifications(true, true, true);
    app->registerForRemoteNotifications();
    fm->initialize(*this, "fm");
}

}  // namespace civora
