// The messaging client at the runtime's end, when its session's thread is
// blocked connecting to a broker that does not answer: the end does not wait
// for it, and once the connect returns the thread sends the broker nothing.
// The runtime ends once per process, so the test runs in a process of its own.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/deployment.h"
#include "platform/messaging.h"
#include "platform/messaging_qt.h"
#include "platform/module.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

namespace {

// A port of 127.0.0.1 where a connect hangs: its listener holds one
// connection it never accepts, which fills its queue, so the system drops
// the next one's SYN and that connect waits, trying again now and then,
// until there is room.
class HangingPort {
public:
    HangingPort() {
        try {
            const testsupport::LoopbackListener listener = testsupport::listenOnLoopback(0);
            listener_ = listener.socket;
            port = listener.port;
        } catch (const std::runtime_error& e) {
            fail(e.what());
        }
        filler_ = testsupport::connectToLoopback(port);
        if (filler_ < 0) fail("cannot fill the queue");
    }

    // Whether a connect to the port is waiting for an answer to its SYN.
    bool connectWaiting() const {
        char remote[32];
        std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, peer, state;
            fields >> slot >> local >> peer >> state;
            if (peer == remote && state == "02") return true;  // SYN_SENT
        }
        return false;
    }

    // Makes room, so that the waiting connect gets through at its next try,
    // and returns that connection once it has (30 s at most).
    int letTheWaitingOneIn() {
        close(accept(listener_, nullptr, nullptr));  // the filler
        pollfd entry{listener_, POLLIN, 0};
        if (poll(&entry, 1, 30000) != 1) fail("the waiting connect never came through");
        return accept(listener_, nullptr, nullptr);
    }

    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    }

    int port = 0;

private:
    int listener_ = -1;
    int filler_ = -1;
};

// Runs until `done`, 10 s at most.
bool within10s(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Ends the runtime's messaging while a session's thread is blocked in its
// connect, then lets the connect through and reads what the thread sends on
// it until it closes; exits 0 when that is nothing.
void endWhileAConnectHangs() {
    HangingPort hanging;
    const testsupport::TempDir documents;
    platform::Deployment d;
    d.documentsDir = documents.path();
    d.messagingBroker = "mqtt://127.0.0.1:" + std::to_string(hanging.port);
    platform::setDeployment(d);
    platform::Analytics().initialize();
    auto main = std::make_shared<platform::Module>("main");
    auto fm = std::make_shared<platform::Messaging>();
    fm->initialize(*main, "fm");
    fm->connect();
    if (!within10s([&] { return hanging.connectWaiting(); })) HangingPort::fail("the session never connected");

    platform::endMessaging();
    // It returned while the thread is still blocked: its SYN cannot get through while the queue is full.
    if (!hanging.connectWaiting()) HangingPort::fail("the end waited until the connect was through");

    const int connection = hanging.letTheWaitingOneIn();
    std::size_t received = 0;
    char bytes[256];
    pollfd entry{connection, POLLIN, 0};
    while (poll(&entry, 1, 30000) == 1) {
        const ssize_t got = recv(connection, bytes, sizeof bytes, 0);
        if (got <= 0) break;
        received += static_cast<std::size_t>(got);
    }
    if (received > 0) {
        std::fprintf(stderr, "the thread sent %zu bytes after the runtime's end\n", received);
        std::_Exit(2);
    }
    std::fprintf(stderr, "closed without a word\n");
    std::exit(0);
}

}  // namespace

TEST(MessagingEnd, TheRuntimesEndLeavesABlockedConnectWhichThenSaysNothingToTheBroker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWhileAConnectHangs(), ::testing::ExitedWithCode(0), "closed without a word");
}
