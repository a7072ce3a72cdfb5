// Push messages through a local broker: connected and subscribed to
// "ios_general" while active, each message logged, shown whole in a message
// box and scheduled as a local notification one second later.

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "shell_fixtures.h"
#include "support/test_broker.h"

namespace {

using namespace shelltest;

int logCount(const std::string& line) {
    int n = 0;
    for (const auto& l : platform::logLines()) n += l == line;
    return n;
}

class PushMessages : public ShellScreen {
protected:
    // Starts the application on the broker and waits until it listens on the topic.
    void startOnBroker() {
        testsupport::AppOptions options;
        options.broker = broker.url();
        start(options);
        ASSERT_TRUE(waitFor([&] { return broker.openStreams("ios_general") == 1; })) << "not subscribed";
    }
    testsupport::TestBroker broker;
};

TEST_F(PushMessages, TheApplicationConnectsAndSubscribesWhenItBecomesActive) {
    startOnBroker();
    EXPECT_EQ(logCount("FCMConnected"), 1);
    EXPECT_EQ(broker.subscriptions(), std::vector<std::string>{"ios_general"});
    EXPECT_TRUE(app->dialogs().items().empty());
    EXPECT_TRUE(app->toasts().empty());
}

TEST_F(PushMessages, AMessageIsLoggedShownWholeAndNotifiedOneSecondLater) {
    startOnBroker();
    const std::int64_t before = platform::clock::now();
    broker.send("ios_general", R"({"alert":"Strada chiusa per lavori","aps":{"badge":1,"sound":"default"}})");
    ASSERT_TRUE(waitFor([&] { return app->dialogs().size() == 1; }));
    const std::int64_t after = platform::clock::now();

    const auto box = app->dialogs().get(0);
    EXPECT_EQ(box["title"].toText(), "Push message!");
    const std::string text = box["text"].toText();
    for (const char* part : {"alert", "Strada chiusa per lavori", "aps", "badge", "sound", "default"})
        EXPECT_NE(text.find(part), std::string::npos) << "the box shows the whole message: " << part;
    EXPECT_EQ(logCount("Message arrived: " + text), 1);

    const auto& notifications = platform::scheduledNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].alert, "Strada chiusa per lavori");
    EXPECT_GE(notifications[0].fireTime, before + 1000);
    EXPECT_LE(notifications[0].fireTime, after + 1000);
}

TEST_F(PushMessages, TwoMessagesGiveTwoBoxesAndTwoNotificationsInOrder) {
    startOnBroker();
    broker.send("ios_general", R"({"alert":"Primo avviso"})");
    broker.send("ios_general", R"({"titolo":"senza testo"})");
    ASSERT_TRUE(waitFor([&] { return app->dialogs().size() == 2; }));
    const auto boxes = app->dialogs();
    EXPECT_NE(boxes.get(0)["text"].toText().find("Primo avviso"), std::string::npos);
    EXPECT_NE(boxes.get(1)["text"].toText().find("senza testo"), std::string::npos);
    const auto& notifications = platform::scheduledNotifications();
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_EQ(notifications[0].alert, "Primo avviso");
    EXPECT_EQ(notifications[1].alert, "null") << "a message without \"alert\"";
    EXPECT_LE(notifications[0].fireTime, notifications[1].fireTime);
}

TEST_F(PushMessages, BackgroundDisconnectsAndActiveConnectsAndSubscribesAgain) {
    startOnBroker();
    app->enterBackground();
    ASSERT_TRUE(waitFor([&] { return broker.openStreams() == 0; })) << "still connected in the background";
    broker.send("ios_general", R"({"alert":"Non arriva"})");
    app->wait(300);
    EXPECT_TRUE(app->dialogs().items().empty());

    app->becomeActive();
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 2; }));
    ASSERT_TRUE(waitFor([&] { return broker.subscriptions().size() == 2; })) << "not subscribed again";
    EXPECT_EQ(broker.subscriptions(), (std::vector<std::string>{"ios_general", "ios_general"}));
    ASSERT_TRUE(waitFor([&] { return broker.openStreams("ios_general") == 1; }));
    EXPECT_EQ(broker.openStreams(), 1) << "one connection, not two";
    broker.send("ios_general", R"({"alert":"Di nuovo connessi"})");
    ASSERT_TRUE(waitFor([&] { return app->dialogs().size() == 1; }));
    EXPECT_NE(app->dialogs().get(0)["text"].toText().find("Di nuovo connessi"), std::string::npos);
}

TEST_F(PushMessages, WithoutABrokerTheFailedConnectIsNotReported) {
    start();
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 1; }));
    EXPECT_TRUE(app->dialogs().items().empty());
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_EQ(app->title(), "Civora");
}

}  // namespace
