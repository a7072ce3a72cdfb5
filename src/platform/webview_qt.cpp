// The web view on Qt WebEngine. Its page lets through only the load of the
// document it was given; every other navigation (link, form, frame, script
// redirect, new window) raises `OverrideUrl` at once with the absolute
// address, and a true answer cancels it. The view's widget shows the engine's
// view once the engine is up (after the window's first frame); what is asked
// of the page before then is kept and done in order when the page exists.

#include <QPointer>
#include <QResizeEvent>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>
#include <vector>

#include "log.h"
#include "view_impl_qt.h"
#include "web_engine_start_qt.h"
#include "web_schemes_qt.h"
#include "webview.h"

namespace platform {

namespace {

// A page that asks its view before going anywhere but its own document.
class GuardedPage : public QWebEnginePage {
public:
    explicit GuardedPage(QObject* parent) : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent) {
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

    std::weak_ptr<View> owner;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // Loads the view itself started (setHtml, setUrl) come as typed; no
        // document can make one, so these are the document's own load.
        if (isMainFrame && type == NavigationTypeTyped) return true;
        // Empty frames carry no address to hand over.
        if (url.scheme() == "about") return true;
        return !askOverride(url);
    }

private:
    // Raises `OverrideUrl` with the absolute address; true when the answer cancels the navigation.
    bool askOverride(const QUrl& url) {
        auto view = owner.lock();
        if (!view) return true;
        try {
            return view->raise("OverrideUrl", {Value(url.toString(QUrl::FullyEncoded).toStdString())}).toBool();
        } catch (const std::exception& e) {
            // The handler failed: the page keeps its document.
            log(e.what());
            return true;
        }
    }
};

// The widget of a web view: holds the engine's view, at its own size, once the engine is up.
class WebHost : public StyledWidget {
public:
    QPointer<QWebEngineView> engineView;

protected:
    void resizeEvent(QResizeEvent* event) override {
        if (engineView) engineView->setGeometry(rect());
        StyledWidget::resizeEvent(event);
    }
};

// The Qt side of a web view.
struct WebViewImpl : View::Impl {
    explicit WebViewImpl(WebHost* host) : View::Impl(host), host(host) {}
    WebHost* host;
    GuardedPage* page = nullptr;
    std::vector<std::function<void(GuardedPage&)>> pending;  // asked before the page existed

    void onPage(std::function<void(GuardedPage&)> call) {
        if (page)
            call(*page);
        else
            pending.push_back(std::move(call));
    }

    // Makes the engine's view and the page, then does what was asked of it so far.
    void makePage(const std::shared_ptr<View>& view) {
        auto* engineView = new QWebEngineView(host);
        engineView->setGeometry(host->rect());
        page = new GuardedPage(engineView);
        page->owner = view;
        webengine::track(page);
        engineView->setPage(page);
        engineView->show();
        host->engineView = engineView;
        std::vector<std::function<void(GuardedPage&)>> calls;
        calls.swap(pending);
        for (auto& call : calls) call(*page);
    }
};

}  // namespace

WebView::WebView(std::unique_ptr<Impl> impl) : View(Kind::Web, std::move(impl)) {}

std::shared_ptr<WebView> WebView::create(Module* module, const std::string& prefix) {
    auto* host = new WebHost();
    auto view = std::make_shared<WebView>(std::make_unique<WebViewImpl>(host));
    view->setEvents(module, prefix);
    std::weak_ptr<WebView> weak = view;
    webengine::whenStarted(host, [weak] {
        if (auto live = weak.lock()) static_cast<WebViewImpl*>(live->impl())->makePage(live);
    });
    return view;
}

void WebView::loadHtml(const std::string& html) {
    html_ = html;
    auto* impl = static_cast<WebViewImpl*>(this->impl());
    if (!impl->widget) return;
    impl->onPage([html](GuardedPage& page) { page.setHtml(QString::fromStdString(html), assetBaseUrl()); });
}

const std::string& WebView::html() const { return html_; }

bool WebView::hasPage() const { return static_cast<const WebViewImpl*>(impl())->page != nullptr; }

std::string WebView::baseUrl() { return assetBaseUrl().toString().toStdString(); }

}  // namespace platform
