#pragma once
// A slow link for tests: a TCP relay on a free port of 127.0.0.1 to a port of
// 127.0.0.1 (a broker's). What the far side sends reaches the client in small
// pieces with a pause between them, as over a slow network; what the client
// sends goes through at once. Each end that closes is passed on.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class SlowRelay {
public:
    // Relays to `port`, passing on at most `pieceBytes` of the far side's bytes every `pauseMs`.
    SlowRelay(int port, int pieceBytes, int pauseMs);
    ~SlowRelay();
    SlowRelay(const SlowRelay&) = delete;
    SlowRelay& operator=(const SlowRelay&) = delete;

    // "mqtt://127.0.0.1:<port>": a deployment's messagingBroker through the relay.
    std::string address() const;

private:
    void accept();
    void relay(int client);

    const int farPort_;
    const int pieceBytes_;
    const int pauseMs_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> ending_{false};
    std::mutex mutex_;  // over the fields below
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace testsupport
