// Analytics and the messaging client. The client talks HTTP to the
// deployment's broker:
//   GET  {broker}/stream?topic=A&topic=B   long-lived; one JSON message per line
//                                          for the topics named (none at first)
//   POST {broker}/subscribe?topic=T        registers the subscription
// A connect attempt opens the stream; it succeeds when the broker answers
// with a 2xx status. A subscription made while connected reopens the stream
// with the new topic.

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "application.h"
#include "deployment.h"
#include "http.h"
#include "json.h"
#include "log.h"
#include "loop.h"
#include "messaging.h"

namespace platform {

namespace {
bool analyticsConfigured = false;

// The second attempt that reports an open connection comes this long after the first.
constexpr int secondAttemptMs = 500;

QNetworkAccessManager& network() {
    static auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QUrl brokerUrl(const std::string& broker, const std::string& path, const std::vector<std::string>& topics) {
    std::string url = broker;
    if (!url.empty() && url.back() == '/') url.pop_back();
    url += path;
    for (std::size_t i = 0; i < topics.size(); ++i)
        url += (i == 0 ? "?topic=" : "&topic=") + encodeQueryValue(topics[i]);
    return QUrl(QString::fromStdString(url));
}

QNetworkRequest brokerRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
    std::vector<std::string> topics;        // subscribed so far
    std::vector<std::string> streamTopics;  // the topics the open stream carries
    QPointer<QNetworkReply> stream;
    // The stream's own manager: deleting it is what really closes the connection
    // (an aborted reply leaves Qt draining the socket).
    QPointer<QNetworkAccessManager> streamNetwork;
    QTimer answerTimeout;
    bool connected = false;       // the stream is open and the broker answered 2xx
    bool awaitingAnswer = false;  // the stream waits for the broker's status
    bool attemptPending = false;  // ... and it was opened by a connect attempt
    int generation = 0;           // bumped by disconnect: stale callbacks do nothing
    std::string pending;          // bytes of a message line not yet complete
    // Callbacks that may outlive the client hold a weak reference to this.
    std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

    explicit Impl(Messaging& m) : owner(m) {
        answerTimeout.setSingleShot(true);
        QObject::connect(&answerTimeout, &QTimer::timeout, [this] {
            if (awaitingAnswer) streamFailed("no answer from the broker");
        });
    }
    ~Impl() { closeStream(); }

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

    void closeStream() {
        answerTimeout.stop();
        awaitingAnswer = false;
        pending.clear();
        if (stream) {
            QNetworkReply* reply = stream;
            stream = nullptr;
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        if (streamNetwork) streamNetwork->deleteLater();
        streamNetwork = nullptr;
    }

    // Opens the stream. A connect attempt reports its outcome; a reopen after a
    // new subscription only keeps the connection.
    void openStream(bool isAttempt) {
        closeStream();
        streamTopics = topics;
        awaitingAnswer = true;
        attemptPending = isAttempt;
        streamNetwork = new QNetworkAccessManager(QCoreApplication::instance());
        QNetworkReply* reply =
            streamNetwork->get(brokerRequest(brokerUrl(deployment().messagingBroker, "/stream", streamTopics)));
        stream = reply;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] { onAnswer(reply); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
            onAnswer(reply);
            if (stream == reply && connected) readMessages(reply);
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { onFinished(reply); });
        answerTimeout.start(HttpJob::timeoutMs());
    }

    void onAnswer(QNetworkReply* reply) {
        if (stream != reply || !awaitingAnswer) return;
        const int status = statusOf(reply);
        if (status == 0) return;  // the status line has not arrived yet
        answerTimeout.stop();
        awaitingAnswer = false;
        if (status < 200 || status > 299) {
            streamFailed("status code: " + std::to_string(status));
            return;
        }
        connected = true;
        if (!attemptPending) return;
        attemptPending = false;
        const int at = generation;
        std::weak_ptr<Impl*> weak = alive;
        postDelayed(secondAttemptMs, [weak, at] {
            auto self = weak.lock();
            if (!self || (*self)->generation != at) return;
            // The second attempt finds the connection open (or reports that it dropped).
            runGuarded([&] { (*self)->raiseConnected(); });
        });
    }

    void streamFailed(const std::string& reason) {
        const bool report = attemptPending;
        closeStream();
        connected = false;
        attemptPending = false;
        log("Messaging: connection failed (" + reason + ")");
        if (report) raiseConnected();
    }

    void onFinished(QNetworkReply* reply) {
        if (stream != reply) return;
        if (awaitingAnswer) {
            const int status = statusOf(reply);
            streamFailed(reply->error() != QNetworkReply::NoError || status == 0
                             ? reply->errorString().toStdString()
                             : "status code: " + std::to_string(status));
            return;
        }
        if (connected) readMessages(reply);
        closeStream();
        connected = false;
        log("Messaging: connection closed by the broker");
    }

    void readMessages(QNetworkReply* reply) {
        pending += reply->readAll().toStdString();
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            deliver(line);
        }
    }

    static void deliver(const std::string& line) {
        Value message;
        try {
            message = parseJson(line);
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

    void postSubscription(const std::string& topic) {
        QNetworkRequest request = brokerRequest(brokerUrl(deployment().messagingBroker, "/subscribe", {topic}));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply* reply = network().post(request, QByteArray());
        const int at = generation;
        std::weak_ptr<Impl*> weak = alive;
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, weak, at, topic] {
            reply->deleteLater();
            const int status = statusOf(reply);
            if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
                log("Messaging: subscription to " + topic + " failed (" + reply->errorString().toStdString() + ")");
                return;
            }
            auto self = weak.lock();
            if (!self) return;
            Impl& impl = **self;
            const bool carried =
                std::find(impl.streamTopics.begin(), impl.streamTopics.end(), topic) != impl.streamTopics.end();
            if (impl.generation == at && impl.connected && !carried) impl.openStream(false);
        });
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
    if (impl_->connected) {
        impl_->raiseConnected();  // the attempt finds the connection already open
        return;
    }
    if (impl_->attemptPending) return;  // the attempt under way reports for both
    if (!Analytics::configured()) {
        log("Messaging: connection failed (the service is not configured)");
        impl_->raiseConnected();
        return;
    }
    if (deployment().messagingBroker.empty()) {
        log("Messaging: connection failed (no broker configured)");
        impl_->raiseConnected();
        return;
    }
    impl_->openStream(true);
}

void Messaging::disconnect() {
    ++impl_->generation;
    impl_->closeStream();
    impl_->attemptPending = false;
    impl_->connected = false;
}

void Messaging::subscribeToTopic(const std::string& topic) {
    if (std::find(impl_->topics.begin(), impl_->topics.end(), topic) == impl_->topics.end())
        impl_->topics.push_back(topic);
    if (deployment().messagingBroker.empty()) return;
    impl_->postSubscription(topic);
}

bool Messaging::connected() const { return impl_->connected; }

}  // namespace platform
