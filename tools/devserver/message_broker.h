#pragma once
// The messaging broker of the demo: clients hold a stream per topic open and
// every message sent to a topic goes to each open stream of it.
//   POST /broker/subscribe?topic=T   200 {"topic":T}
//   GET  /broker/stream?topic=T      200, chunked application/x-ndjson: one
//                                    JSON object per line, as messages arrive
//   POST /broker/send?topic=T        body: a JSON object; 200 {"topic":T,
//                                    "delivered":N} with N the open streams
//   GET  /broker                     200 {"streams":{T:N,...}}

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

namespace devserver {

// Topics, their open streams and the lines waiting to be written to each.
class MessageBroker {
public:
    // One open stream of a topic: the lines not yet written to it.
    struct Stream {
        std::string topic;
        std::deque<std::string> pending;
    };

    std::shared_ptr<Stream> open(const std::string& topic);
    void close(const std::shared_ptr<Stream>& stream);

    // Queues the line on every open stream of the topic; returns how many.
    size_t send(const std::string& topic, const std::string& line);

    // Waits up to `timeout` for a line of the stream; empty when none came
    // or the broker is stopping.
    std::optional<std::string> next(Stream& stream, std::chrono::milliseconds timeout);

    // Ends every stream: the server is shutting down.
    void stop();
    bool stopping() const;

    std::map<std::string, size_t> openStreams() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::shared_ptr<Stream>> streams_;
    bool stopping_ = false;
};

void addMessageBrokerRoutes(httplib::Server& server, MessageBroker& broker);

}  // namespace devserver
