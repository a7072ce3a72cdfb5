// Analytics and the messaging client. The client talks HTTP to the
// deployment's broker (the devserver plays it, see tools/devserver/README.md):
//   GET  {broker}                   a connect attempt: any 2xx answer connects
//   POST {broker}/subscribe?topic=T registers a subscription
//   GET  {broker}/stream?topic=T    long-lived, while connected, one per
//                                   subscribed topic: one JSON object per line
// Each message arrives as a remote notification on the main module.

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <map>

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

// The second attempt, which finds the connection open, comes this long after a successful one.
constexpr int secondAttemptMs = 500;

QNetworkAccessManager& network() {
    static auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QNetworkRequest brokerRequest(const std::string& path, const std::string& topic = {}) {
    std::string url = deployment().messagingBroker;
    if (!url.empty() && url.back() == '/') url.pop_back();
    url += path;
    if (!topic.empty()) url += "?topic=" + encodeQueryValue(topic);
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

int statusOf(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

bool succeeded(QNetworkReply* reply) {
    const int status = statusOf(reply);
    return reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
}

std::string failureOf(QNetworkReply* reply) {
    const int status = statusOf(reply);
    if (status != 0 && (status < 200 || status > 299)) return "status code: " + std::to_string(status);
    return reply->errorString().toStdString();
}

void deliver(const std::string& line) {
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

// One topic's long-lived stream. It has a network manager of its own because
// deleting the manager is what really closes the connection (an aborted reply
// leaves Qt draining the socket).
class TopicStream {
public:
    using Ended = std::function<void(TopicStream*, const std::string& why)>;
    // `ended` runs once, when the stream fails or the broker ends it.
    TopicStream(std::string topic, Ended ended)
        : topic_(std::move(topic)), ended_(std::move(ended)), network_(new QNetworkAccessManager()) {
        reply_ = network_->get(brokerRequest("/stream", topic_));
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, [this] { onAnswer(); });
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] {
            if (onAnswer()) readMessages();
        });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { onFinished(); });
        answerTimeout_.setSingleShot(true);
        QObject::connect(&answerTimeout_, &QTimer::timeout, [this] {
            if (!answered_) end("no answer from the broker");
        });
        answerTimeout_.start(HttpJob::timeoutMs());
    }

    ~TopicStream() {
        if (reply_) {
            reply_->disconnect();
            reply_->abort();
            reply_->deleteLater();
        }
        network_->deleteLater();
    }

private:
    // True once the broker has answered 2xx; a refusal ends the stream.
    bool onAnswer() {
        if (answered_) return true;
        const int status = statusOf(reply_);
        if (status == 0) return false;  // the status line has not arrived yet
        answered_ = true;
        answerTimeout_.stop();
        if (status < 200 || status > 299) {
            end("status code: " + std::to_string(status));
            return false;
        }
        return true;
    }

    void onFinished() {
        if (!answered_) {
            end(failureOf(reply_));
            return;
        }
        readMessages();
        end("closed by the broker");
    }

    void readMessages() {
        pending_ += reply_->readAll().toStdString();
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // the broker's keep-alive
            deliver(line);
        }
    }

    void end(const std::string& reason) {
        reply_->disconnect();
        answerTimeout_.stop();
        ended_(this, "Messaging: the stream of " + topic_ + " ended (" + reason + ")");
    }

    std::string topic_;
    Ended ended_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QTimer answerTimeout_;
    bool answered_ = false;
    std::string pending_;  // bytes of a line not yet complete
};

}  // namespace

void Analytics::initialize() { analyticsConfigured = true; }
bool Analytics::configured() { return analyticsConfigured; }

struct Messaging::Impl {
    Messaging& owner;
    std::weak_ptr<Module> module;
    Module* moduleRaw = nullptr;
    bool moduleShared = false;
    std::string prefix;
    std::vector<std::string> topics;  // subscribed so far, kept across reconnects
    std::map<std::string, std::unique_ptr<TopicStream>> streams;
    QPointer<QNetworkReply> attempt;  // a connect attempt waiting for the broker
    QTimer attemptTimeout;
    bool connected = false;
    int generation = 0;  // bumped by disconnect: later callbacks of an older connection do nothing
    // Callbacks that may outlive the client hold a weak reference to this.
    std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

    explicit Impl(Messaging& m) : owner(m) {
        attemptTimeout.setSingleShot(true);
        QObject::connect(&attemptTimeout, &QTimer::timeout, [this] {
            if (attempt) attemptDone(false, "no answer from the broker");
        });
    }
    ~Impl() { reset(); }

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

    void startAttempt() {
        QNetworkReply* reply = network().get(brokerRequest(""));
        attempt = reply;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            if (attempt != reply) return;
            attemptDone(succeeded(reply), failureOf(reply));
        });
        attemptTimeout.start(HttpJob::timeoutMs());
    }

    // Ends the connect attempt under way, if any: its reply and timeout report nothing more.
    void dropAttempt() {
        attemptTimeout.stop();
        if (attempt) {
            attempt->disconnect();
            attempt->abort();
            attempt->deleteLater();
        }
        attempt = nullptr;
    }

    void attemptDone(bool ok, const std::string& reason) {
        dropAttempt();
        if (!ok) {
            fail(reason);
            return;
        }
        connected = true;
        for (const std::string& topic : topics) openStream(topic);
        const int at = generation;
        std::weak_ptr<Impl*> weak = alive;
        postDelayed(secondAttemptMs, [weak, at] {
            auto self = weak.lock();
            if (!self || (*self)->generation != at) return;
            (*self)->raiseConnected();  // the second attempt finds the connection open
        });
    }

    void openStream(const std::string& topic) {
        if (streams.count(topic)) return;
        std::weak_ptr<Impl*> weak = alive;
        const int at = generation;
        auto stream = std::make_unique<TopicStream>(topic, [weak, at, topic](TopicStream* ended, const std::string& why) {
            log(why);
            // Dropped on the next turn: the stream is still inside its own signal.
            QTimer::singleShot(0, QCoreApplication::instance(), [weak, at, topic, ended] {
                auto self = weak.lock();
                if (!self || (*self)->generation != at) return;
                auto it = (*self)->streams.find(topic);
                if (it != (*self)->streams.end() && it->second.get() == ended) (*self)->streams.erase(it);
            });
        });
        streams[topic] = std::move(stream);
    }

    void subscribe(const std::string& topic) {
        QNetworkRequest request = brokerRequest("/subscribe", topic);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network().post(request, QByteArray("{}"));
        std::weak_ptr<Impl*> weak = alive;
        const int at = generation;
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, weak, at, topic] {
            reply->deleteLater();
            if (!succeeded(reply)) {
                log("Messaging: subscription to " + topic + " failed (" + failureOf(reply) + ")");
                return;
            }
            auto self = weak.lock();
            if (self && (*self)->generation == at && (*self)->connected) (*self)->openStream(topic);
        });
    }

    void reset() {
        ++generation;
        dropAttempt();
        streams.clear();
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
    if (impl_->connected) {
        impl_->raiseConnected();  // this attempt finds the connection already open
        return;
    }
    if (impl_->attempt) return;  // the attempt under way reports for both
    if (!Analytics::configured()) {
        impl_->fail("the service is not configured");
        return;
    }
    if (deployment().messagingBroker.empty()) {
        impl_->fail("no broker configured");
        return;
    }
    impl_->startAttempt();
}

void Messaging::disconnect() { impl_->reset(); }

void Messaging::subscribeToTopic(const std::string& topic) {
    if (std::find(impl_->topics.begin(), impl_->topics.end(), topic) == impl_->topics.end())
        impl_->topics.push_back(topic);
    if (deployment().messagingBroker.empty()) return;
    impl_->subscribe(topic);
}

bool Messaging::connected() const { return impl_->connected; }

}  // namespace platform
