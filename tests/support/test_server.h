#pragma once
// A local HTTP server for tests: listens on 127.0.0.1 on a port the system
// picks, in a thread of its own; serves the files of a fixture folder and
// per-path replies (status, delay, body, content type, headers), holds
// chosen answers until the test releases them, and records every request it
// receives.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TestServer {
public:
    // A request as the server received it.
    struct Request {
        std::string method;
        std::string target;  // path with the query, as sent (still percent-encoded)
        std::string path;    // decoded path, without the query
        std::multimap<std::string, std::string> headers;
        std::string body;
        // The value of a header (name in any case), empty when absent.
        std::string header(const std::string& name) const;
    };

    // What the server answers for a path.
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
        int delayMs = 0;  // wait this long before answering
        // How the body goes out: whole; as chunks of `body` repeated without
        // end until the client leaves (or a bound of 1 GiB); or cut off after
        // `body` while the headers promised twice its length.
        enum class Delivery { Whole, Endless, CutOff };
        Delivery delivery = Delivery::Whole;
        std::vector<std::pair<std::string, std::string>> headers = {};  // sent besides the content type
    };
    using Handler = std::function<Reply(const Request&)>;

    // fixtureDir may be empty: then only the registered paths answer.
    explicit TestServer(std::string fixtureDir = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" followed by path (which starts with "/").
    std::string url(const std::string& path = "/") const;

    // Answers GET and POST requests for this decoded path (no query) with the reply.
    void on(const std::string& path, Reply reply);
    void on(const std::string& path, Handler handler);
    // Answers every path that starts with `prefix` and has no reply of its own
    // (the longest such prefix wins), e.g. a family of generated files.
    void onPrefix(const std::string& prefix, Handler handler);

    // Holds the answer to the next request for this path until release(path)
    // (or until the server stops), so a test can look at the screen while a
    // load is under way however slowly the machine runs.
    void holdNext(const std::string& path);
    // True while an answer for this path is held: from the moment its request
    // arrives until it is released.
    bool holding(const std::string& path) const;
    // Lets every answer held for this path go out, also one whose reply is still being made.
    void release(const std::string& path);

    // Every request received so far, in order.
    std::vector<Request> requests() const;
    // The requests for one decoded path.
    std::vector<Request> requestsFor(const std::string& path) const;
    void clearRequests();
    // Body bytes written to clients for this path's endless answers so far.
    std::int64_t streamedBytes(const std::string& path) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
