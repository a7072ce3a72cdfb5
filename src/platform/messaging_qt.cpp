// Analytics and the messaging client: MQTT 5 through libmosquitto. Each
// connect attempt is a session whose network loop runs on a thread of its
// own (messaging_session_qt.h); the session reports to the main thread by
// posting, and the main thread acts only on reports of the session that is
// still current, so a late report of an ended connection does nothing; a
// message that session took is shown all the same, since it acknowledged
// it. While the client is wanted (between connect and disconnect) a failed
// attempt or a lost connection is followed, after a pause that grows
// (reconnect_pauses.h), by an attempt of its own, timed on the main loop.
// The client connects under the id it keeps (messaging_identity.h) to a
// session the broker keeps for a week, and takes its topics at QoS 1: what
// is published at QoS 1 while it is away (in the background, between
// attempts, not running) waits for it at the broker and arrives at the next
// connection.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

#include "application.h"
#include "broker_address.h"
#include "deployment.h"
#include "files.h"
#include "json.h"
#include "log.h"
#include "loop.h"
#include "messaging.h"
#include "messaging_identity.h"
#include "messaging_qt.h"
#include "messaging_session_qt.h"
#include "pauses.h"
#include "reconnect_pauses.h"

namespace platform {

namespace {

bool analyticsConfigured = false;

// The second attempt, which finds the connection open, comes this long after a successful one.
constexpr int secondAttemptMs = 500;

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

        const std::string& id = clientId();
        session = std::make_shared<Session>(address, std::move(events));
        *current = session.get();
        const std::string problem = session->start(deployment().messagingUser, deployment().messagingPassword, id);
        if (!problem.empty()) {
            session->stop();
            session.reset();
            attemptFailed(problem);
        }
    }

    // The id this client keeps, looked up once: empty when none can be kept,
    // also when there is no documents folder to keep it in.
    const std::string& clientId() {
        if (keptClientId) return *keptClientId;
        try {
            keptClientId = keptMessagingClientId(files::dirDocuments());
        } catch (const std::exception& e) {
            logNoKeptMessagingClientId(e.what());
            keptClientId.emplace();
        }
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
    endSessions();
}

}  // namespace platform
