// Push messages through a private Mosquitto broker: connected and subscribed
// to "ios_general" while active, each message logged, shown whole in a message
// box and scheduled as a local notification one second later. A broker that
// goes away and comes back, or comes up after the app, is reached again
// while the app is active, after pauses, not in a tight loop; never in the
// background. A message sent at QoS 1 while the app is away (in the
// background, between two attempts, not running) waits at the broker and is
// shown once the app is connected again, once; a retained message too, however
// often the app subscribes again. Without a documents folder the app connects
// on a clean session.

#include <chrono>
#include <fstream>

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/messaging.h"
#include "platform/reconnect_pauses.h"
#include "shell_fixtures.h"
#include "support/mosquitto_broker.h"
#include "support/temp_dir.h"
#include "window_input.h"

namespace {

using namespace shelltest;
using SteadyClock = std::chrono::steady_clock;
using Qos = testsupport::MosquittoBroker::Qos;

int logCount(const std::string& line) {
    int n = 0;
    for (const auto& l : platform::logLines()) n += l == line;
    return n;
}

// Log lines from index `from` on that start with `start`.
int logCountSince(std::size_t from, const std::string& start) {
    const auto lines = platform::logLines();
    int n = 0;
    for (std::size_t i = from; i < lines.size(); ++i) n += lines[i].rfind(start, 0) == 0;
    return n;
}

// The attempts the messaging client made by itself, and its failures.
const std::string attemptLine = "Messaging: connecting again";
const std::string failureLine = "Messaging: connection failed";

bool logHas(const std::string& start) {
    for (const auto& l : platform::logLines())
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

class PushMessages : public ShellScreen {
protected:
    // Options that start the application on the broker, its documents in
    // `data` (kept from one start to the next when given).
    testsupport::AppOptions brokerOptions(const testsupport::TempDir* data = nullptr) const {
        testsupport::AppOptions options;
        options.broker = broker.address();
        if (data) options.dataDir = data->path();
        return options;
    }
    // Starts the application on the broker and waits until it listens on the topic.
    void startOnBroker() {
        start(brokerOptions());
        ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") >= 1; })) << "not subscribed";
    }
    // Waits until the application has shown `count` message boxes in all.
    bool waitForBoxes(std::size_t count) {
        return waitFor([&] { return app->dialogs().size() >= count; });
    }
    // The texts of the message boxes shown now, oldest first.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        const platform::List boxes = app->dialogs();
        for (const auto& box : boxes.items()) texts.push_back(box["text"].toText());
        return texts;
    }
    // The number of boxes shown now whose text holds `alert`.
    int boxesWith(const std::string& alert) const {
        int n = 0;
        for (const auto& text : boxTexts()) n += text.find(alert) != std::string::npos;
        return n;
    }
    // Waits until a box shows a message with this alert.
    bool waitForBoxWith(const std::string& alert) {
        return waitFor([&] { return boxesWith(alert) > 0; });
    }
    // The application ends as its process would: its run and its modules
    // (the messaging client among them) are gone; the broker sees it leave.
    void endApplication() {
        app.reset();
        civora::Main::reset();
        ASSERT_TRUE(waitFor([&] { return broker.connectedClients() == 0; })) << "the ended app is still connected";
    }
    // Publishes `alert` once the broker has taken `subscriptions` subscriptions in all (and sent
    // whatever each brought), and waits until it is shown.
    void showAfterSubscriptions(int subscriptions, const std::string& alert) {
        ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") >= subscriptions; }));
        broker.publish("ios_general", R"({"alert":")" + alert + R"("})");
        ASSERT_TRUE(waitForBoxWith(alert));
    }
    // The broker is away since `awaySince` (the log from `logFrom` on): once
    // an attempt has failed it comes back, and the app, still active, connects
    // and subscribes again by itself; its attempts came no closer together
    // than the shortest pause, each was reported, and a message sent then is
    // shown. `reportsBefore`: reports of attempts in the log since `logFrom`
    // that were not the client's own.
    void expectConnectedAgainByItself(std::size_t logFrom, SteadyClock::time_point awaySince, int reportsBefore) {
        ASSERT_TRUE(waitFor([&] { return logCountSince(logFrom, failureLine) >= 1; })) << "no attempt failed";
        const int subscribed = broker.subscriptions("ios_general");
        broker.start();
        ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") > subscribed; }, 30000))
            << "not subscribed again while active";
        const auto awayMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - awaySince).count();
        const int attempts = logCountSince(logFrom, attemptLine);
        EXPECT_GE(attempts, 1);
        EXPECT_LE(attempts, 1 + awayMs / 800) << attempts << " attempts in " << awayMs << " ms";
        EXPECT_EQ(broker.connectedClients(), 1);
        EXPECT_TRUE(waitFor([&] { return logCountSince(logFrom, "FCMConnected") == reportsBefore + attempts; }))
            << "each attempt is reported once";

        broker.publish("ios_general", R"({"alert":"Allerta meteo"})");
        ASSERT_TRUE(waitForBoxes(1));
        const auto box = app->dialogs().get(0);
        EXPECT_EQ(box["title"].toText(), "Push message!");
        EXPECT_NE(box["text"].toText().find("Allerta meteo"), std::string::npos);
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

TEST_F(PushMessages, BackgroundDisconnectsAndActiveConnectsSubscribesAgainAndShowsWhatWaited) {
    startOnBroker();
    app->enterBackground();
    ASSERT_TRUE(waitFor([&] { return broker.connectedClients() == 0; })) << "still connected in the background";
    broker.publish("ios_general", R"({"alert":"Allerta meteo"})", Qos::atLeastOnce);
    broker.publish("ios_general", R"({"alert":"Solo per chi è connesso"})", Qos::atMostOnce);
    EXPECT_TRUE(app->dialogs().items().empty()) << "nothing arrives in the background";

    app->becomeActive();
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 2; }));
    ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") >= 2; })) << "not subscribed again";
    EXPECT_EQ(broker.connectedClients(), 1) << "one connection, not two";
    broker.publish("ios_general", R"({"alert":"Di nuovo connessi"})");
    ASSERT_TRUE(waitForBoxWith("Di nuovo connessi"));
    const auto texts = boxTexts();
    ASSERT_EQ(texts.size(), 2u) << "the QoS 0 message sent in the background is not shown";
    EXPECT_NE(texts[0].find("Allerta meteo"), std::string::npos);
    EXPECT_EQ(app->dialogs().get(0)["title"].toText(), "Push message!");
    const auto& notifications = platform::scheduledNotifications();
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_EQ(notifications[0].alert, "Allerta meteo");
    EXPECT_EQ(notifications[1].alert, "Di nuovo connessi");
}

TEST_F(PushMessages, AMinimisedWindowIsInTheBackgroundAndShowsWhatWaitedWhenShownAgain) {
    startOnBroker();
    QWindow* window = windowinput::shownWindow();
    ASSERT_NE(window, nullptr);
    window->showMinimized();
    ASSERT_TRUE(waitFor([&] { return broker.connectedClients() == 0; })) << "still connected while minimised";
    broker.publish("ios_general", R"({"alert":"Allerta meteo"})", Qos::atLeastOnce);

    window->showNormal();
    ASSERT_TRUE(waitForBoxWith("Allerta meteo"));
    EXPECT_TRUE(waitFor([&] { return logCount("FCMConnected") == 2; })) << "connected again when shown";
    EXPECT_EQ(broker.connectedClients(), 1);
}

TEST_F(PushMessages, AMessageSentAfterTheBrokerRestartedButBeforeTheNextAttemptIsShownOnceConnected) {
    startOnBroker();
    // No pause passes unless the test moves the clock on, whatever happens in the test.
    struct PauseTimeHeld {
        PauseTimeHeld() { platform::Messaging::holdPauseTime(true); }
        ~PauseTimeHeld() { platform::Messaging::holdPauseTime(false); }
    } held;
    const std::size_t logFrom = platform::logLines().size();
    broker.stop();
    ASSERT_TRUE(waitFor([&] { return logCountSince(logFrom, "Messaging: next attempt in") == 1; }));
    broker.start();
    broker.publish("ios_general", R"({"alert":"Allerta meteo: vento forte"})", Qos::atLeastOnce);
    EXPECT_EQ(broker.connectedClients(), 0) << "sent while the app waits for its next attempt";
    EXPECT_EQ(logCountSince(logFrom, attemptLine), 0);

    platform::Messaging::passPauseTime(platform::longestReconnectPauseMs);
    ASSERT_TRUE(waitForBoxWith("Allerta meteo: vento forte"));
    EXPECT_EQ(logCountSince(logFrom, attemptLine), 1);
    broker.publish("ios_general", R"({"alert":"Dopo"})", Qos::atLeastOnce);
    ASSERT_TRUE(waitForBoxWith("Dopo"));
    EXPECT_EQ(boxTexts().size(), 2u) << "each message once";
}

TEST_F(PushMessages, AMessageSentWhileNoAppRunsIsShownAtTheNextStartAndNotAtTheOneAfter) {
    testsupport::TempDir data;
    const testsupport::AppOptions options = brokerOptions(&data);
    start(options);
    ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") == 1; }));
    endApplication();
    broker.publish("ios_general", R"({"alert":"Allerta meteo"})", Qos::atLeastOnce);

    start(options);
    ASSERT_TRUE(waitForBoxWith("Allerta meteo"));
    EXPECT_EQ(app->dialogs().get(0)["title"].toText(), "Push message!");
    ASSERT_EQ(platform::scheduledNotifications().size(), 1u);
    EXPECT_EQ(platform::scheduledNotifications()[0].alert, "Allerta meteo");
    EXPECT_TRUE(app->tapDialogButton("OK")) << app->lastError();
    endApplication();

    start(options);
    ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") == 3; }));
    broker.publish("ios_general", R"({"alert":"Dopo"})", Qos::atLeastOnce);
    ASSERT_TRUE(waitForBoxWith("Dopo"));
    EXPECT_EQ(boxTexts().size(), 1u) << "a message shown at one start is not shown again at the next";

    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 3u);
    for (const auto& connection : connections) {
        EXPECT_EQ(connection.clientId, connections[0].clientId) << "one id for every start";
        EXPECT_FALSE(connection.cleanStart);
    }
}

TEST_F(PushMessages, ARetainedMessageIsShownOnceWhateverTheReturnsAndStarts) {
    testsupport::TempDir data;
    const testsupport::AppOptions options = brokerOptions(&data);
    start(options);
    showAfterSubscriptions(1, "Primo avvio");
    broker.publishRetained("ios_general", R"({"alert":"Avviso fisso"})", Qos::atLeastOnce);
    ASSERT_TRUE(waitForBoxWith("Avviso fisso"));

    // Each return subscribes twice: the client's own subscription, then the app's.
    app->enterBackground();
    ASSERT_TRUE(waitFor([&] { return broker.connectedClients() == 0; }));
    app->becomeActive();
    showAfterSubscriptions(3, "Di ritorno");
    EXPECT_EQ(boxesWith("Avviso fisso"), 1);

    endApplication();
    start(options);
    showAfterSubscriptions(4, "Nuovo avvio");
    EXPECT_EQ(boxesWith("Avviso fisso"), 0) << "shown again at the next start";
}

TEST_F(PushMessages, WhereTheDocumentsFolderCannotBeMadeTheAppConnectsOnACleanSession) {
    testsupport::TempDir root;
    const std::string blocker = root.file("documents");
    std::ofstream(blocker) << "a file where the folder would be";
    testsupport::AppOptions options = brokerOptions();
    options.adjustDeployment = [&](platform::Deployment& d) { d.documentsDir = blocker; };
    start(options);
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 1; }));
    EXPECT_TRUE(logHas("Messaging: no client id can be kept in the documents folder ("));
    EXPECT_EQ(app->title(), "Civora");
    showAfterSubscriptions(1, "Allerta meteo");
    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0].cleanStart);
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
    // The message's banner keeps the taps at the top of the window while it
    // shows: the side menu's button is tapped once it has come and gone.
    ASSERT_TRUE(waitFor([&] { return logHas("Local notification: Dopo gli scarti") && app->dump()["banner"].isNull(); }));
    EXPECT_TRUE(app->openMenu("Disclaimer")) << app->lastError();
}

TEST_F(PushMessages, ABrokerThatRestartsIsReachedAgainWhileTheAppStaysActive) {
    startOnBroker();
    const std::size_t logFrom = platform::logLines().size();
    const auto awaySince = SteadyClock::now();
    broker.stop();
    ASSERT_TRUE(waitFor([&] { return logHas("Messaging: connection lost"); }));
    expectConnectedAgainByItself(logFrom, awaySince, 0);
}

TEST_F(PushMessages, ABrokerThatComesUpAfterTheAppIsReachedWhileTheAppStaysActive) {
    broker.stop();
    const auto awaySince = SteadyClock::now();
    start(brokerOptions());
    // The log starts with the run; the activation's own attempt fails and is reported too.
    expectConnectedAgainByItself(0, awaySince, 1);
}

TEST_F(PushMessages, TheAttemptWaitingWhenTheAppGoesToTheBackgroundIsDroppedAndComingBackConnects) {
    startOnBroker();
    const std::size_t logFrom = platform::logLines().size();
    broker.stop();
    ASSERT_TRUE(waitFor([&] { return logHas("Messaging: connection lost"); }));
    // While active, the attempt comes once its pause has passed, fails, and the next pause begins.
    platform::Messaging::passPauseTime(platform::longestReconnectPauseMs);
    ASSERT_TRUE(waitFor([&] {
        const int attempts = logCountSince(logFrom, attemptLine);
        return attempts >= 1 && logCountSince(logFrom, failureLine) == attempts;
    })) << "no attempt after the pause";

    const std::size_t backgroundFrom = platform::logLines().size();
    app->enterBackground();
    broker.start();
    platform::Messaging::passPauseTime(10 * platform::longestReconnectPauseMs);
    EXPECT_EQ(logCountSince(backgroundFrom, attemptLine), 0) << "an attempt in the background";
    EXPECT_EQ(logCountSince(backgroundFrom, "FCMConnected"), 0);
    EXPECT_EQ(broker.connectedClients(), 0);

    const int subscribed = broker.subscriptions("ios_general");
    app->becomeActive();
    ASSERT_TRUE(waitFor([&] { return broker.subscriptions("ios_general") > subscribed; })) << "not subscribed again";
    EXPECT_EQ(logCountSince(backgroundFrom, attemptLine), 0) << "the activation connects, not a pending attempt";
    broker.publish("ios_general", R"({"alert":"Di ritorno"})");
    ASSERT_TRUE(waitForBoxes(1));
    EXPECT_EQ(app->dialogs().get(0)["title"].toText(), "Push message!");
    EXPECT_NE(app->dialogs().get(0)["text"].toText().find("Di ritorno"), std::string::npos);
}

TEST_F(PushMessages, WithoutABrokerTheFailedConnectIsNotReported) {
    start();
    ASSERT_TRUE(waitFor([&] { return logCount("FCMConnected") == 1; }));
    EXPECT_TRUE(app->dialogs().items().empty());
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_EQ(app->title(), "Civora");
}

}  // namespace
