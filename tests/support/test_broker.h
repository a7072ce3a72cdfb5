#pragma once
// A message broker for tests, speaking the devserver broker's protocol on
// 127.0.0.1 (port picked by the system), in a thread of its own:
//   GET  /broker                   the connection check
//   POST /broker/subscribe?topic=T records the subscription
//   GET  /broker/stream?topic=T    long-lived; one JSON message per line
//                                  (blank lines in between keep it alive)
// Tests push messages with send(), or make every request fail with refuse().

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class TestBroker {
public:
    TestBroker();
    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    // "http://127.0.0.1:<port>/broker": the deployment's messagingBroker.
    std::string url() const;

    // Writes the message (one JSON text, on one line) to every open stream of the topic.
    void send(const std::string& topic, const std::string& json);
    // Streams open now, and those of a topic.
    int openStreams() const;
    int openStreams(const std::string& topic) const;
    // Topics posted to /subscribe, in order.
    std::vector<std::string> subscriptions() const;
    // From now on every request is answered with this status (0: served again).
    void refuse(int status);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
