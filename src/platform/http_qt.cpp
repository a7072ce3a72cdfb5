#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include "error.h"
#include "http.h"
#include "loop.h"

namespace platform {

namespace {

int inFlightJobs = 0;
constexpr qint64 readBufferBytes = 1024 * 1024;

// One network access manager for the whole program, living on the main thread.
QNetworkAccessManager& network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        if (!QCoreApplication::instance()) throw Error("The runtime is not running: HTTP jobs need it.");
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return *manager;
}

// Qt's error texts name the request's address; queries may carry tokens, so
// the log gets each address without its query.
QString withoutQueries(QString text, const QUrl& url) {
    QString bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        if (!form.isEmpty()) text.replace(form, bare);
    return text;
}

}  // namespace

// The request in flight for a job, if any.
struct HttpJob::Impl {
    QPointer<QNetworkReply> reply;
    // The context of the job's own connections to the reply: deleting it
    // leaves Qt's inner ones, by which an abort reaches the connection.
    QPointer<QObject> listener;
    std::shared_ptr<HttpJob> keepAlive;  // a job lives until its JobDone, held or not
    bool pending = false;                // download() called, JobDone not yet raised
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray received;                 // the body read so far
    std::uint64_t generation = 0;        // the latest download(); earlier submits are stale

    void dropReply() {
        received = QByteArray();
        if (!reply) return;
        QNetworkReply* r = reply;
        reply = nullptr;
        delete listener;
        r->abort();
        r->deleteLater();
    }

    // Ends the download in flight and raises JobDone.
    void complete(bool ok, int status, const QByteArray& body, const QString& reason,
                  const QList<QNetworkReply::RawHeaderPair>& replyHeaders = {}) {
        pending = false;
        --inFlightJobs;
        Headers headers;
        for (const auto& [name, value] : replyHeaders) headers.emplace_back(name.toStdString(), value.toStdString());
        // Held here while JobDone runs; a handler may start the next download.
        std::shared_ptr<HttpJob> self = std::move(keepAlive);
        runGuarded([&] { self->finish(ok, status, body.toStdString(), reason.toStdString(), std::move(headers)); });
    }
};

std::shared_ptr<HttpJob> HttpJob::create(std::string name, Module& target) {
    return std::shared_ptr<HttpJob>(new HttpJob(std::move(name), target));
}

HttpJob::HttpJob(std::string name, Module& target)
    : name_(std::move(name)), target_(target.weak_from_this()), impl_(std::make_unique<Impl>()) {
    // A module that no shared_ptr owns lives for the whole program: keep a plain pointer.
    targetRaw_ = target_.expired() ? &target : nullptr;
}

HttpJob::~HttpJob() {
    impl_->dropReply();
    if (impl_->pending) --inFlightJobs;
}

int HttpJob::inFlight() { return inFlightJobs; }

void HttpJob::download(const std::string& url) {
    url_ = url;
    // A new request: headers set for an earlier download of this job do not go with it.
    headers_.clear();
    success_ = false;
    status_ = 0;
    error_.clear();
    body_.clear();
    responseHeaders_.clear();
    impl_->dropReply();  // a new download replaces one still in flight
    if (!impl_->pending) {
        impl_->pending = true;
        ++inFlightJobs;
    }
    impl_->keepAlive = shared_from_this();
    std::uint64_t generation = ++impl_->generation;
    // Submitted on the next turn, so that headers set right after this call go out.
    std::weak_ptr<HttpJob> weak = weak_from_this();
    post([weak, generation] {
        if (auto self = weak.lock(); self && self->impl_->generation == generation) self->submit();
    });
}

void HttpJob::cancel() {
    if (!impl_->pending) return;
    ++impl_->generation;  // a submit still waiting for its turn finds itself stale
    impl_->dropReply();
    impl_->pending = false;
    --inFlightJobs;
    // Whoever holds the job keeps it; otherwise it goes when this call ends.
    const std::shared_ptr<HttpJob> self = std::move(impl_->keepAlive);
}

void HttpJob::submit() {
    const QUrl address(QString::fromStdString(url_));
    // Addresses come from remote answers too: anything but the web's own schemes
    // (local files, pipes, resources, inline data) fails before it is opened.
    const QString scheme = address.scheme().toLower();
    if (scheme != "http" && scheme != "https") {
        impl_->complete(false, 0, {}, "Protocol \"" + scheme + "\" is not allowed");
        return;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : headers_)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

    QNetworkReply* reply = network().get(request);
    // Read from the network only as fast as the body is taken: an unbounded
    // buffer would hold whatever a fast server sends before the limit is seen.
    reply->setReadBufferSize(readBufferBytes);
    impl_->reply = reply;
    auto* listener = new QObject(reply);
    impl_->listener = listener;
    impl_->timedOut = false;
    impl_->tooLarge = false;
    impl_->received = QByteArray();

    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, listener, [this, reply] {
        impl_->timedOut = true;
        reply->abort();
    });
    timer->start(timeoutMs());

    // The body is taken as it arrives, so its size is known before it is all in memory.
    const std::int64_t limit = maxBodyBytes_;
    auto refuse = [this, reply] {
        impl_->tooLarge = true;
        impl_->received = QByteArray();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, listener, [reply, limit, refuse] {
        const QVariant promised = reply->header(QNetworkRequest::ContentLengthHeader);
        if (promised.isValid() && promised.toLongLong() > limit) refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, listener, [this, reply, limit, refuse] {
        if (impl_->tooLarge) return;
        if (impl_->received.size() + reply->bytesAvailable() > limit) {
            refuse();
            return;
        }
        impl_->received += reply->readAll();
    });

    QObject::connect(reply, &QNetworkReply::finished, listener, [this, reply, limit] {
        int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray data;
        if (!impl_->tooLarge) {
            data = std::move(impl_->received) + reply->readAll();
            if (data.size() > limit) impl_->tooLarge = true;
        }
        impl_->received = QByteArray();
        bool ok = !impl_->tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
        QString reason;
        if (!ok) {
            data = QByteArray();
            if (impl_->tooLarge)
                reason = QString("Response body larger than %1 bytes").arg(limit);
            else if (impl_->timedOut)
                reason = "Request timed out";
            else if (status > 0 && (status < 200 || status > 299))
                reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            // A transfer that broke off: the transfer's error, not the status line's phrase.
            if (reason.isEmpty()) reason = withoutQueries(reply->errorString(), reply->url());
        }
        const QList<QNetworkReply::RawHeaderPair> headers = reply->rawHeaderPairs();
        impl_->reply = nullptr;
        delete impl_->listener;
        reply->deleteLater();
        impl_->complete(ok, status, data, reason, headers);
    });
}

std::string HttpJob::getString() const { return QString::fromUtf8(body_.data(), static_cast<qsizetype>(body_.size())).toStdString(); }

std::string HttpJob::getString2(const std::string& charset) const {
    QStringDecoder decoder(charset.c_str());
    if (!decoder.isValid()) throw Error("Unknown character set: " + charset);
    QString text = decoder.decode(QByteArrayView(body_.data(), static_cast<qsizetype>(body_.size())));
    return text.toStdString();
}

}  // namespace platform
