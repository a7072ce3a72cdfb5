// The web view on Qt WebEngine. Its page lets through only the load of the
// document it was given; every other navigation (link, form, frame, script
// redirect, new window) raises `OverrideUrl` at once with the absolute
// address, and a true answer cancels it.

#include <QEvent>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>
#include <set>
#include <utility>

#include "log.h"
#include "view_impl_qt.h"
#include "web_schemes_qt.h"
#include "webview_state_qt.h"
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
    // Called with N when the page has drawn after load N (see WebView::create).
    std::function<void(int)> painted;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (message.startsWith(paintedMark) && painted) painted(message.mid(paintedMark.size()).toInt());
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // Loads the view itself started (setHtml, setUrl) come as typed; no
        // document can make one, so these are the document's own load.
        if (isMainFrame && type == NavigationTypeTyped) return true;
        // Empty frames carry no address to hand over.
        if (url.scheme() == "about") return true;
        return !askOverride(url);
    }

private:
    static inline const QString paintedMark = QStringLiteral("civora-painted:");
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

// Watches the widget that shows the page's frames for its next paint.
class PaintWatch : public QObject {
public:
    using QObject::QObject;
    std::function<void()> painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && painted) std::exchange(painted, nullptr)();
        return false;
    }
};

// The Qt side of a web view.
struct WebViewImpl : View::Impl {
    explicit WebViewImpl(QWebEngineView* view) : View::Impl(view) { all().insert(this); }
    ~WebViewImpl() override { all().erase(this); }
    GuardedPage* page = nullptr;
    // A document was given and is not yet loaded and painted; `loads` tells
    // the answer for the latest document from one for an older one.
    bool settling = false;
    int loads = 0;

    // Never freed: views held by static modules end after every static of this file.
    static std::set<WebViewImpl*>& all() {
        static auto* views = new std::set<WebViewImpl*>;
        return *views;
    }
    void settled(int load) {
        if (load == loads) settling = false;
    }
};

// A page that does not answer its paint check in this time counts as painted.
constexpr int paintCheckMs = 5000;
// A page drawn before its paint check answered is on screen by then.
constexpr int drawnWithinMs = 300;

}  // namespace

bool anyWebViewSettling() {
    // A hidden page draws nothing, so only those in sight are waited for.
    for (const WebViewImpl* view : WebViewImpl::all())
        if (view->settling && view->widget && view->widget->isVisible()) return true;
    return false;
}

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
    // Loaded is not yet shown: when a third animation frame begins after the
    // load, the page has drawn its first; the widget that shows the frames
    // then paints it (unless it already did: a short wait covers that).
    std::weak_ptr<WebView> weak = view;
    auto settle = [weak](int load) {
        if (auto v = weak.lock()) static_cast<WebViewImpl*>(v->impl())->settled(load);
    };
    auto* watch = new PaintWatch(state->page);
    state->page->painted = [widget, watch, settle](int load) {
        QWidget* shown = widget->focusProxy();
        if (!shown) return settle(load);
        shown->installEventFilter(watch);
        watch->painted = [settle, load] { settle(load); };
        QTimer::singleShot(drawnWithinMs, watch, [settle, load] { settle(load); });
    };
    QObject::connect(state->page, &QWebEnginePage::loadFinished, state->page, [weak, settle] {
        auto v = weak.lock();
        if (!v) return;
        auto* state = static_cast<WebViewImpl*>(v->impl());
        if (state->page->isLoading()) return;  // a newer document is on its way
        const int load = state->loads;
        state->page->runJavaScript(
            QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame("
                           "() => console.log('civora-painted:%1'))))")
                .arg(load),
            QWebEngineScript::ApplicationWorld);
        QTimer::singleShot(paintCheckMs, state->page, [settle, load] { settle(load); });
    });
    view->setEvents(module, prefix);
    return view;
}

void WebView::loadHtml(const std::string& html) {
    html_ = html;
    auto* impl = static_cast<WebViewImpl*>(this->impl());
    if (!impl->widget) return;
    impl->settling = true;
    ++impl->loads;
    impl->page->setHtml(QString::fromStdString(html), assetBaseUrl());
}

const std::string& WebView::html() const { return html_; }

std::string WebView::baseUrl() { return assetBaseUrl().toString().toStdString(); }

}  // namespace platform
