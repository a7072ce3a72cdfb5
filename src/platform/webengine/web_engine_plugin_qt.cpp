// The web engine plugin: Qt WebEngine behind the runtime's web views. Its
// pages let through only the load of the documents they were given; every
// other navigation (link, form, frame, script redirect, new window) asks the
// owning web view at once with the absolute address, and a true answer
// cancels it.

#include <QPointer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <exception>
#include <utility>
#include <vector>

#include "asset_scheme_qt.h"
#include "web_engine_qt.h"
#include "web_page_guard_qt.h"

namespace platform {

namespace {

// A page that asks its owner before going anywhere but its own document.
class GuardedPage : public ScriptBoundPage {
public:
    GuardedPage(QWidget* view, WebPageOwner owner, const WebEngineServices& services)
        : ScriptBoundPage(QWebEngineProfile::defaultProfile(), view, std::move(owner)), services_(services) {
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // Phones overlay their scroll indicators; a desktop scroll bar would eat into the page.
        settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
            // A link or script that opens a new window: asked like any navigation;
            // when not cancelled, the address opens in this view.
            const QUrl url = request.requestedUrl();
            if (!askOverride(url)) setUrl(url);
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // Loads the view itself started (setHtml, setUrl) come as typed; no
        // document can make one, so these are the document's own load.
        if (isMainFrame && type == NavigationTypeTyped) {
            owner().documentLoading();
            return true;
        }
        // Empty frames carry no address to hand over; the page itself never becomes one.
        if (!isMainFrame && url.scheme() == "about") return true;
        return !askOverride(url);
    }

private:
    // Asks the owner with the absolute address; true when the answer cancels the navigation.
    bool askOverride(const QUrl& url) {
        try {
            return owner().overrideUrl(url.toString(QUrl::FullyEncoded).toStdString());
        } catch (const std::exception& e) {
            // The owner failed: the page keeps its document.
            services_.log(e.what());
            return true;
        }
    }

    const WebEngineServices& services_;
};

// Qt WebEngine's side of the runtime's web views.
class QtWebEngine : public WebEngine {
public:
    explicit QtWebEngine(WebEngineServices services) : services_(std::move(services)) {
        registerWebSchemes();
        installAssetScheme(*QWebEngineProfile::defaultProfile(), services_.assetsDir);
    }

    QWidget* createView(QWidget* host, WebPageOwner owner) override {
        auto* view = new QWebEngineView(host);
        auto* page = new GuardedPage(view, std::move(owner), services_);
        pages_.emplace_back(page);
        view->setPage(page);
        return view;
    }

    void loadHtml(QWidget* view, const QString& html) override {
        if (auto* engineView = qobject_cast<QWebEngineView*>(view)) engineView->page()->setHtml(html, assetBaseUrl());
    }

    void releasePages() override {
        for (const QPointer<QWebEnginePage>& page : pages_) delete page.data();
        pages_.clear();
    }

private:
    WebEngineServices services_;
    std::vector<QPointer<QWebEnginePage>> pages_;
};

}  // namespace

}  // namespace platform

extern "C" Q_DECL_EXPORT platform::WebEngine* civora_web_engine(const platform::WebEngineServices& services) {
    static platform::QtWebEngine* engine = new platform::QtWebEngine(services);  // lives as long as the process
    return engine;
}
