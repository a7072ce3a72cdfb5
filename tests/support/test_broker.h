#pragma once
// A message broker for tests, speaking the messaging client's protocol on
// 127.0.0.1 (port picked by the system), in a thread of its own:
//   POST /subscribe?topic=T   records the subscription
//   GET  /stream?topic=A&...  long-lived; one JSON message per line for the
//                             topics named (blank lines keep it alive)
// Tests push messages with send(), or make the stream answer with an error.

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

    // "http://127.0.0.1:<port>": the deployment's messagingBroker.
    std::string url() const;

    // Writes the message (one JSON text, on one line) to every open stream that carries the topic.
    void send(const std::string& topic, const std::string& json);
    // Streams open now, and those among them that carry a topic.
    int openStreams() const;
    int openStreams(const std::string& topic) const;
    // Topics posted to /subscribe, in order.
    std::vector<std::string> subscriptions() const;
    // From now on /stream answers with this status and no stream (0: streams again).
    void refuseStreams(int status);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
