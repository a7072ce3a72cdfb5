// Push messages through a private Mosquitto broker: connected and subscribed
// to "ios_general" while active, each message logged, shown whole in a message
// box and scheduled as a local notification one second later.

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "shell_fixtures.h"
#include "support/mosquitto_broker.h"

namespace {

using namespace shelltest;

int logCount(const std::string& line) {
    int n = 0;
    for (const auto& l : platform::logLines()) n += l == line;
    return n;
}

bool logHas(const std::string& start) {
    for (const auto& l : platform::logLines())
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

class PushMessages : public ShellScreen {
protected:
    // Starts the application on the broker and waits until it listens on the topic.
    void startOnBroker() {
        testsupport::AppOptions options;
        options.broker = broker.address();
        start(options);
        ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") >= 1; })) << "not subscribed";
    }
    // Waits until the application has shown `count` message boxes in all.
    bool waitForBoxes(std::size_t count) {
        return waitFor([&] { return app->dialogs().size() >= count; });
    }
    testsupport::MosquittoBroker broker;
};

TEST_F(PushMessages, TheApplicationConnectsAndSubscribesWhenItBecomesActive) {
    startOnBroker();
    EXPECT_EQ(logCount("FCMConnected"), 1);
    EXPECT_EQ(broker.subscriptions("ios_general"), 1);
    EXPECT_EQ(broker.connectedClients(), 1);
    EXPECT_TRUE(app->dialogs().items().empty());
    EXPECT_TRUE(app->toasts().empty());
}

TEST_F(PushMessages, AMessageIsLoggedShownWholeAndNotifiedOneSecondLater) {
    startOnBroker();
    const std::int64_t before = platform::clock::now();
    broker.publish("ios_general", R"({"alert":"Strada chiusa per lavori","aps":{"badge":1,"sound":"default"}})");
    ASSERT_TRUE(waitForBoxes(1));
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
    broker.publishInOrder("ios_general", {R"({"alert":"Primo avviso"})", R"({"titolo":"senza testo"})"});
    ASSERT_TRUE(waitForBoxes(2));
    const auto boxes = app->dialogs();
    ASSERT_EQ(boxes.size(), 2u);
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
    ASSERT_TRUE(waitFor([&] { return broker.connectedClients() == 0; })) << "still connected in the background";
    broker.publish("ios_general", R"({"alert":"Non arriva"})");

    app->becomeActive();
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 2; }));
    ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") >= 2; })) << "not subscribed again";
    EXPECT_EQ(broker.connectedClients(), 1) << "one connection, not two";
    broker.publish("ios_general", R"({"alert":"Di nuovo connessi"})");
    ASSERT_TRUE(waitForBoxes(1));
    const auto boxes = app->dialogs();
    ASSERT_EQ(boxes.size(), 1u) << "the message sent in the background is not shown";
    EXPECT_NE(boxes.get(0)["text"].toText().find("Di nuovo connessi"), std::string::npos);
}

TEST_F(PushMessages, MessagesThatAreNotAJsonObjectOrTooLargeAreDroppedAndTheAppKeepsRunning) {
    startOnBroker();
    broker.publishInOrder("ios_general", {"Allerta meteo", R"(["una","lista"])"});
    broker.publish("ios_general", R"({"alert":")" + std::string(300 * 1024, 'x') + R"("})");
    broker.publish("ios_general", R"({"alert":"Dopo gli scarti"})");
    ASSERT_TRUE(waitForBoxes(1));
    const auto boxes = app->dialogs();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.get(0)["text"].toText().find("Dopo gli scarti"), std::string::npos);
    ASSERT_EQ(platform::scheduledNotifications().size(), 1u);
    EXPECT_EQ(platform::scheduledNotifications()[0].alert, "Dopo gli scarti");
    int arrived = 0;
    bool unreadableLogged = false;
    for (const auto& line : platform::logLines()) {
        arrived += line.rfind("Message arrived: ", 0) == 0;
        unreadableLogged = unreadableLogged || line.rfind("Messaging: unreadable message", 0) == 0;
    }
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(unreadableLogged);
    EXPECT_TRUE(logHas("Messaging: a message that is not a JSON object was ignored"));
    EXPECT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    EXPECT_TRUE(app->openMenu("Disclaimer")) << app->lastError();
}

TEST_F(PushMessages, AfterTheBrokerRestartsTheNextActivationConnectsAgain) {
    startOnBroker();
    broker.stop();
    ASSERT_TRUE(waitFor([&] { return logHas("Messaging: connection lost"); }));
    broker.start();

    app->enterBackground();
    app->becomeActive();
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 2; }));
    ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") >= 2; })) << "not subscribed again";
    broker.publish("ios_general", R"({"alert":"Broker di nuovo attivo"})");
    ASSERT_TRUE(waitForBoxes(1));
    EXPECT_NE(app->dialogs().get(0)["text"].toText().find("Broker di nuovo attivo"), std::string::npos);
}

TEST_F(PushMessages, WithoutABrokerTheFailedConnectIsNotReported) {
    start();
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 1; }));
    EXPECT_TRUE(app->dialogs().items().empty());
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_EQ(app->title(), "Civora");
}

}  // namespace
