#pragma once
// Analytics and messaging components. Initialising analytics configures the
// messaging service. Messaging talks to the deployment's `messagingBroker`;
// after each connect attempt it raises `fcmconnected` on the main thread: at
// once when the attempt fails (also without a broker), and after a success
// when a second attempt 0.5 s later finds the connection open. Each message
// arrives as a remote notification (see application.h).
//
// Between connect() and disconnect() (while the app is active) the client
// keeps itself connected: a failed attempt or a lost connection is followed
// by an attempt of its own after a pause that starts near a second and
// doubles up to half a minute (reconnect_pauses.h), reported as any other;
// once connected it subscribes again to the topics asked for so far.
// disconnect() drops the attempt waiting for its pause. Without a usable
// broker address there is nothing to try again.
//
// The client connects under the id it keeps in the documents folder, to a
// session the broker keeps for a week after a connection ends, and takes its
// topics at QoS 1: a message published at QoS 1 while the app is away waits
// at the broker and arrives, in order, at the next connection. A topic's
// retained message comes with no subscription, so subscribing again, on
// every connection, brings nothing twice. Where no id can be kept (no
// documents folder, or nothing can be written there) it connects on a clean
// session, which keeps nothing, and logs why.

#include <cstdint>
#include <memory>
#include <string>

#include "module.h"

namespace platform {

class Analytics : public Object {
public:
    void initialize();
    static bool configured();
};

class Messaging : public Object, public std::enable_shared_from_this<Messaging> {
public:
    Messaging();
    ~Messaging() override;
    void initialize(Module& module, const std::string& prefix);
    void connect();
    void disconnect();
    void subscribeToTopic(const std::string& topic);
    bool connected() const;

    // Tests: moves the clock that the pauses between attempts run on by `ms`;
    // an attempt whose pause has passed is made at once.
    static void passPauseTime(std::int64_t ms);
    // Tests: holds that clock still, so that no pause passes until it is
    // moved on or let go (false).
    static void holdPauseTime(bool held);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
using MessagingPtr = std::shared_ptr<Messaging>;

}  // namespace platform
