/*
 * Runs a loopback HTTP server on its own thread, where every GET and POST goes through
 * State::handle. handle records the request, picks an answer (the exact path's handler, else the
 * longest matching prefix, else a file of the fixture folder), and then waits for a release when
 * the path was marked with holdNext. After any delay it writes the reply whole, as an endless
 * chunked stream or cut off mid-way. One mutex guards the handlers, the request log, the hold and
 * release counters, the streamed byte totals and `stopped`. release() and the destructor notify
 * `wake`, which ends holds and delays.
 */
#include "support/test_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values; only
// ASCII letters change.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The extension is lowercased first, so "photo.PNG" gets "image/png"; a file with no extension or
// an unknown one gets "application/octet-stream".
std::string contentTypeOf(const fs::path& file) {
    static const std::map<std::string, std::string> types = {
        {".json", "application/json; charset=utf-8"}, {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},         {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},                        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},                      {".gif", "image/gif"},
        {".pdf", "application/pdf"},
    };
    auto it = types.find(lower(file.extension().string()));
    return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace

// Both names are lowercased on every comparison; the first match in the multimap's order is
// returned.
std::string TestServer::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name)) return value;
    return {};
}

struct TestServer::State {
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> listenReturned{false};
    int port = 0;
    // When empty, serveFile answers 404 for every path without a handler.
    std::string fixtureDir;

    mutable std::mutex mutex;
    std::condition_variable wake;  // the server stops or a held answer is released
    bool stopped = false;
    std::map<std::string, Handler> handlers;
    std::map<std::string, Handler> prefixHandlers;
    std::vector<Request> requests;
    // Body bytes written so far by endless answers, keyed by decoded path.
    std::map<std::string, std::int64_t> streamed;
    std::set<std::string> holdNext;            // paths whose next answer is held
    std::map<std::string, int> held;           // answers held now, by path
    std::map<std::string, unsigned> releases;  // release() calls so far, by path

    // Called on the server's worker threads, so several requests may run through here at once.
    void handle(const httplib::Request& in, httplib::Response& out) {
        Request request;
        request.method = in.method;
        request.target = in.target;
        request.path = in.path;
        request.headers.insert(in.headers.begin(), in.headers.end());
        request.body = in.body;

        Handler handler;
        std::optional<unsigned> heldSince;  // the releases made before the hold, when held
        {
            std::lock_guard lock(mutex);
            // Logged before the handler runs, so requests() already shows a request whose answer
            // is still held.
            requests.push_back(request);
            auto it = handlers.find(in.path);
            // An exact path beats any prefix, and a null handler leads to serveFile below.
            handler = it != handlers.end() ? it->second : prefixHandlerFor(in.path);
            // Held from here: a release from now on, even before the answer is ready, lets it go.
            if (holdNext.erase(in.path) > 0) {
                // Counts the releases made before this request arrived, so only a later release
                // lets it go: if the count is 2 here, the next release makes it 3 and ends the
                // wait.
                heldSince = releases[in.path];
                // holding() reports true for this path from here until waitForRelease lowers the
                // count.
                ++held[in.path];
            }
        }
        // The handler runs without the mutex, so it may call back into the TestServer without
        // deadlocking.
        Reply reply = handler ? handler(request) : serveFile(in.path);
        // The hold comes after the reply is built and before any delay, so a delay is counted from
        // the release.
        if (heldSince) waitForRelease(in.path, *heldSince);
        if (reply.delayMs > 0) {
            // Interrupted when the server stops, so a long delay does not hold up the test.
            std::unique_lock lock(mutex);
            // The predicate ends the wait early once the destructor sets stopped.
            wake.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped; });
        }
        out.status = reply.status;
        // Extra headers are set before the body; the content type itself comes from set_content or
        // the provider.
        for (const auto& [name, value] : reply.headers) out.set_header(name, value);
        switch (reply.delivery) {
            case Reply::Delivery::Whole: out.set_content(reply.body, reply.contentType); break;
            case Reply::Delivery::Endless: streamWithoutEnd(in.path, reply, out); break;
            case Reply::Delivery::CutOff: {
                const std::string body = reply.body;
                // The promised length is twice the body: a 10-byte body promises 20, sends bytes 0
                // to 9, then the provider returns false at offset 10 and the connection drops.
                out.set_content_provider(body.size() * 2, reply.contentType,
                                         [body](size_t offset, size_t, httplib::DataSink& sink) {
                                             // Past the body: false drops the connection mid-way.
                                             if (offset >= body.size()) return false;
                                             // Writes everything from the offset on; httplib calls
                                             // again with the new offset if not all of it was
                                             // taken.
                                             return sink.write(body.data() + offset, body.size() - offset);
                                         });
                break;
            }
        }
    }

    // The handler of the longest registered prefix of path, if any (the mutex is held).
    Handler prefixHandlerFor(const std::string& path) const {
        // Each prefix that starts the path is a candidate and the longer one wins: with "/a" and
        // "/a/b" registered, "/a/b/c" gets the handler of "/a/b". An empty prefix matches every
        // path.
        Handler found;
        std::size_t longest = 0;
        for (const auto& [prefix, handler] : prefixHandlers)
            if (path.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
                longest = prefix.size();
                found = handler;
            }
        return found;
    }

    // Waits until the test releases this path's held answers (a release after
    // `released` earlier ones) or the server stops.
    void waitForRelease(const std::string& path, unsigned released) {
        std::unique_lock lock(mutex);
        // Ends when the destructor stops the server or the path's release count has moved past the
        // one recorded at arrival.
        wake.wait(lock, [&] { return stopped || releases[path] != released; });
        // The held count drops whether the wait ended by a release or by the stop.
        --held[path];
    }

    void streamWithoutEnd(const std::string& path, const Reply& reply, httplib::Response& out) {
        // 1 GiB, the cap after which an endless answer ends normally.
        constexpr std::int64_t bound = std::int64_t{1} << 30;
        // An empty body streams 1 MiB chunks of 'x'; otherwise each chunk is the body itself.
        const std::string chunk = reply.body.empty() ? std::string(1 << 20, 'x') : reply.body;
        out.set_chunked_content_provider(reply.contentType, [this, path, chunk](size_t offset, httplib::DataSink& sink) {
            {
                std::lock_guard lock(mutex);
                // Checked before each chunk: the offset is the bytes already sent, and done()
                // closes the chunked response cleanly instead of dropping it.
                if (stopped || static_cast<std::int64_t>(offset) >= bound) {
                    sink.done();
                    return true;
                }
            }
            if (!sink.write(chunk.data(), chunk.size())) return false;  // the client left
            std::lock_guard lock(mutex);
            // Counted only after a successful write, so streamedBytes never includes a chunk the
            // client did not take.
            streamed[path] += static_cast<std::int64_t>(chunk.size());
            return true;
        });
    }

    Reply serveFile(const std::string& path) const {
        // Fields in declaration order: status, body, content type, delay.
        Reply notFound{404, "not found", "text/plain; charset=utf-8", 0};
        if (fixtureDir.empty()) return notFound;
        // relative_path drops the leading "/", so "/img/a.png" becomes "img/a.png" inside the
        // fixture folder.
        fs::path relative = fs::path(path).relative_path();
        // Any ".." component in the decoded path gets 403 before the file system is touched.
        for (const auto& part : relative)
            if (part == "..") return Reply{403, "forbidden", "text/plain; charset=utf-8", 0};
        fs::path file = fs::path(fixtureDir) / relative;
        // Missing paths and directories both get 404.
        if (!fs::is_regular_file(file)) return notFound;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        // Reads the whole file in binary mode into the body.
        content << in.rdbuf();
        return Reply{200, content.str(), contentTypeOf(file), 0};
    }
};

TestServer::TestServer(std::string fixtureDir) : state_(std::make_shared<State>()) {
    state_->fixtureDir = std::move(fixtureDir);
    State* state = state_.get();
    auto handle = [state](const httplib::Request& in, httplib::Response& out) { state->handle(in, out); };
    // The ".*" pattern sends every GET and POST path to the one handler; other methods are not
    // routed here.
    state_->server.Get(".*", handle);
    state_->server.Post(".*", handle);
    // One request per connection: stopping never waits for an idle keep-alive connection.
    state_->server.set_keep_alive_max_count(1);
    state_->port = state_->server.bind_to_any_port("127.0.0.1");
    if (state_->port <= 0) throw std::runtime_error("TestServer: cannot bind to 127.0.0.1");
    // The socket already listens: requests made before the thread runs wait in its backlog.
    state_->thread = std::thread([state] {
        state->server.listen_after_bind();
        state->listenReturned = true;
    });
}

// stopped is set before stop() so held and delayed answers and endless streams end, letting the
// worker threads finish.
TestServer::~TestServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
    }
    state_->wake.notify_all();
    // stop() only reaches a server that has started listening.
    while (!state_->server.is_running() && !state_->listenReturned) std::this_thread::yield();
    state_->server.stop();
    if (state_->thread.joinable()) state_->thread.join();
}

int TestServer::port() const { return state_->port; }

std::string TestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

void TestServer::on(const std::string& path, Reply reply) {
    // The reply is copied into the lambda, so every request for the path gets the same answer.
    on(path, [reply](const Request&) { return reply; });
}

void TestServer::on(const std::string& path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    // A later registration for the same path replaces the earlier one.
    state_->handlers[path] = std::move(handler);
}

void TestServer::onPrefix(const std::string& prefix, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->prefixHandlers[prefix] = std::move(handler);
}

void TestServer::holdNext(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    // Kept in a set: calling it twice before the request arrives still holds only one answer.
    state_->holdNext.insert(path);
}

bool TestServer::holding(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    const auto it = state_->held.find(path);
    // False for a path never held as well as one whose held answers have all gone out.
    return it != state_->held.end() && it->second > 0;
}

void TestServer::release(const std::string& path) {
    {
        std::lock_guard lock(state_->mutex);
        // Counted even when nothing is held; a request held later records the count at its
        // arrival, so this release does not free it.
        ++state_->releases[path];
    }
    state_->wake.notify_all();
}

std::vector<TestServer::Request> TestServer::requests() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy taken under the lock, so the caller's vector does not change as new requests
    // arrive.
    return state_->requests;
}

std::vector<TestServer::Request> TestServer::requestsFor(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    std::vector<Request> out;
    for (const auto& r : state_->requests)
        if (r.path == path) out.push_back(r);
    return out;
}

std::int64_t TestServer::streamedBytes(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    const auto it = state_->streamed.find(path);
    // Zero for a path that never streamed.
    return it == state_->streamed.end() ? 0 : it->second;
}

void TestServer::clearRequests() {
    std::lock_guard lock(state_->mutex);
    // Only the log is cleared; handlers, holds and streamed totals stay.
    state_->requests.clear();
}

}  // namespace testsupport
