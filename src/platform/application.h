#pragma once
// The application object and lifecycle: the window's key controller, URLs
// opened outside, the bundle's version, notifications, and the launch that
// raises `application_start`, `application_active`, `application_background`
// and `application_remotenotification` on the main module.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "module.h"

namespace platform {

// Opens addresses outside the application. The desktop build hands them to
// the system; tests and the drive tool record them. Application::openUrl
// gives it only addresses of the allowed schemes (see outside_opens.h).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
};
void setUrlOpener(std::unique_ptr<UrlOpener> opener);
// The desktop build's opener: hands the address to the system's handler.
std::unique_ptr<UrlOpener> systemUrlOpener();
// The opener of tests and the drive tool: opens nothing (openedUrls() keeps the address).
std::unique_ptr<UrlOpener> recordingUrlOpener();
// Every address handed to the opener so far, in order (recorded whatever the opener).
const std::vector<std::string>& openedUrls();

struct LocalNotification {
    std::int64_t fireTime = 0;  // ticks
    std::string alert;
};

// Completes a remote notification's delivery for the operating system.
class CompletionHandler : public Object {
public:
    void complete();
    bool completed() const { return completed_; }

private:
    bool completed_ = false;
};

class Application : public Object {
public:
    Application();
    bool openUrl(const std::string& url);
    // The bundle's short version string, or "null" when the build has none.
    std::string version() const;
    // Makes a NavigationController or SideMenuController the window's root.
    void setKeyController(const ObjectPtr& controller);
    void registerUserNotifications(bool alert, bool badge, bool sound);
    void registerForRemoteNotifications();
    void scheduleLocalNotification(const LocalNotification& notification);
};
using ApplicationPtr = std::shared_ptr<Application>;

// Local notifications scheduled so far (shown in the window as a banner when they fire).
const std::vector<LocalNotification>& scheduledNotifications();

struct LaunchOptions {
    int width = 375;
    int height = 667;
    bool showWindow = true;
};

// Creates the window, raises `application_start` on `main` at once, shows the
// window, then raises `application_active` on a later turn.
void launch(const std::shared_ptr<Module>& main, const LaunchOptions& options);
// Lifecycle events as the operating system would raise them.
void enterBackground();  // `application_background`, at once
void becomeActive();     // `application_active`, on a later turn
// Delivers a remote notification (`application_remotenotification` with the message and a completion handler).
void deliverRemoteNotification(const Map& message);

}  // namespace platform
