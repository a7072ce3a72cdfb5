/*
 * Runs a loopback HTTP broker on its own thread: the constructor registers three routes on an
 * httplib server, binds a system-chosen port and starts listening in a thread. State holds
 * everything the test thread and the server's worker threads share, under one mutex. Each stream
 * request adds a Stream to `streams`; its chunked provider drains that Stream's queue, and its
 * done callback removes it. send() fills the queues and the destructor sets `stopped`, and both
 * wake writers through `changed`. The destructor must set stopped, notify, wait until listening
 * has started or ended, then stop and join.
 */
#include "support/test_broker.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {
// The longest a stream writer waits for a message; when nothing arrives in that time it writes a
// lone newline, so an idle stream still sends something about every 100 ms.
constexpr auto heartbeat = std::chrono::milliseconds(100);
}

struct TestBroker::State {
    // One open stream: its topic and the messages waiting to be written.
    struct Stream {
        std::string topic;
        std::deque<std::string> queue;
    };

    httplib::Server server;
    std::thread thread;
    // Set by the listening thread once listen_after_bind returns, so the destructor's wait also
    // ends when listening never reached the running state.
    std::atomic<bool> listenReturned{false};
    int port = 0;

    // Guards stopped, refuseStatus, streams, subscriptions and the queue of every Stream.
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    // Zero means requests are served normally; any other value becomes the status of every answer.
    int refuseStatus = 0;
    // Held by shared_ptr, so a provider lambda keeps its Stream alive after the done callback has
    // taken it out of the list.
    std::list<std::shared_ptr<Stream>> streams;
    std::vector<std::string> subscriptions;

    // False (and the answer written) when the broker refuses or the topic is missing.
    bool accept(const httplib::Request& in, httplib::Response& out, bool needsTopic) {
        // accept takes the mutex itself, so callers must not hold it when they call it.
        std::lock_guard lock(mutex);
        if (refuseStatus != 0) {
            out.status = refuseStatus;
            out.set_content(R"({"error":"refused"})", "application/json");
            return false;
        }
        // get_param_value gives an empty string for a missing parameter, so both an absent topic
        // and an empty one get the 400.
        if (needsTopic && in.get_param_value("topic").empty()) {
            out.status = 400;
            out.set_content(R"({"error":"the query parameter topic is required"})", "application/json");
            return false;
        }
        return true;
    }

    void check(const httplib::Request& in, httplib::Response& out) {
        if (accept(in, out, false)) out.set_content(R"({"streams":{}})", "application/json");
    }

    void subscribe(const httplib::Request& in, httplib::Response& out) {
        if (!accept(in, out, true)) return;
        std::lock_guard lock(mutex);
        // Repeated topics are kept as separate entries, in the order their requests were handled.
        subscriptions.push_back(in.get_param_value("topic"));
        out.set_content(R"({"topic":")" + in.get_param_value("topic") + R"("})", "application/json");
    }

    void openStream(const httplib::Request& in, httplib::Response& out) {
        if (!accept(in, out, true)) return;
        auto stream = std::make_shared<Stream>();
        stream->topic = in.get_param_value("topic");
        {
            std::lock_guard lock(mutex);
            // A message is only delivered to streams already in this list, so anything sent before
            // this point is not seen by the new stream.
            streams.push_back(stream);
        }
        out.set_chunked_content_provider(
            "application/x-ndjson",
            [this, stream](std::size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex);
                // Returns early when the destructor sets stopped or send() queues a message;
                // otherwise it times out after one heartbeat with the queue still empty.
                changed.wait_for(lock, heartbeat, [&] { return stopped || !stream->queue.empty(); });
                // Returning false ends the response, so worker threads finish and stop() is not
                // kept waiting on an endless stream.
                if (stopped) return false;
                std::string chunk = "\n";  // a blank line when there is nothing to say
                if (!stream->queue.empty()) {
                    chunk.clear();
                    // Every queued message goes into one chunk with a newline after each: sends of
                    // "a" and then "b" become "a\nb\n".
                    for (; !stream->queue.empty(); stream->queue.pop_front()) chunk += stream->queue.front() + "\n";
                }
                // Unlocked before writing, so a slow client never blocks send() or the other
                // streams.
                lock.unlock();
                // A failed write, such as after the client has left, makes the provider return
                // false, which ends the response and runs the done callback.
                return sink.write(chunk.data(), chunk.size());
            },
            [this, stream](bool) {
                std::lock_guard lock(mutex);
                // Removal compares pointers, so only this stream leaves the list and openStreams()
                // drops by one.
                streams.remove(stream);
            });
    }
};

TestBroker::TestBroker() : state_(std::make_shared<State>()) {
    // The handlers capture a raw pointer; State outlives them because the destructor stops and
    // joins the server before state_ is released.
    State* state = state_.get();
    state_->server.Get("/broker", [state](const httplib::Request& in, httplib::Response& out) {
        state->check(in, out);
    });
    state_->server.Post("/broker/subscribe", [state](const httplib::Request& in, httplib::Response& out) {
        state->subscribe(in, out);
    });
    state_->server.Get("/broker/stream", [state](const httplib::Request& in, httplib::Response& out) {
        state->openStream(in, out);
    });
    // One request per connection, so stop() is never held up by an idle keep-alive connection.
    state_->server.set_keep_alive_max_count(1);
    // A port of zero or less means binding failed, and the constructor throws.
    state_->port = state_->server.bind_to_any_port("127.0.0.1");
    if (state_->port <= 0) throw std::runtime_error("TestBroker: cannot bind to 127.0.0.1");
    state_->thread = std::thread([state] {
        state->server.listen_after_bind();
        state->listenReturned = true;
    });
}

TestBroker::~TestBroker() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
    }
    // Wakes every stream writer at once, so it returns false instead of waiting out the rest of
    // its heartbeat.
    state_->changed.notify_all();
    while (!state_->server.is_running() && !state_->listenReturned) std::this_thread::yield();
    state_->server.stop();
    if (state_->thread.joinable()) state_->thread.join();
}

// No trailing slash; the routes append "/subscribe" and "/stream" to this base.
std::string TestBroker::url() const { return "http://127.0.0.1:" + std::to_string(state_->port) + "/broker"; }

void TestBroker::send(const std::string& topic, const std::string& json) {
    {
        std::lock_guard lock(state_->mutex);
        // Each open stream of the topic gets its own copy, and streams of other topics are
        // skipped.
        for (auto& stream : state_->streams)
            if (stream->topic == topic) stream->queue.push_back(json);
    }
    // Notifies after the lock is released, so woken writers can take the mutex at once.
    state_->changed.notify_all();
}

int TestBroker::openStreams() const {
    std::lock_guard lock(state_->mutex);
    // Counts streams registered and not yet removed by their done callback.
    return static_cast<int>(state_->streams.size());
}

int TestBroker::openStreams(const std::string& topic) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->streams.begin(), state_->streams.end(),
                                          [&](const auto& s) { return s->topic == topic; }));
}

std::vector<std::string> TestBroker::subscriptions() const {
    std::lock_guard lock(state_->mutex);
    return state_->subscriptions;
}

void TestBroker::refuse(int status) {
    std::lock_guard lock(state_->mutex);
    // Only affects requests that reach accept after this call; streams already open keep running.
    state_->refuseStatus = status;
}

}  // namespace testsupport
