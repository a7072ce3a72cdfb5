// Analytics and the messaging client: MQTT 5 through libmosquitto. Each
// connect attempt is a session whose network loop runs on a thread of its
// own; the session reports to the main thread by posting, and the main thread
// acts only on reports of the session that is still current, so a late report
// of an ended connection does nothing. While the client is wanted (between
// connect and disconnect) a failed attempt or a lost connection is followed,
// after a pause that grows (reconnect_pauses.h), by an attempt of its own,
// timed on the main loop. The client connects under the id it keeps
// (messaging_identity.h) to a session the broker keeps for a week, and takes
// its topics at QoS 1: what is published at QoS 1 while it is away (in the
// background, between attempts, not running) waits for it at the broker and
// arrives at the next connection.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>

#include "application.h"
#include "broker_address.h"
#include "deployment.h"
#include "files.h"
#include "http.h"
#include "json.h"
#include "log.h"
#include "loop.h"
#include "messaging.h"
#include "messaging_identity.h"
#include "messaging_qt.h"
#include "pauses.h"
#include "reconnect_pauses.h"

namespace platform {

namespace {

bool analyticsConfigured = false;

// The second attempt, which finds the connection open, comes this long after a successful one.
constexpr int secondAttemptMs = 500;
// Announced to the broker as the largest packet this client takes; a larger message is refused.
constexpr int maxPacketBytes = 256 * 1024;
// Without traffic for this long the client pings the broker; no answer by the next ping ends the connection.
constexpr int keepAliveSeconds = 30;
// How often the network loop wakes to look for a stop request.
constexpr int loopWakeMs = 200;
// At the runtime's end, how long the sessions' threads are given to say goodbye and end.
constexpr int endWaitMs = 1000;
// How long the broker keeps the session (subscriptions, waiting messages) after a connection ends.
constexpr int sessionExpirySeconds = 7 * 24 * 3600;
// Messages are taken at least once: the broker keeps each until the client acknowledges it.
constexpr int subscriptionQos = 1;

// The steady time the pauses between attempts are read against; tests move it on.
PauseClock pauseClock;

// "1.2 s", whatever the locale's decimal sign.
std::string seconds(std::int64_t ms) {
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

// The clients that exist, for a test that moves the clock on and for the
// runtime's end; all on the main thread.
// Never freed: a client held by a static module ends after every static of this file.
std::vector<Messaging::Impl*>& clients() {
    static auto* all = new std::vector<Messaging::Impl*>;
    return *all;
}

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
    std::condition_variable noneLeft;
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

void threadStarts() {
    auto& threads = sessionThreads();
    std::lock_guard lock(threads.mutex);
    ++threads.running;
}

void threadEnded() {
    auto& threads = sessionThreads();
    {
        std::lock_guard lock(threads.mutex);
        --threads.running;
    }
    threads.noneLeft.notify_all();
}

// What a session reports; each runs on the main thread.
struct SessionEvents {
    std::function<void()> connected;
    std::function<void(const std::string& reason)> failed;  // the attempt did not connect
    std::function<void(const std::string& reason)> lost;    // an open connection ended
    std::function<void(const std::string& payload)> message;
    std::function<void(const std::string& text)> note;      // for the log
};

// One connect attempt and, when it succeeds, the connection it opens.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(const BrokerAddress& address, SessionEvents events) : address_(address), events_(std::move(events)) {}
    ~Session() {
        if (client_) mosquitto_destroy(client_);
        if (properties_) mosquitto_property_free_all(&properties_);
    }

    // Sets the client up and starts its thread; the reason when that cannot be done.
    // Under `clientId` the session is one the broker keeps; without one, a fresh
    // id on a clean session that ends with the connection.
    std::string start(const std::string& user, const std::string& password, const std::string& clientId) {
        initializeLibrary();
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
        if (mosquitto_property_add_int32(&properties_, MQTT_PROP_MAXIMUM_PACKET_SIZE, maxPacketBytes) !=
            MOSQ_ERR_SUCCESS)
            return "cannot announce the packet limit";
        if (kept && mosquitto_property_add_int32(&properties_, MQTT_PROP_SESSION_EXPIRY_INTERVAL,
                                                 sessionExpirySeconds) != MOSQ_ERR_SUCCESS)
            return "cannot ask for a kept session";
        mosquitto_connect_v5_callback_set(client_, onConnect);
        mosquitto_message_v5_callback_set(client_, onMessage);
        mosquitto_subscribe_v5_callback_set(client_, onSubscribe);
        threadStarts();
        try {
            std::thread([self = shared_from_this()]() mutable {
                self->run();
                self.reset();  // closes the client here when this thread holds the last reference
                threadEnded();
            }).detach();
        } catch (const std::system_error&) {
            threadEnded();
            return "cannot start the client's thread";
        }
        return {};
    }

    // Ends the session without any further report; the thread closes the connection and ends.
    void stop() {
        stopping_ = true;
        std::lock_guard lock(mutex_);
        if (looping_) mosquitto_disconnect_v5(client_, MQTT_RC_NORMAL_DISCONNECTION, nullptr);  // wakes the loop
    }

    // Asks the broker for the topic's messages; the open connection is the loop's.
    void subscribe(const std::string& topic) {
        std::lock_guard lock(mutex_);
        if (!looping_) return;
        const int rc = mosquitto_subscribe_v5(client_, nullptr, topic.c_str(), subscriptionQos, 0, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            report([events = events_, topic, rc] {
                events.note("Messaging: subscription to " + topic + " failed (" + mosquitto_strerror(rc) + ")");
            });
    }

private:
    enum class Phase { connecting, connected, over };

    // The session's thread: connects (name lookup and TCP connection block
    // here, not on the main thread), then runs the network loop until the
    // connection ends or the session is stopped.
    void run() {
        const auto answerDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(HttpJob::timeoutMs());
        int rc = mosquitto_connect_bind_v5(client_, address_.host.c_str(), address_.port, keepAliveSeconds, nullptr,
                                           properties_);
        if (rc != MOSQ_ERR_SUCCESS) {
            end(mosquitto_strerror(rc));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            looping_ = !stopping_;
        }
        while (looping_ && !stopping_ && phase_ != Phase::over) {
            rc = mosquitto_loop(client_, loopWakeMs, 1);
            if (rc != MOSQ_ERR_SUCCESS) {
                end(mosquitto_strerror(rc));
            } else if (phase_ == Phase::connecting && std::chrono::steady_clock::now() > answerDeadline) {
                end("no answer from the broker");
            }
        }
        if (stopping_) {
            // Says goodbye to the broker: the DISCONNECT goes out on the next turns of the loop.
            mosquitto_disconnect_v5(client_, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
            for (int turn = 0; turn < 5 && mosquitto_loop(client_, loopWakeMs / 4, 1) == MOSQ_ERR_SUCCESS; ++turn) {
            }
        }
        std::lock_guard lock(mutex_);
        looping_ = false;
    }

    // The attempt or the connection is over: reports it once, unless stopped.
    void end(const std::string& reason) {
        const Phase was = phase_.exchange(Phase::over);
        if (was == Phase::over || stopping_) return;
        if (was == Phase::connecting)
            report([events = events_, reason] { events.failed(reason); });
        else
            report([events = events_, reason] { events.lost(reason); });
    }

    void report(std::function<void()> fn) {
        toMainThread([self = shared_from_this(), fn = std::move(fn)] {
            if (!self->stopping_) fn();
        });
    }

    static void onConnect(mosquitto*, void* context, int rc, int, const mosquitto_property*) {
        auto* session = static_cast<Session*>(context);
        if (rc != 0) {
            session->end(std::string("the broker refused the connection: ") + mosquitto_reason_string(rc));
            return;
        }
        Phase expected = Phase::connecting;
        if (session->phase_.compare_exchange_strong(expected, Phase::connected))
            session->report([events = session->events_] { events.connected(); });
    }

    static void onMessage(mosquitto*, void* context, const mosquitto_message* message, const mosquitto_property*) {
        auto* session = static_cast<Session*>(context);
        if (message->payloadlen > maxPacketBytes || message->payloadlen < 0) {
            session->report([events = session->events_, size = message->payloadlen] {
                events.note("Messaging: a message of " + std::to_string(size) + " bytes was refused (over " +
                            std::to_string(maxPacketBytes) + ")");
            });
            return;
        }
        std::string payload(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
        // The library acknowledges it to the broker as it arrives, so it is never
        // sent again: delivered even when the session was stopped meanwhile.
        toMainThread([events = session->events_, payload = std::move(payload)] { events.message(payload); });
    }

    static void onSubscribe(mosquitto*, void* context, int, int count, const int* granted, const mosquitto_property*) {
        auto* session = static_cast<Session*>(context);
        if (std::any_of(granted, granted + count, [](int qos) { return qos >= 0x80; }))
            session->report([events = session->events_] { events.note("Messaging: the broker refused a subscription"); });
    }

    const BrokerAddress address_;
    const SessionEvents events_;
    mosquitto* client_ = nullptr;
    mosquitto_property* properties_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<Phase> phase_{Phase::connecting};
    std::mutex mutex_;            // guards the main thread's calls on the client against the loop's end
    std::atomic<bool> looping_{false};  // the network loop runs: the main thread may subscribe
};

// A message's payload becomes the remote notification's dictionary when it is a JSON object.
void deliver(const std::string& payload) {
    Value message;
    try {
        message = parseJson(payload);
    } catch (const std::exception& e) {
        log(std::string("Messaging: unreadable message: ") + e.what());
        return;
    }
    if (!message.isMap()) {
        log("Messaging: a message that is not a JSON object was ignored");
        return;
    }
    deliverRemoteNotification(message.asMap());
}

}  // namespace

void Analytics::initialize() { analyticsConfigured = true; }
bool Analytics::configured() { return analyticsConfigured; }

struct Messaging::Impl {
    Messaging& owner;
    std::weak_ptr<Module> module;
    Module* moduleRaw = nullptr;
    bool moduleShared = false;
    std::string prefix;
    std::vector<std::string> topics;  // subscribed so far, subscribed again on each connection
    std::shared_ptr<Session> session;  // the attempt under way or the open connection
    std::optional<std::string> keptClientId;
    bool connected = false;
    int generation = 0;  // bumped when a connection ends: its pending second attempt reports nothing
    bool wanted = false;  // connect() came and disconnect() not since: what fails or ends is tried again
    ReconnectPauses pauses;
    std::minstd_rand random{std::random_device{}()};
    std::int64_t connectedAt = 0;            // on the pause clock
    std::optional<std::int64_t> attemptDue;  // the attempt of its own to come, on the pause clock
    QPointer<QTimer> wake;                   // fires when that attempt is due; ends with the application
    // Reports that may outlive the client hold a weak reference to this.
    std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

    explicit Impl(Messaging& m) : owner(m) { clients().push_back(this); }
    ~Impl() {
        std::erase(clients(), this);
        reset();
        delete wake.data();
    }

    void raiseConnected() {
        std::shared_ptr<Module> keep;
        Module* target = moduleRaw;
        if (moduleShared) {
            keep = module.lock();
            target = keep.get();
        }
        if (!target) return;
        raiseEvent(*target, prefix, "fcmconnected", owner.weak_from_this().lock());
    }

    void fail(const std::string& reason) {
        log("Messaging: connection failed (" + reason + ")");
        raiseConnected();
    }

    // An attempt at the broker failed: reported, and tried again after a pause.
    void attemptFailed(const std::string& reason) {
        fail(reason);
        scheduleAttempt();
    }

    // Connects to the deployment's broker. Without one there is nothing to
    // try again: the failure is only reported.
    void attempt() {
        if (!Analytics::configured()) {
            fail("the service is not configured");
            return;
        }
        if (deployment().messagingBroker.empty()) {
            fail("no broker configured");
            return;
        }
        const auto address = parseBrokerAddress(deployment().messagingBroker);
        if (!address) {
            fail("the broker address is not mqtt://HOST:PORT or mqtts://HOST:PORT");
            return;
        }
        startSession(*address);
    }

    // Sets the next attempt of its own, a pause from now, while the client is wanted.
    void scheduleAttempt() {
        if (!wanted) return;
        const std::int64_t pause = pauses.next(std::uniform_real_distribution<double>(0.0, 1.0)(random));
        attemptDue = pauseClock.now() + pause;
        log("Messaging: next attempt in " + seconds(pause));
        armWake();
    }

    // Sets the timer for the attempt that is due; a test that moves the clock on wakes it sooner.
    void armWake() {
        if (!wake) {
            wake = new QTimer(QCoreApplication::instance());
            wake->setSingleShot(true);
            QObject::connect(wake, &QTimer::timeout, wake,
                             [this] { runGuarded([this] { attemptIfDue(); }); });
        }
        const std::int64_t left = std::clamp<std::int64_t>(*attemptDue - pauseClock.now(), 0, longestReconnectPauseMs);
        wake->start(static_cast<int>(left));
    }

    // Makes the attempt of its own once its pause has passed.
    void attemptIfDue() {
        if (!attemptDue) return;
        if (pauseClock.now() < *attemptDue) {
            armWake();  // woken early
            return;
        }
        attemptDue.reset();
        log("Messaging: connecting again");
        attempt();
    }

    void cancelAttempt() {
        attemptDue.reset();
        if (wake) wake->stop();
    }

    void startSession(const BrokerAddress& address) {
        SessionEvents events;
        std::weak_ptr<Impl*> weak = alive;
        auto current = std::make_shared<const Session*>(nullptr);
        // Each report acts only while its session is the current one.
        auto when = [weak, current](std::function<void(Impl&)> fn) {
            auto self = weak.lock();
            if (self && (*self)->session.get() == *current) fn(**self);
        };
        events.connected = [when] { when([](Impl& impl) { impl.onConnected(); }); };
        events.failed = [when](const std::string& reason) {
            when([reason](Impl& impl) {
                impl.session.reset();
                impl.attemptFailed(reason);
            });
        };
        events.lost = [when](const std::string& reason) {
            when([reason](Impl& impl) {
                log("Messaging: connection lost (" + reason + ")");
                impl.reset();
                impl.pauses.connectionEnded(pauseClock.now() - impl.connectedAt);
                impl.scheduleAttempt();
            });
        };
        events.message = [weak](const std::string& payload) {
            if (weak.lock()) deliver(payload);
        };
        events.note = [when](const std::string& text) { when([text](Impl&) { log(text); }); };

        session = std::make_shared<Session>(address, std::move(events));
        *current = session.get();
        const std::string problem =
            session->start(deployment().messagingUser, deployment().messagingPassword, clientId());
        if (!problem.empty()) {
            session->stop();
            session.reset();
            attemptFailed(problem);
        }
    }

    // The id this client keeps, looked up once: empty when none can be kept.
    const std::string& clientId() {
        if (!keptClientId) keptClientId = keptMessagingClientId(files::dirDocuments());
        return *keptClientId;
    }

    void onConnected() {
        connected = true;
        connectedAt = pauseClock.now();
        for (const std::string& topic : topics) session->subscribe(topic);
        const int at = generation;
        std::weak_ptr<Impl*> weak = alive;
        postDelayed(secondAttemptMs, [weak, at] {
            auto self = weak.lock();
            if (!self || (*self)->generation != at) return;
            (*self)->raiseConnected();  // the second attempt finds the connection open
        });
    }

    // Not wanted any more: the connection ends and no attempt follows.
    void letGo() {
        wanted = false;
        cancelAttempt();
        pauses.reset();
        reset();
    }

    void reset() {
        ++generation;
        if (session) session->stop();
        session.reset();
        connected = false;
    }
};

Messaging::Messaging() : impl_(std::make_unique<Impl>(*this)) {}
Messaging::~Messaging() = default;

void Messaging::initialize(Module& module, const std::string& prefix) {
    impl_->module = module.weak_from_this();
    impl_->moduleShared = !impl_->module.expired();
    impl_->moduleRaw = &module;
    impl_->prefix = prefix;
}

void Messaging::connect() {
    impl_->wanted = true;
    impl_->cancelAttempt();  // this attempt comes now instead
    if (impl_->connected) {
        impl_->raiseConnected();  // this attempt finds the connection already open
        return;
    }
    if (impl_->session) return;  // the attempt under way reports for both
    impl_->attempt();
}

void Messaging::disconnect() { impl_->letGo(); }

void Messaging::subscribeToTopic(const std::string& topic) {
    if (std::find(impl_->topics.begin(), impl_->topics.end(), topic) == impl_->topics.end())
        impl_->topics.push_back(topic);
    if (impl_->connected) impl_->session->subscribe(topic);
}

bool Messaging::connected() const { return impl_->connected; }

void Messaging::passPauseTime(std::int64_t ms) {
    pauseClock.pass(ms);
    const std::vector<Impl*> woken = clients();
    for (Impl* impl : woken)
        if (std::find(clients().begin(), clients().end(), impl) != clients().end()) impl->attemptIfDue();
}

void Messaging::holdPauseTime(bool held) { pauseClock.hold(held); }

void endMessaging() {
    for (Messaging::Impl* impl : std::vector(clients())) impl->letGo();
    auto& threads = sessionThreads();
    std::unique_lock lock(threads.mutex);
    threads.ended = true;
    threads.noneLeft.wait_for(lock, std::chrono::milliseconds(endWaitMs), [&] { return threads.running == 0; });
}

}  // namespace platform
