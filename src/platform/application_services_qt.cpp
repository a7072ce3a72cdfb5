// The application object's services: URLs opened outside, the bundle's
// version, notification registration, local notifications and the lifecycle
// events raised on the main module. The window and launch live in
// application_window_qt.cpp.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <limits>

#include "app_state.h"
#include "application.h"
#include "banner_qt.h"
#include "clock.h"
#include "log.h"
#include "loop.h"
#include "outside_opens.h"

namespace platform {

namespace {

// Hands the address to the system, which picks the browser, the dialler, the mailer...
// Application::openUrl has let through only the schemes meant for them.
class SystemUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        const QUrl address(QString::fromStdString(url));
        if (!address.isValid()) return false;
        return QDesktopServices::openUrl(address);
    }
};

// Opens nothing: tests and the drive tool read the addresses from openedUrls().
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const std::string&) override { return true; }
};

std::unique_ptr<UrlOpener>& openerSlot() {
    static std::unique_ptr<UrlOpener> opener = std::make_unique<RecordingUrlOpener>();
    return opener;
}

std::vector<std::string>& openedList() {
    static std::vector<std::string> urls;
    return urls;
}

std::vector<LocalNotification>& scheduledList() {
    static std::vector<LocalNotification> notifications;
    return notifications;
}

// The timers of the scheduled notifications that have not fired yet.
std::vector<QPointer<QTimer>>& pendingTimers() {
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

struct NotificationRegistration {
    bool alert = false;
    bool badge = false;
    bool sound = false;
    bool remote = false;
};
NotificationRegistration& registration() {
    static NotificationRegistration r;
    return r;
}

void fire(const LocalNotification& notification) {
    log("Local notification: " + notification.alert);
    if (registration().alert) showBanner(notification.alert);
}

}  // namespace

void setUrlOpener(std::unique_ptr<UrlOpener> opener) {
    openerSlot() = opener ? std::move(opener) : std::make_unique<RecordingUrlOpener>();
}

std::unique_ptr<UrlOpener> systemUrlOpener() { return std::make_unique<SystemUrlOpener>(); }
std::unique_ptr<UrlOpener> recordingUrlOpener() { return std::make_unique<RecordingUrlOpener>(); }

const std::vector<std::string>& openedUrls() { return openedList(); }

const std::vector<LocalNotification>& scheduledNotifications() { return scheduledList(); }

void CompletionHandler::complete() { completed_ = true; }

Application::Application() = default;

bool Application::openUrl(const std::string& url) {
    // Web documents can name any address: local files, shares, scripts, the
    // desktop's own handlers. Only the schemes of pages, mail, calls and the
    // store leave the application.
    if (!schemeOpensOutside(url)) {
        log("Not opened outside, its scheme is not allowed: " + url.substr(0, 80));
        return false;
    }
    if (!outsideOpenPermitted(url)) return false;
    openedList().push_back(url);
    return openerSlot()->open(url);
}

std::string Application::version() const {
#ifdef CIVORA_VERSION
    const std::string version = CIVORA_VERSION;
    if (!version.empty()) return version;
#endif
    return "null";
}

void Application::registerUserNotifications(bool alert, bool badge, bool sound) {
    registration().alert = alert;
    registration().badge = badge;
    registration().sound = sound;
}

void Application::registerForRemoteNotifications() { registration().remote = true; }

void Application::scheduleLocalNotification(const LocalNotification& notification) {
    scheduledList().push_back(notification);
    // A plain timer, not a posted call: a notification due later does not keep the application busy.
    const std::int64_t delay =
        std::clamp<std::int64_t>(notification.fireTime - clock::now(), 0, std::numeric_limits<int>::max());
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);  // never before its time
    QObject::connect(timer, &QTimer::timeout, timer, [timer, notification] {
        timer->deleteLater();
        runGuarded([&] { fire(notification); });
    });
    timer->start(std::chrono::milliseconds(delay));
    std::erase_if(pendingTimers(), [](const QPointer<QTimer>& t) { return t.isNull(); });
    pendingTimers().emplace_back(timer);
}

namespace app_state {

void clearRecords() {
    openedList().clear();
    scheduledList().clear();
    for (const QPointer<QTimer>& timer : pendingTimers()) delete timer.data();
    pendingTimers().clear();
}

void endServices() {
    registration() = NotificationRegistration();
    removeBanner();
}

}  // namespace app_state

void enterBackground() {
    if (auto main = app_state::mainModule()) raiseEvent(*main, "application", "background", nullptr);
}

void becomeActive() {
    if (auto main = app_state::mainModule()) raiseEvent(*main, "application", "active", nullptr);
}

void deliverRemoteNotification(const Map& message) {
    auto main = app_state::mainModule();
    if (!main) return;
    std::vector<Value> args{Value(message)};
    // The completion handler goes only to a sub that takes it.
    if (main->hasSub("application_remotenotification", 2)) args.emplace_back(std::make_shared<CompletionHandler>());
    raiseEvent(*main, "application", "remotenotification", nullptr, std::move(args));
}

}  // namespace platform
