/*
 * Implements the topic broker and its HTTP routes. Each GET /broker/stream registers a Stream, and
 * send copies a line into the pending queue of every stream of that topic under one mutex, then
 * wakes all waiters. Each stream's chunked content provider pulls lines with next, and the stream
 * is closed when its response is released. stop sets a flag that makes every next return empty;
 * the subscribe route only echoes the topic and registers nothing.
 */
#include "message_broker.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "server_context.h"

namespace devserver {

std::shared_ptr<MessageBroker::Stream> MessageBroker::open(const std::string& topic) {
    auto stream = std::make_shared<Stream>();
    stream->topic = topic;
    const std::lock_guard lock(mutex_);
    streams_.push_back(stream);
    return stream;
}

void MessageBroker::close(const std::shared_ptr<Stream>& stream) {
    const std::lock_guard lock(mutex_);
    // Removes every entry equal to this pointer; a stream already gone leaves the list unchanged.
    std::erase(streams_, stream);
}

size_t MessageBroker::send(const std::string& topic, const std::string& line) {
    size_t delivered = 0;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& stream : streams_) {
            if (stream->topic == topic) {
                stream->pending.push_back(line);
                ++delivered;
            }
        }
    }
    // Notified after the lock is released so that woken readers can take it at once; every waiter
    // wakes, and those whose stream got nothing wait again by their predicate.
    arrived_.notify_all();
    return delivered;
}

std::optional<std::string> MessageBroker::next(Stream& stream, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups, and the check below is still needed because
    // wait_for also returns on timeout. Once stopping, lines still pending are never handed out.
    arrived_.wait_for(lock, timeout, [&] { return stopping_ || !stream.pending.empty(); });
    if (stopping_ || stream.pending.empty())
        return std::nullopt;
    std::string line = std::move(stream.pending.front());
    stream.pending.pop_front();
    return line;
}

void MessageBroker::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    arrived_.notify_all();
}

bool MessageBroker::stopping() const {
    const std::lock_guard lock(mutex_);
    return stopping_;
}

std::map<std::string, size_t> MessageBroker::openStreams() const {
    const std::lock_guard lock(mutex_);
    std::map<std::string, size_t> counts;
    for (const auto& stream : streams_)
        ++counts[stream->topic];
    return counts;
}

namespace {

// The topic of a broker request; answers 400 and gives nothing without one.
std::optional<std::string> topicOf(const httplib::Request& req, httplib::Response& res) {
    const std::string topic = req.get_param_value("topic");
    if (topic.empty()) {
        sendJson(res, {{"error", "the query parameter topic is required"}}, 400);
        return std::nullopt;
    }
    return topic;
}

void openStream(MessageBroker& broker, const std::string& topic, httplib::Response& res) {
    auto stream = broker.open(topic);
    // application/x-ndjson is not compressed by the server, so each line
    // leaves at once as a chunk of its own.
    res.set_chunked_content_provider(
        "application/x-ndjson",
        [&broker, stream](size_t, httplib::DataSink& sink) {
            // Waits for the next message of the stream's topic, a quarter of
            // a second at a time so that a stopping server ends the stream.
            if (const auto line = broker.next(*stream, std::chrono::milliseconds(250)))
                return sink.write(line->data(), line->size());
            // Reached after a timeout with no line. Returning true keeps the server calling this
            // provider, and done ends the chunked body once the broker stops; the result of write
            // is returned above, so a failed write ends the stream.
            if (broker.stopping())
                sink.done();
            return true;
        },
        [&broker, stream](bool) { broker.close(stream); });
}

}  // namespace

void addMessageBrokerRoutes(httplib::Server& server, MessageBroker& broker) {
    server.Post("/broker/subscribe", [](const httplib::Request& req, httplib::Response& res) {
        if (const auto topic = topicOf(req, res))
            sendJson(res, {{"topic", *topic}});
    });
    server.Get("/broker/stream", [&broker](const httplib::Request& req, httplib::Response& res) {
        if (const auto topic = topicOf(req, res))
            openStream(broker, *topic, res);
    });
    server.Post("/broker/send", [&broker](const httplib::Request& req, httplib::Response& res) {
        const auto topic = topicOf(req, res);
        if (!topic)
            return;
        // Parsing without exceptions yields a discarded value on bad JSON, which is not an object,
        // so malformed bodies, arrays and plain values all get the 400.
        const auto message = nlohmann::json::parse(req.body, nullptr, false);
        if (!message.is_object()) {
            sendJson(res, {{"error", "the body must be a JSON object"}}, 400);
            return;
        }
        // dump writes the object on one line and the added newline makes it one ndjson record;
        // delivered is 2 when two clients hold streams of the topic and 0 when none do.
        const size_t delivered = broker.send(*topic, message.dump() + "\n");
        sendJson(res, {{"topic", *topic}, {"delivered", delivered}});
    });
    server.Get(R"(/broker/?)", [&broker](const httplib::Request&, httplib::Response& res) {
        // Started as an explicit object so that no open streams gives {"streams":{}} rather than
        // null; topics come out sorted, as the std::map yields them.
        nlohmann::ordered_json streams = nlohmann::ordered_json::object();
        for (const auto& [topic, count] : broker.openStreams())
            streams[topic] = count;
        sendJson(res, {{"streams", streams}});
    });
}

}  // namespace devserver
