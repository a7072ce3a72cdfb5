#pragma once
// Analytics and messaging components. Initialising analytics configures the
// messaging service. Messaging talks to the deployment's `messagingBroker`;
// after each connect attempt it raises `fcmconnected` on the main thread: at
// once when the attempt fails (also without a broker), and after a success
// when a second attempt 0.5 s later finds the connection open. Each message
// arrives as a remote notification (see application.h).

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

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
using MessagingPtr = std::shared_ptr<Messaging>;

}  // namespace platform
