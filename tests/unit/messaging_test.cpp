// The messaging client against a private Mosquitto broker: when
// `fcmconnected` comes after a failed and a successful connect, subscriptions,
// messages arriving as the main module's remote-notification event, the
// packet limit, the broker's login, a broker that goes away and comes back,
// which the client reaches again by itself, and the session the broker keeps
// under the client's kept id, which holds QoS 1 messages while it is away and
// is left with every message taken acknowledged.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>

#include "platform/app_state.h"
#include "platform/application.h"
#include "platform/broker_address.h"
#include "platform/deployment.h"
#include "platform/log.h"
#include "platform/messaging.h"
#include "platform/messaging_identity.h"
#include "platform/reconnect_pauses.h"
#include "platform/runtime.h"
#include "support/mosquitto_broker.h"
#include "support/slow_relay.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

using platform::Call;
using platform::Value;
using testsupport::MosquittoBroker;
using Clock = std::chrono::steady_clock;

namespace {

// A module standing for `main`: counts `fm_fcmconnected` and keeps every remote notification.
struct Receiver {
    std::shared_ptr<platform::Module> module = std::make_shared<platform::Module>("main");
    int connectedEvents = 0;
    Clock::time_point firstConnectedAt;
    std::vector<std::vector<Value>> notifications;
    std::function<void()> notified;  // called after each notification is kept

    Receiver() {
        module->sub("fm_fcmconnected", 0, [this](const Call&) {
            if (connectedEvents++ == 0) firstConnectedAt = Clock::now();
            return Value();
        });
        module->sub("application_remotenotification", 2, [this](const Call& call) {
            notifications.push_back(call.args);
            if (notified) notified();
            return Value();
        });
        platform::app_state::setMainModule(module);
    }

    // Runs the loop until `fm_fcmconnected` has come `count` times in all (10 s at most).
    bool waitForReport(int count = 1) {
        return platform::Runtime::runUntil([&] { return connectedEvents >= count; }, 10000);
    }
    // Runs the loop until `count` notifications have come (10 s at most).
    bool waitForNotifications(std::size_t count) {
        return platform::Runtime::runUntil([&] { return notifications.size() >= count; }, 10000);
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> texts;
        for (const auto& n : notifications) texts.push_back(n[0]["alert"].toText());
        return texts;
    }
};

// This process's documents folder, where the clients keep their id.
const std::string& documentsFolder() {
    static const testsupport::TempDir folder;
    return folder.path();
}

void useBroker(const std::string& address, const std::string& user = {}, const std::string& password = {},
               const std::string& documents = documentsFolder()) {
    platform::Deployment d;
    d.documentsDir = documents;
    d.messagingBroker = address;
    d.messagingUser = user;
    d.messagingPassword = password;
    platform::setDeployment(d);
}

platform::MessagingPtr newClient(Receiver& receiver) {
    platform::Analytics().initialize();
    auto fm = std::make_shared<platform::Messaging>();
    fm->initialize(*receiver.module, "fm");
    return fm;
}

// The log lines written since `from` (an index into the log).
std::string logSince(std::size_t from) {
    std::string text;
    const auto& lines = platform::logLines();
    for (std::size_t i = from; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

// The attempts the client made by itself since `from` (an index into the log).
int ownAttemptsSince(std::size_t from) {
    const auto& lines = platform::logLines();
    int n = 0;
    for (std::size_t i = from; i < lines.size(); ++i) n += lines[i] == "Messaging: connecting again";
    return n;
}

// A client for the receiver, and a private broker that accepts it.
class MessagingWithBroker : public ::testing::Test {
protected:
    MessagingWithBroker() {
        useBroker(broker.address());
        fm = newClient(receiver);
    }
    // Runs the loop until the client holds a connection (10 s at most).
    bool waitForConnection() {
        return platform::Runtime::runUntil([&] { return fm->connected(); }, 10000);
    }
    // Runs the loop until the broker has taken `count` subscriptions to the topic in all (10 s at most).
    bool waitForSubscriptions(const std::string& topic, int count) {
        return platform::Runtime::runUntil([&] { return broker.subscriptions(topic) >= count; }, 10000);
    }
    // Connects, waits for the report and subscribes to "ios_general"; the broker has the subscription.
    void connectAndSubscribe() {
        const int reports = receiver.connectedEvents;
        const int subscribed = broker.subscriptions("ios_general");
        fm->connect();
        ASSERT_TRUE(receiver.waitForReport(reports + 1));
        ASSERT_TRUE(fm->connected());
        fm->subscribeToTopic("ios_general");
        ASSERT_TRUE(waitForSubscriptions("ios_general", subscribed + 1));
    }

    Receiver receiver;
    MosquittoBroker broker;
    platform::MessagingPtr fm;
};

}  // namespace

TEST(BrokerAddress, ReadsTheSchemeHostAndPort) {
    struct Case {
        const char* text;
        bool valid;
        bool tls;
        const char* host;
        int port;
    };
    for (const Case& c : {
             Case{"mqtt://127.0.0.1:1883", true, false, "127.0.0.1", 1883},
             Case{"mqtts://push.orvenzo.example:8883", true, true, "push.orvenzo.example", 8883},
             Case{"mqtt://[::1]:1883", true, false, "::1", 1883},
             Case{"mqtt://host:65535", true, false, "host", 65535},
             Case{"http://127.0.0.1:8080/broker", false, false, "", 0},
             Case{"mqtt://127.0.0.1", false, false, "", 0},
             Case{"mqtt://:1883", false, false, "", 0},
             Case{"mqtt://host:0", false, false, "", 0},
             Case{"mqtt://host:65536", false, false, "", 0},
             Case{"mqtt://host:1883/", false, false, "", 0},
             Case{"mqtt://user:secret@host:1883", false, false, "", 0},
             Case{"mqtt://host:18 83", false, false, "", 0},
             Case{"MQTT://host:1883", false, false, "", 0},
         }) {
        SCOPED_TRACE(c.text);
        const auto address = platform::parseBrokerAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(address->tls, c.tls);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(Messaging, WithoutBrokerReportsAtOnceInsideConnect) {
    Receiver receiver;
    useBroker("");
    auto fm = newClient(receiver);
    const std::size_t logFrom = platform::logLines().size();
    fm->connect();
    EXPECT_EQ(receiver.connectedEvents, 1);
    EXPECT_FALSE(fm->connected());
    EXPECT_NE(logSince(logFrom).find("no broker configured"), std::string::npos);
    // An attempt of its own would come within the longest first pause, or a late timer's margin after it.
    const double longestFirstPauseMs = platform::firstReconnectPauseMs * (1 + platform::reconnectPauseSpread);
    platform::Runtime::runUntil([&] { return receiver.connectedEvents > 1; },
                                static_cast<int>(longestFirstPauseMs) + 500);
    EXPECT_EQ(receiver.connectedEvents, 1) << "a failed attempt reports once";
    EXPECT_EQ(ownAttemptsSince(logFrom), 0);
}

TEST(Messaging, FailedAttemptReportsOnceWithoutTheSecondAttempt) {
    MosquittoBroker open;
    MosquittoBroker guarded(MosquittoBroker::Login{"comune", "Orvenzo-2026"});
    const std::string closedPort = "mqtt://127.0.0.1:" + std::to_string(testsupport::TestServer().port());
    struct Case {
        const char* what;
        std::string address;
        std::string user;
        std::string password;
        const char* logged;
    };
    const Case cases[] = {
        {"nobody listens", closedPort, "", "", "Messaging: connection failed ("},
        {"no login", guarded.address(), "", "", "refused the connection"},
        {"a wrong password", guarded.address(), "comune", "sbagliata", "refused the connection"},
        {"TLS to a plain listener", "mqtts://127.0.0.1:" + open.address().substr(open.address().rfind(':') + 1), "", "",
         "Messaging: connection failed ("},
        {"not an MQTT address", "http://127.0.0.1:8080/broker", "", "",
         "the broker address is not mqtt://HOST:PORT or mqtts://HOST:PORT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver receiver;
        useBroker(c.address, c.user, c.password);
        auto fm = newClient(receiver);
        const std::size_t logFrom = platform::logLines().size();
        fm->connect();
        ASSERT_TRUE(receiver.waitForReport());
        EXPECT_FALSE(fm->connected());
        platform::Runtime::processEvents(700);
        // On a busy machine an attempt of its own may have begun by now: its report is awaited.
        platform::Runtime::runUntil([&] { return receiver.connectedEvents >= 1 + ownAttemptsSince(logFrom); }, 10000);
        EXPECT_EQ(receiver.connectedEvents, 1 + ownAttemptsSince(logFrom)) << "each attempt reports once";
        const std::string log = logSince(logFrom);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find(c.password.empty() ? "\x01" : c.password), std::string::npos) << "the password is logged";
    }
    EXPECT_EQ(open.connectedClients(), 0);
}

TEST(Messaging, TheLoginOfTheDeploymentOpensAGuardedBroker) {
    MosquittoBroker guarded(MosquittoBroker::Login{"comune", "Orvenzo-2026"});
    Receiver receiver;
    useBroker(guarded.address(), "comune", "Orvenzo-2026");
    auto fm = newClient(receiver);
    const std::size_t logFrom = platform::logLines().size();
    fm->connect();
    ASSERT_TRUE(receiver.waitForReport());
    EXPECT_TRUE(fm->connected());
    EXPECT_EQ(guarded.connectedClients(), 1);
    EXPECT_EQ(logSince(logFrom).find("Orvenzo-2026"), std::string::npos);
}

TEST_F(MessagingWithBroker, SuccessReportsAfterTheSecondAttemptHalfASecondLater) {
    const auto start = Clock::now();
    fm->connect();
    ASSERT_TRUE(waitForConnection());
    EXPECT_EQ(receiver.connectedEvents, 0) << "no report while only the first attempt has succeeded";
    ASSERT_TRUE(receiver.waitForReport());
    EXPECT_GE(receiver.firstConnectedAt - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(fm->connected());
    EXPECT_EQ(broker.connectedClients(), 1);
    platform::Runtime::processEvents(700);
    EXPECT_EQ(receiver.connectedEvents, 1);
}

TEST_F(MessagingWithBroker, DisconnectBeforeTheSecondAttemptReportsNothing) {
    fm->connect();
    ASSERT_TRUE(waitForConnection());
    fm->disconnect();
    EXPECT_FALSE(fm->connected());
    EXPECT_TRUE(platform::Runtime::runUntil([&] { return broker.connectedClients() == 0; }, 10000));
    platform::Runtime::processEvents(800);
    EXPECT_EQ(receiver.connectedEvents, 0);
}

TEST_F(MessagingWithBroker, SubscribedTopicMessagesArriveInOrderAsRemoteNotifications) {
    connectAndSubscribe();
    const std::size_t logFrom = platform::logLines().size();
    broker.publish("other_topic", R"({"alert":"not for us"})");
    broker.publishInOrder("ios_general", {"not json", "[1,2]", R"({"alert":"Strada chiusa","aps":{"badge":1}})",
                                   R"({"alert":"Secondo"})"});
    ASSERT_TRUE(receiver.waitForNotifications(2));

    ASSERT_EQ(receiver.notifications.size(), 2u);
    const auto& first = receiver.notifications[0];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["alert"].toText(), "Strada chiusa");
    EXPECT_EQ(first[0]["aps"]["badge"].toInt(), 1);
    auto handler = first[1].as<platform::CompletionHandler>();
    ASSERT_TRUE(handler);
    EXPECT_FALSE(handler->completed());
    EXPECT_EQ(receiver.alerts(), (std::vector<std::string>{"Strada chiusa", "Secondo"}));
    const std::string log = logSince(logFrom);
    EXPECT_NE(log.find("Messaging: unreadable message"), std::string::npos) << log;
    EXPECT_NE(log.find("Messaging: a message that is not a JSON object was ignored"), std::string::npos) << log;
}

TEST_F(MessagingWithBroker, AMessageOverThePacketLimitNeverArrives) {
    connectAndSubscribe();
    const std::string tooLarge = R"({"alert":")" + std::string(300 * 1024, 'x') + R"("})";
    const std::string justFits = R"({"alert":")" + std::string(200 * 1024, 'y') + R"("})";
    broker.publish("ios_general", tooLarge);
    broker.publish("ios_general", justFits);
    broker.publish("ios_general", R"({"alert":"Dopo"})");
    ASSERT_TRUE(receiver.waitForNotifications(2));
    ASSERT_EQ(receiver.notifications.size(), 2u);
    EXPECT_EQ(receiver.notifications[0][0]["alert"].toText().size(), 200u * 1024);
    EXPECT_EQ(receiver.notifications[1][0]["alert"].toText(), "Dopo");
    EXPECT_TRUE(fm->connected());
}

TEST_F(MessagingWithBroker, EveryConnectionTakesUpTheSessionKeptUnderTheClientsOwnId) {
    connectAndSubscribe();
    fm->disconnect();
    fm->connect();
    ASSERT_TRUE(waitForConnection());
    fm->disconnect();
    auto nextRun = newClient(receiver);
    nextRun->connect();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return nextRun->connected(); }, 10000));

    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 3u);
    const std::string kept = platform::keptMessagingClientId(documentsFolder());
    for (const auto& connection : connections) {
        EXPECT_EQ(connection.clientId, kept);
        EXPECT_FALSE(connection.cleanStart);
    }
}

TEST_F(MessagingWithBroker, WhileAwayOnlyMessagesSentAtQos1WaitAndTheyArriveInOrder) {
    using Qos = MosquittoBroker::Qos;
    connectAndSubscribe();
    const int subscribed = broker.subscriptions("ios_general");

    fm->disconnect();
    EXPECT_FALSE(fm->connected());
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.connectedClients() == 0; }, 10000))
        << "the broker sees the client gone";
    broker.publish("ios_general", R"({"alert":"Primo"})", Qos::atLeastOnce);
    broker.publish("ios_general", R"({"alert":"Solo per chi c'è"})", Qos::atMostOnce);
    broker.publishInOrder("ios_general", {R"({"alert":"Secondo"})", R"({"alert":"Terzo"})"}, Qos::atLeastOnce);

    fm->connect();
    ASSERT_TRUE(receiver.waitForNotifications(3));
    ASSERT_TRUE(waitForSubscriptions("ios_general", subscribed + 1)) << "subscribed again";
    broker.publish("ios_general", R"({"alert":"Di nuovo"})");
    ASSERT_TRUE(receiver.waitForNotifications(4));
    EXPECT_EQ(receiver.alerts(), (std::vector<std::string>{"Primo", "Secondo", "Terzo", "Di nuovo"}));
    EXPECT_EQ(broker.connectedClients(), 1);
}

TEST(Messaging, WithoutAPlaceToKeepItsIdTheClientConnectsOnACleanSessionThatKeepsNothing) {
    using Qos = MosquittoBroker::Qos;
    MosquittoBroker broker;
    testsupport::TempDir documents;
    // A folder where the id's file would be: it can be neither read nor written.
    std::filesystem::create_directory(documents.file(platform::messagingClientIdFile));
    Receiver receiver;
    useBroker(broker.address(), {}, {}, documents.path());
    auto fm = newClient(receiver);
    const std::size_t logFrom = platform::logLines().size();
    fm->connect();
    ASSERT_TRUE(receiver.waitForReport());
    ASSERT_TRUE(fm->connected());
    EXPECT_NE(logSince(logFrom).find("Messaging: no client id can be kept in the documents folder"),
              std::string::npos);
    fm->subscribeToTopic("ios_general");
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.subscriptions("ios_general") == 1; }, 10000));
    broker.publish("ios_general", R"({"alert":"Connessi"})", Qos::atLeastOnce);
    ASSERT_TRUE(receiver.waitForNotifications(1));

    fm->disconnect();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.connectedClients() == 0; }, 10000));
    broker.publish("ios_general", R"({"alert":"Mentre assente"})", Qos::atLeastOnce);
    fm->connect();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.subscriptions("ios_general") == 2; }, 10000));
    broker.publish("ios_general", R"({"alert":"Di nuovo"})", Qos::atLeastOnce);
    ASSERT_TRUE(receiver.waitForNotifications(2));
    EXPECT_EQ(receiver.alerts(), (std::vector<std::string>{"Connessi", "Di nuovo"}));
    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[0].cleanStart);
    EXPECT_TRUE(connections[1].cleanStart);
    EXPECT_NE(connections[0].clientId, connections[1].clientId) << "a fresh id for each clean session";
}

TEST(Messaging, ARetainedMessageNeverComesWithASubscriptionEvenOnACleanSession) {
    MosquittoBroker broker;
    broker.publishRetained("ios_general", R"({"alert":"Avviso fisso"})", MosquittoBroker::Qos::atLeastOnce);
    testsupport::TempDir documents;
    std::filesystem::create_directory(documents.file(platform::messagingClientIdFile));
    Receiver receiver;
    useBroker(broker.address(), {}, {}, documents.path());
    auto fm = newClient(receiver);
    for (const char* marker : {"Primo", "Secondo"}) {
        SCOPED_TRACE(marker);
        const int subscribed = broker.subscriptions("ios_general");
        fm->connect();
        ASSERT_TRUE(receiver.waitForReport(receiver.connectedEvents + 1));
        fm->subscribeToTopic("ios_general");
        fm->subscribeToTopic("ios_general");
        ASSERT_TRUE(platform::Runtime::runUntil(
            [&] { return broker.subscriptions("ios_general") >= subscribed + 2; }, 10000));
        broker.publish("ios_general", std::string(R"({"alert":")") + marker + R"("})");
        ASSERT_TRUE(platform::Runtime::runUntil(
            [&] { return !receiver.alerts().empty() && receiver.alerts().back() == marker; }, 10000));
        fm->disconnect();
    }
    EXPECT_EQ(receiver.alerts(), (std::vector<std::string>{"Primo", "Secondo"}));
    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[0].cleanStart && connections[1].cleanStart);
}

TEST(Messaging, WhereTheDocumentsFolderCannotBeMadeTheClientConnectsOnACleanSession) {
    MosquittoBroker broker;
    testsupport::TempDir root;
    const std::string blocker = root.file("documents");
    std::ofstream(blocker) << "a file where the folder would be";
    Receiver receiver;
    useBroker(broker.address(), {}, {}, blocker + "/inside");
    auto fm = newClient(receiver);
    const std::size_t logFrom = platform::logLines().size();
    fm->connect();
    ASSERT_TRUE(receiver.waitForReport());
    ASSERT_TRUE(fm->connected());
    EXPECT_NE(logSince(logFrom).find("Messaging: no client id can be kept in the documents folder ("),
              std::string::npos)
        << logSince(logFrom);
    const auto connections = broker.connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0].cleanStart);
}

TEST_F(MessagingWithBroker, ABrokerThatGoesAwayIsNoticedAndReachedAgainByItself) {
    connectAndSubscribe();
    const std::size_t logFrom = platform::logLines().size();
    const int reports = receiver.connectedEvents;
    const int subscribed = broker.subscriptions("ios_general");
    broker.stop();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return !fm->connected(); }, 10000));
    EXPECT_NE(logSince(logFrom).find("Messaging: connection lost"), std::string::npos);

    broker.start();
    ASSERT_TRUE(waitForSubscriptions("ios_general", subscribed + 1)) << "the topic is subscribed again";
    EXPECT_TRUE(fm->connected());
    EXPECT_GE(ownAttemptsSince(logFrom), 1);
    ASSERT_TRUE(receiver.waitForReport(reports + ownAttemptsSince(logFrom))) << "each attempt reports once";
    broker.publish("ios_general", R"({"alert":"Tornato"})");
    ASSERT_TRUE(receiver.waitForNotifications(1));
    EXPECT_EQ(receiver.alerts(), std::vector<std::string>{"Tornato"});
}

TEST_F(MessagingWithBroker, GoingAwayWhileWaitingMessagesArriveShowsEachOnceInOrder) {
    using Qos = MosquittoBroker::Qos;
    connectAndSubscribe();
    // A slow link: the waiting messages come in a few at a time, so some are still on their way when the client goes.
    testsupport::SlowRelay slowLink(broker.port(), 16 * 1024, 10);
    std::vector<std::string> alerts;
    // Whether a message that is on its way is read before the goodbye is up
    // to the threads' race; a few rounds give that race a few chances.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        fm->disconnect();
        ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.connectedClients() == 0; }, 10000));
        std::vector<std::string> payloads;
        for (int i = 1; i <= 60; ++i) {
            alerts.push_back("Avviso " + std::to_string(round) + "." + std::to_string(i));
            payloads.push_back(R"({"alert":")" + alerts.back() + R"(","testo":")" + std::string(1000, 'x') + R"("})");
        }
        broker.publishInOrder("ios_general", payloads, Qos::atLeastOnce);

        useBroker(slowLink.address());
        const std::size_t shown = receiver.notifications.size();
        // Away again, at once, as five of them have been shown, and back over a good link.
        receiver.notified = [&] {
            if (receiver.notifications.size() == shown + 5) fm->disconnect();
        };
        fm->connect();
        ASSERT_TRUE(receiver.waitForNotifications(shown + 5));
        receiver.notified = nullptr;
        useBroker(broker.address());
        fm->connect();
        ASSERT_TRUE(platform::Runtime::runUntil(
            [&] { return !receiver.alerts().empty() && receiver.alerts().back() == alerts.back(); }, 30000))
            << receiver.alerts().size() << " shown";
        ASSERT_EQ(receiver.alerts(), alerts) << "each waiting message once, in the order sent";
    }
}
