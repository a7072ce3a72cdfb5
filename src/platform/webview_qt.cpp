// The web view on Qt WebEngine. Its page lets through only the load of the
// document it was given; every other navigation (link, form, frame, script
// redirect, new window) raises `OverrideUrl` at once with the absolute
// address, and a true answer cancels it.

#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "log.h"
#include "outside_opens.h"
#include "view_impl_qt.h"
#include "web_page_guard_qt.h"
#include "web_schemes_qt.h"
#include "webview.h"

namespace platform {

namespace {

// A page that asks its view before going anywhere but its own document.
class GuardedPage : public ScriptBoundPage {
public:
    explicit GuardedPage(QWidget* view) : ScriptBoundPage(QWebEngineProfile::defaultProfile(), view) {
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
        if (isMainFrame && type == NavigationTypeTyped) {
            policy().documentLoading();
            return true;
        }
        // Empty frames carry no address to hand over; the page itself never becomes one.
        if (!isMainFrame && url.scheme() == "about") return true;
        return !askOverride(url);
    }

private:
    // Raises `OverrideUrl` with the absolute address; true when the answer cancels the navigation.
    bool askOverride(const QUrl& url) {
        auto view = owner.lock();
        if (!view) return true;
        // What the handler opens outside is put to the page's policy.
        const OutsideOpenScope scope(policy());
        try {
            return view->raise("OverrideUrl", {Value(url.toString(QUrl::FullyEncoded).toStdString())}).toBool();
        } catch (const std::exception& e) {
            // The handler failed: the page keeps its document.
            log(e.what());
            return true;
        }
    }
};

// The Qt side of a web view.
struct WebViewImpl : View::Impl {
    explicit WebViewImpl(QWebEngineView* view) : View::Impl(view) {}
    GuardedPage* page = nullptr;
};

}  // namespace

WebView::WebView(std::unique_ptr<Impl> impl) : View(Kind::Web, std::move(impl)) {}

std::shared_ptr<WebView> WebView::create(Module* module, const std::string& prefix) {
    installAssetScheme(*QWebEngineProfile::defaultProfile());
    auto* widget = new QWebEngineView();
    auto impl = std::make_unique<WebViewImpl>(widget);
    WebViewImpl* state = impl.get();
    auto view = std::make_shared<WebView>(std::move(impl));
    // The page comes after the wrapper, so the wrapper's keeper is the widget's first child.
    state->page = new GuardedPage(widget);
    state->page->owner = view;
    widget->setPage(state->page);
    view->setEvents(module, prefix);
    return view;
}

void WebView::loadHtml(const std::string& html) {
    html_ = html;
    auto* impl = static_cast<WebViewImpl*>(this->impl());
    if (!impl->widget) return;
    impl->page->setHtml(QString::fromStdString(html), assetBaseUrl());
}

const std::string& WebView::html() const { return html_; }

std::string WebView::baseUrl() { return assetBaseUrl().toString().toStdString(); }

}  // namespace platform
