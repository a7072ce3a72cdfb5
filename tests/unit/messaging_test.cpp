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
        ASSERT_TRUE(platform::Runtime::runUntil([&] { return receiver.connectedEvents > 0; }, 10000));
        EXPECT_FALSE(fm->connected());
        platform::Runtime::processEvents(700);
        EXPECT_EQ(receiver.connectedEvents, 1);
    }
}

TEST(Messaging, SuccessReportsAfterTheSecondAttemptHalfASecondLater) {
    Receiver receiver;
    testsupport::TestBroker broker;
    useBroker(broker.url());
    auto fm = newClient(receiver);
    const auto start = Clock::now();
    fm->connect();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return fm->connected(); }, 10000));
    EXPECT_EQ(receiver.connectedEvents, 0) << "no report while only the first attempt has succeeded";
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return receiver.connectedEvents > 0; }, 10000));
    EXPECT_GE(receiver.firstConnectedAt - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(fm->connected());
    platform::Runtime::processEvents(700);
    EXPECT_EQ(receiver.connectedEvents, 1);
}

TEST(Messaging, DisconnectBeforeTheSecondAttemptReportsNothing) {
    Receiver receiver;
    testsupport::TestBroker broker;
    useBroker(broker.url());
    auto fm = newClient(receiver);
    fm->connect();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return fm->connected(); }, 10000));
    fm->disconnect();
    EXPECT_FALSE(fm->connected());
    platform::Runtime::processEvents(800);
    EXPECT_EQ(receiver.connectedEvents, 0);
}

TEST(Messaging, SubscribedTopicMessagesArriveAsRemoteNotifications) {
    Receiver receiver;
    testsupport::TestBroker broker;
    useBroker(broker.url());
    auto fm = newClient(receiver);
    fm->connect();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return receiver.connectedEvents > 0; }, 10000));
    fm->subscribeToTopic("ios_general");
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.openStreams("ios_general") == 1; }, 10000));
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

TEST(Messaging, BackgroundClosesTheStreamsAndForegroundReopensThem) {
    Receiver receiver;
    testsupport::TestBroker broker;
    useBroker(broker.url());
    auto fm = newClient(receiver);
    fm->connect();
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return fm->connected(); }, 10000));
    fm->subscribeToTopic("ios_general");
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return broker.openStreams("ios_general") == 1; }, 10000));

    fm->disconnect();
    EXPECT_FALSE(fm->connected());
    EXPECT_TRUE(platform::Runtime::runUntil([&] { return broker.openStreams() == 0; }, 5000))
        << "the broker sees the stream closed";

    fm->connect();
    EXPECT_TRUE(platform::Runtime::runUntil([&] { return broker.openStreams("ios_general") == 1; }, 10000))
        << "the subscription is kept across a reconnect";
    broker.send("ios_general", R"({"alert":"Di nuovo"})");
    ASSERT_TRUE(platform::Runtime::runUntil([&] { return receiver.notifications.size() == 1; }, 10000));
    EXPECT_EQ(receiver.notifications[0][0]["alert"].toText(), "Di nuovo");
}
