#pragma once
// Private to the messaging client (messaging_qt.cpp): one attempt to connect
// to the broker and the connection it opens, whose network loop runs on a
// thread of its own and reports to the main thread by posting.

#include <mosquitto.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "broker_address.h"

namespace platform {

// What a session reports; each runs on the main thread.
struct SessionEvents {
    std::function<void()> connected;
    std::function<void(const std::string& reason)> failed;  // the attempt did not connect
    std::function<void(const std::string& reason)> lost;    // an open connection ended
    std::function<void(const std::string& payload)> message;
    std::function<void(const std::string& text)> note;      // for the log
};

// Set once a session will send the broker nothing more; another session under
// the same id waits for it before it connects.
class SessionQuiet {
public:
    void set();
    // Waits until it is set, `ms` at most; whether it is.
    bool waitFor(int ms);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

// One connect attempt and, when it succeeds, the connection it opens.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(const BrokerAddress& address, SessionEvents events) : address_(address), events_(std::move(events)) {}
    ~Session();

    // Sets the client up and starts its thread; the reason when that cannot be done.
    // Under `clientId` the session is one the broker keeps; without one, a fresh
    // id on a clean session that ends with the connection. The broker hears
    // from this session only once the one before it under the same id is quiet.
    std::string start(const std::string& user, const std::string& password, const std::string& clientId);

    // Ends the session without any further report. Its thread reads nothing
    // more; an open connection ends with the acknowledgements owed for the
    // messages already taken, then a goodbye.
    void stop();

    // Asks the broker for the topic's messages; the open connection is the loop's.
    void subscribe(const std::string& topic);

private:
    enum class Phase { connecting, connected, over };

    void run();
    void sayGoodbye();
    void end(const std::string& reason);
    void report(std::function<void()> fn);

    static void onConnect(mosquitto*, void* context, int rc, int, const mosquitto_property*);
    static void onMessage(mosquitto*, void* context, const mosquitto_message* message, const mosquitto_property*);
    static void onSubscribe(mosquitto*, void* context, int, int count, const int* granted, const mosquitto_property*);

    const BrokerAddress address_;
    const SessionEvents events_;
    mosquitto* client_ = nullptr;
    mosquitto_property* properties_ = nullptr;
    int answerTimeoutMs_ = 0;
    std::shared_ptr<SessionQuiet> quiet_ = std::make_shared<SessionQuiet>();
    std::shared_ptr<SessionQuiet> before_;  // the session before this one under the same id
    std::atomic<bool> stopping_{false};
    std::atomic<Phase> phase_{Phase::connecting};
    std::mutex mutex_;                  // guards the main thread's calls on the client against the loop's end
    std::atomic<bool> looping_{false};  // the network loop runs: the main thread may subscribe
};

// As the runtime ends: nothing is posted to the main thread any more, and the
// sessions' threads that may still talk to the broker (saying goodbye) are
// given a moment to end. A thread blocked in a name lookup or a TCP connect
// is not waited for: once that returns it sees its session stopped and ends,
// touching nothing but its own client.
void endSessions();

}  // namespace platform
