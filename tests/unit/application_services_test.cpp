// The application object's services: addresses opened outside through one
// opener, lifecycle events on the main module (at once or on a later turn),
// and local notifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/app_state.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/runtime.h"

using platform::Call;
using platform::Value;

namespace {

// An opener that answers as told and keeps what it was given.
class ScriptedOpener : public platform::UrlOpener {
public:
    // Keeps a reference to the caller's vector, which must outlive the opener.
    ScriptedOpener(std::vector<std::string>& seen, bool answer) : seen_(seen), answer_(answer) {}
    bool open(const std::string& url) override {
        seen_.push_back(url);
        // The answer is fixed at construction, whatever the URL.
        return answer_;
    }

private:
    std::vector<std::string>& seen_;
    bool answer_;
};

// A main module that notes which lifecycle subs ran, with their arguments.
struct MainModule {
    std::shared_ptr<platform::Module> module = std::make_shared<platform::Module>("main");
    std::vector<std::string> events;
    std::vector<Value> lastArgs;

    // notificationParams sets how many parameters the notification sub declares; the two other
    // subs declare none.
    explicit MainModule(int notificationParams) {
        for (const char* name : {"application_active", "application_background"})
            module->sub(name, 0, [this, name](const Call&) {
                events.push_back(name);
                return Value();
            });
        module->sub("application_remotenotification", notificationParams, [this](const Call& call) {
            events.push_back("application_remotenotification");
            lastArgs = call.args;
            return Value();
        });
        // Installs the module as the main one, the target of the lifecycle calls below.
        platform::app_state::setMainModule(module);
    }
};

}  // namespace

TEST(UrlOpener, EveryAddressIsRecordedInOrderAndTheOpenerAnswers) {
    std::vector<std::string> seen;
    platform::Application app;
    // openedUrls is shared by the whole process and keeps earlier tests' entries, so only the
    // entries after `before` are compared.
    const std::size_t before = platform::openedUrls().size();
    platform::setUrlOpener(std::make_unique<ScriptedOpener>(seen, false));
    // The opener's false answer is what openUrl returns, yet the URL is still recorded.
    EXPECT_FALSE(app.openUrl("tel:0363123456"));
    platform::setUrlOpener(std::make_unique<ScriptedOpener>(seen, true));
    EXPECT_TRUE(app.openUrl("https://example.org/a b"));
    // Restores the default opener, so the third URL reaches neither scripted opener.
    platform::setUrlOpener(platform::recordingUrlOpener());
    EXPECT_TRUE(app.openUrl("mailto:info@example.org"));

    // The third URL went to the recording opener, so the shared vector holds only the first two.
    EXPECT_EQ(seen, (std::vector<std::string>{"tel:0363123456", "https://example.org/a b"}));
    const std::vector<std::string> opened = platform::openedUrls();
    EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(before), opened.end()),
              (std::vector<std::string>{"tel:0363123456", "https://example.org/a b", "mailto:info@example.org"}));
}

TEST(UrlOpener, OnlyTheSchemesOfPagesMailCallsAndTheStoreLeaveTheApplication) {
    std::vector<std::string> seen;
    platform::Application app;
    // The opener always answers true, so each result depends only on the scheme check.
    platform::setUrlOpener(std::make_unique<ScriptedOpener>(seen, true));
    const struct {
        std::string url;
        bool opens;
    } cases[] = {
        {"http://127.0.0.1:8080/?q=42.7,12.1", true},
        {"HTTPS://example.org/", true},
        {"mailto:info@example.org", true},
        {"tel:0363123456", true},
        {"itms-apps://127.0.0.1:8080/app/id1300000001", true},
        {"file:///etc/passwd", false},
        {"FILE:///tmp/run.desktop", false},
        {"civora-asset://app/logo.png", false},
        {"smb://server/share", false},
        {"sftp://server/home", false},
        {"admin:///etc/shadow", false},
        {"view-source:https://example.org/", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"about:blank", false},
        {"https-like://example.org/", false},
        {"/etc/passwd", false},
        {"", false},
    };
    // SCOPED_TRACE adds the URL to any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        seen.clear();
        EXPECT_EQ(app.openUrl(c.url), c.opens);
        // A refused URL never reaches the opener.
        EXPECT_EQ(seen, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    // A refused scheme is logged with the full URL.
    const auto lines = platform::logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Not opened outside, its scheme is not allowed: smb://server/share"),
              lines.end());
    platform::setUrlOpener(platform::recordingUrlOpener());
}

TEST(Lifecycle, BackgroundAtOnceActiveAndNotificationsOnALaterTurn) {
    MainModule main(2);
    // Background is delivered inside the call, so its event is already there.
    platform::enterBackground();
    EXPECT_EQ(main.events, std::vector<std::string>{"application_background"});

    platform::becomeActive();
    platform::Map message;
    message.put("alert", "Ciao");
    // The active event and the notification are queued for a later turn, which the next check
    // confirms.
    platform::deliverRemoteNotification(message);
    EXPECT_EQ(main.events.size(), 1u) << "nothing more inside the calls";

    // runUntil runs the event loop until the predicate holds or the limit of 10000 passes; the
    // queued events then arrive in the order they were raised.
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return main.events.size() >= 3; }, 10000));
    EXPECT_EQ(main.events, (std::vector<std::string>{"application_background", "application_active",
                                                     "application_remotenotification"}));
    // With two declared parameters the sub gets the message and then a completion handler.
    ASSERT_EQ(main.lastArgs.size(), 2u);
    EXPECT_TRUE(main.lastArgs[0].asMap().sameAs(message));
    EXPECT_TRUE(main.lastArgs[1].as<platform::CompletionHandler>());
}

TEST(Lifecycle, ANotificationSubWithOneParameterGetsTheMessageOnly) {
    // One declared parameter gets the message alone.
    MainModule main(1);
    platform::Map message;
    message.put("alert", "Solo");
    platform::deliverRemoteNotification(message);
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return !main.events.empty(); }, 10000));
    ASSERT_EQ(main.lastArgs.size(), 1u);
    EXPECT_EQ(main.lastArgs[0]["alert"].toText(), "Solo");
}

TEST(LocalNotifications, RecordedWhenScheduledAndLoggedWhenTheyFire) {
    platform::Application app;
    app.registerUserNotifications(true, true, true);
    const std::size_t logFrom = platform::logLines().size();
    // The scheduled list is also shared by the process, so the new entries start at index
    // `earlier`.
    const std::size_t earlier = platform::scheduledNotifications().size();
    const auto scheduled = std::chrono::steady_clock::now();
    // Fire times are on the platform clock in milliseconds: one second ahead and one second past.
    const auto now = platform::clock::now();
    app.scheduleLocalNotification({now + 1000, "Allerta meteo"});
    // A time already past is still scheduled and fires.
    app.scheduleLocalNotification({now - 1000, "Già passata"});

    ASSERT_EQ(platform::scheduledNotifications().size(), earlier + 2);
    EXPECT_EQ(platform::scheduledNotifications()[earlier].fireTime, now + 1000);
    EXPECT_EQ(platform::scheduledNotifications()[earlier].alert, "Allerta meteo");

    // The notifications fired since they were scheduled, in order.
    auto fired = [logFrom] {
        std::vector<std::string> alerts;
        const auto lines = platform::logLines();
        for (std::size_t i = logFrom; i < lines.size(); ++i)
            if (lines[i].rfind("Local notification: ", 0) == 0) alerts.push_back(lines[i].substr(20));
        return alerts;
    };
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return fired().size() >= 2; }, 10000));
    // Seen only after it fired: never before its second, on the clock's whole
    // milliseconds, however busy the machine.
    const double firedAfterMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - scheduled).count();
    // Fired in order of fire time, not of scheduling: the past one first.
    EXPECT_EQ(fired(), (std::vector<std::string>{"Già passata", "Allerta meteo"}));
    // 999 rather than 1000 allows the clock's whole milliseconds to round the moment down.
    EXPECT_GE(firedAfterMs, 999) << "not before its time";
}
