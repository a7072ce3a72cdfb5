#include "messaging_session_qt.h"

#include <fcntl.h>
#include <mqtt_protocol.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <system_error>
#include <thread>

#include "http.h"
#include "loop.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Announced to the broker as the largest packet this client takes; a larger message is refused.
constexpr int maxPacketBytes = 256 * 1024;
// Without traffic for this long the client pings the broker; no answer by the next ping ends the connection.
constexpr int keepAliveSeconds = 30;
// How often the network loop wakes to look for a stop request.
constexpr int loopWakeMs = 200;
// How long a goodbye may take: the owed acknowledgements and the DISCONNECT
// written, and the broker's end of the connection read.
constexpr int goodbyeMs = 1000;
// How long a session waits for the one before it under the same id, and the
// runtime's end for the sessions still talking to the broker: one wake of the loop, then a goodbye.
constexpr int quietWaitMs = loopWakeMs + goodbyeMs;
// How long the broker keeps the session (subscriptions, waiting messages) after a connection ends.
constexpr int sessionExpirySeconds = 7 * 24 * 3600;
// Messages are taken at least once: the broker keeps each until the client acknowledges it.
constexpr int subscriptionQos = 1;
// The broker sends a topic's retained message at no subscription: a message
// reaches the client as it is published, or waiting in its kept session, once.
constexpr int subscriptionOptions = MQTT_SUB_OPT_SEND_RETAIN_NEVER;

void initializeLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// What the sessions' threads share with the runtime's end. Never freed: a
// thread may outlive every static.
struct SessionThreads {
    std::mutex mutex;     // held while a thread posts, and over the fields below
    bool ended = false;   // the runtime has ended: nothing is posted any more
    int running = 0;
    int blocked = 0;      // of those, in a name lookup or TCP connect, which may take minutes
    std::condition_variable changed;
};

SessionThreads& sessionThreads() {
    static auto* threads = new SessionThreads;
    return *threads;
}

// Posts to the main thread, while the runtime has not ended.
void toMainThread(std::function<void()> fn) {
    auto& threads = sessionThreads();
    std::lock_guard lock(threads.mutex);
    if (threads.ended) return;
    try {
        post(std::move(fn));
    } catch (const std::exception&) {
    }
}

// Counts `field` of the session threads up by `by`.
void countThread(int SessionThreads::*field, int by) {
    auto& threads = sessionThreads();
    {
        std::lock_guard lock(threads.mutex);
        threads.*field += by;
    }
    threads.changed.notify_all();
}

// The quiet of the last session started under each kept id; on the main thread.
std::map<std::string, std::weak_ptr<SessionQuiet>>& lastQuietUnderId() {
    static auto* last = new std::map<std::string, std::weak_ptr<SessionQuiet>>;
    return *last;
}

int msUntil(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::max<std::int64_t>(left, 0));
}

// Waits until `socket` can take `events`, `ms` at most.
void waitForSocket(int socket, short events, int ms) {
    pollfd entry{socket, events, 0};
    poll(&entry, 1, ms);
}

// Closes a connection whose last bytes have been written: the broker is told
// that nothing more comes, and what it still sends is read and dropped until
// it closes its end (or the deadline), so that the close does not reset the
// connection under bytes the broker has not read yet.
void closeAfterPeer(int socket, SteadyClock::time_point deadline) {
    shutdown(socket, SHUT_WR);
    char dropped[4096];
    while (msUntil(deadline) > 0) {
        waitForSocket(socket, POLLIN, msUntil(deadline));
        const ssize_t got = recv(socket, dropped, sizeof dropped, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
    }
    close(socket);
}

}  // namespace

void SessionQuiet::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

bool SessionQuiet::waitFor(int ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
}

Session::~Session() {
    if (client_) mosquitto_destroy(client_);
    if (properties_) mosquitto_property_free_all(&properties_);
}

std::string Session::start(const std::string& user, const std::string& password, const std::string& clientId) {
    initializeLibrary();
    answerTimeoutMs_ = HttpJob::timeoutMs();
    const bool kept = !clientId.empty();
    client_ = mosquitto_new(kept ? clientId.c_str() : nullptr, !kept, this);
    if (!client_) return "cannot create the client";
    mosquitto_threaded_set(client_, true);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (address_.tls && mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1) != MOSQ_ERR_SUCCESS)
        return "TLS is not available";
    if (!user.empty() &&
        mosquitto_username_pw_set(client_, user.c_str(), password.empty() ? nullptr : password.c_str()) !=
            MOSQ_ERR_SUCCESS)
        return "the user name cannot be used";
    if (mosquitto_property_add_int32(&properties_, MQTT_PROP_MAXIMUM_PACKET_SIZE, maxPacketBytes) != MOSQ_ERR_SUCCESS)
        return "cannot announce the packet limit";
    if (kept && mosquitto_property_add_int32(&properties_, MQTT_PROP_SESSION_EXPIRY_INTERVAL, sessionExpirySeconds) !=
                    MOSQ_ERR_SUCCESS)
        return "cannot ask for a kept session";
    mosquitto_connect_v5_callback_set(client_, onConnect);
    mosquitto_message_v5_callback_set(client_, onMessage);
    mosquitto_subscribe_v5_callback_set(client_, onSubscribe);
    if (kept) {
        // A second connection under the id would take the broker's session
        // over from the first while that one still owes acknowledgements.
        auto& last = lastQuietUnderId()[clientId];
        before_ = last.lock();
        last = quiet_;
    }
    countThread(&SessionThreads::running, 1);
    try {
        std::thread([self = shared_from_this()]() mutable {
            self->run();
            self->quiet_->set();
            self.reset();  // closes the client here when this thread holds the last reference
            countThread(&SessionThreads::running, -1);
        }).detach();
    } catch (const std::system_error&) {
        countThread(&SessionThreads::running, -1);
        return "cannot start the client's thread";
    }
    return {};
}

void Session::stop() {
    stopping_ = true;
    std::lock_guard lock(mutex_);
    // A loop that has not started never will: the broker hears nothing more from this session.
    if (!looping_) quiet_->set();
}

void Session::subscribe(const std::string& topic) {
    std::lock_guard lock(mutex_);
    if (!looping_ || stopping_) return;
    const int rc = mosquitto_subscribe_v5(client_, nullptr, topic.c_str(), subscriptionQos, subscriptionOptions, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        report([events = events_, topic, rc] {
            events.note("Messaging: subscription to " + topic + " failed (" + mosquitto_strerror(rc) + ")");
        });
}

// The session's thread: waits for the session before it to be quiet,
// connects (name lookup and TCP connection block here, not on the main
// thread), then runs the network loop until the connection ends or the
// session is stopped.
void Session::run() {
    if (before_) {
        const auto until = SteadyClock::now() + std::chrono::milliseconds(quietWaitMs);
        while (!stopping_ && !before_->waitFor(std::min(loopWakeMs, msUntil(until))) && msUntil(until) > 0) {
        }
        before_.reset();
    }
    if (stopping_) return;
    const auto answerDeadline = SteadyClock::now() + std::chrono::milliseconds(answerTimeoutMs_);
    countThread(&SessionThreads::blocked, 1);
    // In threaded mode the CONNECT is only queued here: a session stopped meanwhile never sends it.
    int rc = mosquitto_connect_bind_v5(client_, address_.host.c_str(), address_.port, keepAliveSeconds, nullptr,
                                       properties_);
    countThread(&SessionThreads::blocked, -1);
    if (rc != MOSQ_ERR_SUCCESS) {
        end(mosquitto_strerror(rc));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        looping_ = !stopping_;
    }
    if (!looping_) return;
    while (!stopping_ && phase_ != Phase::over) {
        rc = mosquitto_loop(client_, loopWakeMs, 1);
        if (rc != MOSQ_ERR_SUCCESS) {
            end(mosquitto_strerror(rc));
        } else if (phase_ == Phase::connecting && SteadyClock::now() > answerDeadline) {
            end("no answer from the broker");
        }
    }
    // Before the broker's answer no message has been taken, so none is owed an acknowledgement.
    if (phase_ == Phase::connected) sayGoodbye();
    std::lock_guard lock(mutex_);
    looping_ = false;
}

// Ends the open connection of a stopped session, reading nothing more: the
// acknowledgements queued for the messages already taken go out, then the
// DISCONNECT. Stopping from the main thread instead would turn the client
// away from the next message it reads and close the connection with
// those acknowledgements unsent, so the broker would send the messages again.
void Session::sayGoodbye() {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(goodbyeMs);
    // The library closes its socket once the DISCONNECT is written; this copy keeps the connection until the broker ends it.
    const int lingering = fcntl(mosquitto_socket(client_), F_DUPFD_CLOEXEC, 0);
    if (mosquitto_disconnect_v5(client_, MQTT_RC_NORMAL_DISCONNECTION, nullptr) == MOSQ_ERR_SUCCESS) {
        while (mosquitto_socket(client_) >= 0 && msUntil(deadline) > 0 &&
               mosquitto_loop_write(client_, 1) == MOSQ_ERR_SUCCESS) {
            if (mosquitto_socket(client_) >= 0) waitForSocket(mosquitto_socket(client_), POLLOUT, msUntil(deadline));
        }
    }
    if (lingering >= 0) closeAfterPeer(lingering, deadline);
}

// The attempt or the connection is over: reports it once, unless stopped.
void Session::end(const std::string& reason) {
    const Phase was = phase_.exchange(Phase::over);
    if (was == Phase::over || stopping_) return;
    if (was == Phase::connecting)
        report([events = events_, reason] { events.failed(reason); });
    else
        report([events = events_, reason] { events.lost(reason); });
}

void Session::report(std::function<void()> fn) {
    toMainThread([self = shared_from_this(), fn = std::move(fn)] {
        if (!self->stopping_) fn();
    });
}

void Session::onConnect(mosquitto*, void* context, int rc, int, const mosquitto_property*) {
    auto* session = static_cast<Session*>(context);
    if (rc != 0) {
        session->end(std::string("the broker refused the connection: ") + mosquitto_reason_string(rc));
        return;
    }
    Phase expected = Phase::connecting;
    if (session->phase_.compare_exchange_strong(expected, Phase::connected))
        session->report([events = session->events_] { events.connected(); });
}

void Session::onMessage(mosquitto*, void* context, const mosquitto_message* message, const mosquitto_property*) {
    auto* session = static_cast<Session*>(context);
    if (message->payloadlen > maxPacketBytes || message->payloadlen < 0) {
        session->report([events = session->events_, size = message->payloadlen] {
            events.note("Messaging: a message of " + std::to_string(size) + " bytes was refused (over " +
                        std::to_string(maxPacketBytes) + ")");
        });
        return;
    }
    std::string payload(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
    // The library has queued its acknowledgement, which goes out with the
    // loop's next write or the goodbye, so it is never sent again: delivered
    // even when the session was stopped meanwhile.
    toMainThread([events = session->events_, payload = std::move(payload)] { events.message(payload); });
}

void Session::onSubscribe(mosquitto*, void* context, int, int count, const int* granted, const mosquitto_property*) {
    auto* session = static_cast<Session*>(context);
    if (std::any_of(granted, granted + count, [](int qos) { return qos >= 0x80; }))
        session->report([events = session->events_] { events.note("Messaging: the broker refused a subscription"); });
}

void endSessions() {
    auto& threads = sessionThreads();
    std::unique_lock lock(threads.mutex);
    threads.ended = true;
    threads.changed.wait_for(lock, std::chrono::milliseconds(quietWaitMs),
                             [&] { return threads.running == threads.blocked; });
}

}  // namespace platform
