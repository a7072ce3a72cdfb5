// The application URL scheme of web views: "civora-asset://app/NAME" answers
// the file NAME inside the asset folder. Anything that resolves outside the
// folder (dot segments, encoded slashes, links) is refused, so a document,
// local or remote, cannot read other local files through it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "asset_scheme_qt.h"
#include "web_engine_qt.h"

namespace platform {

namespace {

constexpr char schemeName[] = "civora-asset";
constexpr char schemeHost[] = "app";

// Answers requests of the application scheme from the asset folder.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    AssetSchemeHandler(const std::string& assetsDir, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), assetsDir_(QString::fromStdString(assetsDir)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QUrl url = job->requestUrl();
        if (job->requestMethod() != "GET" || url.host() != schemeHost) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString root = QFileInfo(assetsDir_).canonicalFilePath();
        const QString relative = url.path(QUrl::FullyDecoded);
        const QFileInfo file(QDir(root).filePath(relative.startsWith('/') ? relative.mid(1) : relative));
        const QString real = file.canonicalFilePath();
        if (root.isEmpty() || real.isEmpty() || !file.isFile()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (!real.startsWith(root + '/')) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto* device = new QFile(real);
        if (!device->open(QIODevice::ReadOnly)) {
            delete device;
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        // The job may be destroyed before the body is read; the file goes with it.
        QObject::connect(job, &QObject::destroyed, device, &QObject::deleteLater);
        job->reply(QMimeDatabase().mimeTypeForFile(real).name().toUtf8(), device);
    }

private:
    QString assetsDir_;
};

}  // namespace

void registerWebSchemes() {
    QWebEngineUrlScheme scheme(schemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Neither local nor secure: documents from it may not open file: addresses
    // and load plain-http pictures like any web page.
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void installAssetScheme(QWebEngineProfile& profile, const std::string& assetsDir) {
    if (profile.urlSchemeHandler(schemeName)) return;
    profile.installUrlSchemeHandler(schemeName, new AssetSchemeHandler(assetsDir, &profile));
}

QUrl assetBaseUrl() { return QUrl(QString::fromLatin1(assetBaseAddress)); }

}  // namespace platform
