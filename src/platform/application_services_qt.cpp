// The application object's services: URLs opened outside, the bundle's
// version, notification registration, local notifications and the lifecycle
// events raised on the main module. The window and launch live in
// application_window_qt.cpp.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <limits>

#include "app_state.h"
#include "application.h"
#include "clock.h"
#include "log.h"
#include "loop.h"
#include "outside_opens.h"
#include "window_qt.h"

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

constexpr int bannerMs = 4000;

QPointer<QLabel>& bannerLabel() {
    static QPointer<QLabel> banner;
    return banner;
}

// Shows a fired notification's text at the top of the window for a few seconds;
// a newer notification replaces the text and restarts the time.
void showBanner(const std::string& text) {
    if (!windowExists()) return;
    QWidget* window = phoneWindow();
    QPointer<QLabel>& banner = bannerLabel();
    static QPointer<QTimer> hideTimer;
    if (!banner || banner->parentWidget() != window) {
        delete banner;
        banner = new QLabel(window);
        banner->setObjectName("notificationBanner");
        banner->setWordWrap(true);
        // The alert is the sender's text: shown as it is, never read as markup.
        banner->setTextFormat(Qt::PlainText);
        banner->setMargin(10);
        banner->setStyleSheet("background: rgba(40,40,40,230); color: white; border-radius: 10px;");
        banner->setAttribute(Qt::WA_TransparentForMouseEvents);
        hideTimer = new QTimer(banner);
        hideTimer->setSingleShot(true);
        QObject::connect(hideTimer, &QTimer::timeout, banner, &QWidget::hide);
    }
    banner->setText(QString::fromStdString(text));
    const int margin = 8;
    const int width = window->width() - 2 * margin;
    banner->setFixedWidth(width);
    banner->adjustSize();
    banner->move(margin, margin);
    banner->raise();
    banner->show();
    hideTimer->start(bannerMs);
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
    delete bannerLabel().data();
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
