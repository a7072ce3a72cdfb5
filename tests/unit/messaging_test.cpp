// The messaging client against a local broker: when `fcmconnected` comes
// after a failed and a successful connect, subscriptions, and messages
// arriving as the main module's remote-notification event.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/app_state.h"
#include "platform/application.h"
#include "platform/deployment.h"
#include "platform/log.h"
#include "platform/messaging.h"
#include "platform/runtime.h"
#include "support/test_broker.h"
#include "support/test_server.h"

using platform::Call;
using platform::Value;
using Clock = std::chrono::steady_clock;

namespace {

// A module standing for `main`: counts `fm_fcmconnected` and keeps every remote notification.
struct Receiver {
    std::shared_ptr<platform::Module> module = std::make_shared<platform::Module>("main");
    int connectedEvents = 0;
    Clock::time_point firstConnectedAt;
    std::vector<std::vector<Value>> notifications;

    Receiver() {
        module->sub("fm_fcmconnected", 0, [this](const Call&) {
            if (connectedEvents++ == 0) firstConnectedAt = Clock::now();
            return Value();
        });
        module->sub("application_remotenotification", 2, [this](const Call& call) {
            notifications.push_back(call.args);
            return Value();
        });
        platform::app_state::setMainModule(module);
    }

    // Runs the loop until the first `fm_fcmconnected` (10 s at most).
    bool waitForReport() {
        return platform::Runtime::runUntil([&] { return connectedEvents > 0; }, 10000);
    }
};

void useBroker(const std::string& url) {
    platform::Deployment d;
    d.messagingBroker = url;
    platform::setDeployment(d);
}

platform::MessagingPtr newClient(Receiver& receiver) {
    platform::Analytics().initialize();
    auto fm = std::make_shared<platform::Messaging>();
    fm->initialize(*receiver.module, "fm");
    return fm;
}

bool logHas(const std::string& text) {
    for (const auto& line : platform::logLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A client for the receiver, and a local broker that accepts it.
class MessagingWithBroker : public ::testing::Test {
protected:
    MessagingWithBroker() {
        useBroker(broker.url());
        fm = newClient(receiver);
    }
    // Runs the loop until the client holds a connection (10 s at most).
    bool waitForConnection() {
        return platform::Runtime::runUntil([&] { return fm->connected(); }, 10000);
    }
    // Runs the loop until the broker holds one open stream of `topic` (10 s at most).
    bool waitForStream(const std::string& topic) {
        return platform::Runtime::runUntil([&] { return broker.openStreams(topic) == 1; }, 10000);
    }

    Receiver receiver;
    testsupport::TestBroker broker;
    platform::MessagingPtr fm;
};

}  // namespace

TEST(Messaging, WithoutBrokerReportsAtOnceInsideConnect) {
    Receiver receiver;
    useBroker("");
    auto fm = newClient(receiver);
    fm->connect();
    EXPECT_EQ(receiver.connectedEvents, 1);
    EXPECT_FALSE(fm->connected());
    EXPECT_TRUE(logHas("no broker configured"));
    platform::Runtime::processEvents(700);
    EXPECT_EQ(receiver.connectedEvents, 1) << "a failed attempt reports once";
}

TEST(Messaging, FailedAttemptReportsOnceWithoutTheSecondAttempt) {
    struct Case {
        const char* what;
        int status;  // 0: nobody listens at the address
    };
    for (const Case& c : {Case{"broker refuses", 503}, Case{"nobody listens", 0}}) {
        SCOPED_TRACE(c.what);
        Receiver receiver;
        testsupport::TestBroker broker;
        std::string url = broker.url();
        if (c.status == 0) {
            // A port that was just free: connection refused.
            testsupport::TestServer probe;
            url = probe.url("");
        } else {
            broker.refuse(c.status);
        }
        useBroker(url);
        auto fm = newClient(receiver);
        fm->connect();
        ASSERT_TRUE(receiver.waitForReport());
        EXPECT_FALSE(fm->connected());
        platform::Runtime::processEvents(700);
        EXPECT_EQ(receiver.connectedEvents, 1);
    }
}

TEST_F(MessagingWithBroker, SuccessReportsAfterTheSecondAttemptHalfASecondLater) {
    const auto start = Clock::now();
    fm->connect();
    ASSERT_TRUE(waitForConnection());
    EXPECT_EQ(receiver.connectedEvents, 0) << "no report while only the first attempt has succeeded";
    ASSERT_TRUE(receiver.waitForReport());
    EXPECT_GE(receiver.firstConnectedAt - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(fm->connected());
    platform::Runtime::processEvents(700);
    EXPECT_EQ(receiver.connectedEvents, 1);
}

TEST_F(MessagingWithBroker, DisconnectBeforeTheSecondAttemptReportsNothing) {
    fm->connect();
    ASSERT_TRUE(waitForConnection());
    fm->disconnect();
    EXPECT_FALSE(fm->connected());
    platform::Runtime::processEvents(800);
    EXPECT_EQ(receiver.connectedEvents, 0);
}

TEST_F(MessagingWithBroker, SubscribedTopicMessagesArriveAsRemoteNotifications) {
    fm->connect();
    ASSERT_TRUE(receiver.waitForReport());
    fm->subscribeToTopic("ios_general");
    ASSERT_TRUE(waitForStream("ios_general"));
    EXPECT_EQ(broker.subscriptions(), std::vector<std::string>{"ios_general"});

    broker.send("other_topic", R"({"alert":"not for us"})");
    broker.send("ios_general", "not json");
    broker.send("ios_general", R"({"alert":"Strada chiusa","aps":{"badge":1}})");
    broker.send("ios_general", R"({"alert":"Secondo"})");
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return receiver.notifications.size() >= 2; }, 10000));
    platform::Runtime::processEvents(300);

    ASSERT_EQ(receiver.notifications.size(), 2u);
    const auto& first = receiver.notifications[0];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["alert"].toText(), "Strada chiusa");
    EXPECT_EQ(first[0]["aps"]["badge"].toInt(), 1);
    auto handler = first[1].as<platform::CompletionHandler>();
    ASSERT_TRUE(handler);
    EXPECT_FALSE(handler->completed());
    EXPECT_EQ(receiver.notifications[1][0]["alert"].toText(), "Secondo");
    EXPECT_TRUE(logHas("Messaging: unreadable message"));
}

TEST_F(MessagingWithBroker, BackgroundClosesTheStreamsAndForegroundReopensThem) {
    fm->connect();
    ASSERT_TRUE(waitForConnection());
    fm->subscribeToTopic("ios_general");
    ASSERT_TRUE(waitForStream("ios_general"));

    fm->disconnect();
    EXPECT_FALSE(fm->connected());
    EXPECT_TRUE(platform::Runtime::runUntil([&] { return broker.openStreams() == 0; }, 5000))
        << "the broker sees the stream closed";

    fm->connect();
    EXPECT_TRUE(waitForStream("ios_general")) << "the subscription is kept across a reconnect";
    broker.send("ios_general", R"({"alert":"Di nuovo"})");
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return receiver.notifications.size() == 1; }, 10000));
    EXPECT_EQ(receiver.notifications[0][0]["alert"].toText(), "Di nuovo");
}
