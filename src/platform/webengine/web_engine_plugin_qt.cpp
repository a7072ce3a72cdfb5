// The web engine plugin: Qt WebEngine behind the runtime's web views. Its
// pages let through only the load of the documents they were given; every
// other navigation (link, form, frame, script redirect, new window) asks the
// owning web view at once with the absolute address, and a true answer
// cancels it.

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "asset_scheme_qt.h"
#include "web_engine_qt.h"
#include "web_page_guard_qt.h"

namespace platform {

namespace {

// A page that does not answer its paint check in this time counts as shown.
constexpr int paintCheckMs = 5000;
// A page drawn before its paint check answered is on screen by then.
constexpr int drawnWithinMs = 300;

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

// A page that asks its owner before going anywhere but its own document, and
// tells it when each document it was given is on screen.
class GuardedPage : public ScriptBoundPage {
public:
    GuardedPage(QWebEngineView* view, WebPageOwner owner, const WebEngineServices& services)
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
        // The engine never asks before an "about:" address in the main frame,
        // so a document could blank itself unasked: it is given back once.
        connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
            if (url.scheme() != "about" || document_.isEmpty() || restored_) return;
            restored_ = true;
            this->owner().note("Web page: went to " + url.toString().left(100).toStdString() + ", its document is shown again");
            QTimer::singleShot(0, this, [this] {
                restoring_ = true;
                setHtml(document_, assetBaseUrl());
            });
        });
        // Loaded is not yet shown: when a third animation frame begins after
        // the load, the page has drawn its first; the widget that shows the
        // frames then paints it (unless it already did: a short wait covers that).
        connect(this, &QWebEnginePage::loadFinished, this, [this] {
            if (isLoading()) return;  // a newer document is on its way
            const int load = latestLoad;
            runJavaScript(QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() => "
                                         "requestAnimationFrame(() => console.log('%1%2'))))")
                              .arg(paintedMark)
                              .arg(load),
                          QWebEngineScript::ApplicationWorld);
            QTimer::singleShot(paintCheckMs, this, [this, load] { this->owner().shown(load); });
        });
    }

    void load(const QString& html, int number) {
        latestLoad = number;
        document_ = html;
        restored_ = false;
        setHtml(html, assetBaseUrl());
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (!message.startsWith(paintedMark)) return;
        const int load = message.mid(paintedMark.size()).toInt();
        QWidget* shown = view_ ? view_->focusProxy() : nullptr;
        if (!shown) return owner().shown(load);
        shown->installEventFilter(&paintWatch_);
        paintWatch_.painted = [this, load] { owner().shown(load); };
        QTimer::singleShot(drawnWithinMs, this, [this, load] { owner().shown(load); });
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // Loads the view itself started (setHtml, setUrl) come as typed; no
        // document can make one, so these are the document's own load.
        if (isMainFrame && type == NavigationTypeTyped) {
            // A document given back is not a new one: it gets no new untapped address.
            if (!std::exchange(restoring_, false)) owner().documentLoading();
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

    static inline const QString paintedMark = QStringLiteral("civora-painted:");
    const WebEngineServices& services_;
    QPointer<QWebEngineView> view_ = qobject_cast<QWebEngineView*>(parent());
    PaintWatch paintWatch_;
    int latestLoad = 0;
    QString document_;       // the latest document given
    bool restored_ = false;  // it was given back after the page left it
    bool restoring_ = false;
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
        // A page here takes taps and scrolls only: no desktop menu.
        view->setContextMenuPolicy(Qt::NoContextMenu);
        auto* page = new GuardedPage(view, std::move(owner), services_);
        pages_.emplace_back(page);
        view->setPage(page);
        return view;
    }

    void loadHtml(QWidget* view, const QString& html, int load) override {
        auto* engineView = qobject_cast<QWebEngineView*>(view);
        if (auto* page = engineView ? dynamic_cast<GuardedPage*>(engineView->page()) : nullptr) page->load(html, load);
    }

    WebPageScroll scrollOf(QWidget* view) const override {
        auto* engineView = qobject_cast<QWebEngineView*>(view);
        const QWebEnginePage* page = engineView ? engineView->page() : nullptr;
        if (!page) return {};
        // The page counts in its own pixels, which its zoom enlarges on screen;
        // a part of a pixel past the view is no room to scroll.
        const double zoom = page->zoomFactor();
        const QSizeF shown = QSizeF(engineView->size()) / zoom;
        const QSizeF contents = page->contentsSize();
        const QPointF end(std::max(0.0, std::floor(contents.width() - shown.width())),
                          std::max(0.0, std::floor(contents.height() - shown.height())));
        return {page->scrollPosition() * zoom, end * zoom};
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
