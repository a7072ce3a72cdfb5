// Push messaging: connected while the application is active, subscribed to
// the topic "ios_general", and every arriving message shown and logged.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "shell/main.h"

namespace civora {

void Main::application_active() { fm->connect(); }

void Main::application_background() { fm->disconnect(); }

// Raised after every connect attempt, also a failed one: subscribing again is harmless.
void Main::fm_fcmconnected() {
    platform::log("FCMConnected");
    fm->subscribeToTopic("ios_general");
}

void Main::application_remotenotification(const platform::Map& message,
                                          const std::shared_ptr<platform::CompletionHandler>& handler) {
    const std::string text = platform::Value(message).toText();
    platform::log("Message arrived: " + text);
    platform::msgbox(text, "Push message!");
    platform::LocalNotification notification;
    notification.fireTime = platform::clock::now() + platform::clock::ticksPerSecond;
    notification.alert = message.get("alert").toText();
    app->scheduleLocalNotification(notification);
    if (handler) handler->complete();
}

}  // namespace civora
