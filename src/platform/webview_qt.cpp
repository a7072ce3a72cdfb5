// The web view. Its widget holds the web engine's view once the engine is up
// (right after the window's first frame); what is asked of the view before
// then is kept and done in order when its page exists. The page lets through
// only the load of the documents it was given; every other navigation raises
// `OverrideUrl` at once with the absolute address, and a true answer cancels it.
// A drag scrolls the page as far as it runs, and no further.

#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "drag_qt.h"
#include "outside_opens.h"
#include "view_impl_qt.h"
#include "web_engine_qt.h"
#include "web_page_policy.h"
#include "web_engine_start_qt.h"
#include "webview.h"
#include "webview_state_qt.h"

namespace platform {

namespace {

// The widget of a web view: holds the engine's view, at its own size, once
// the engine is up. A drag moves the page by the wheel events the engine
// scrolls by, aimed where the press was.
class WebHost : public StyledWidget, public DragScrollable {
public:
    QPointer<QWidget> engineView;
    WebEngine* engine = nullptr;

    WebPageScroll pageScroll() const { return engine && engineView ? engine->scrollOf(engineView) : WebPageScroll{}; }

    bool scrollsAlong(Qt::Orientation axis) const override {
        const QPointF end = pageScroll().end;
        return (axis == Qt::Horizontal ? end.x() : end.y()) > 0;
    }
    void dragStarts(QWidget* pressed, QPointF at) override {
        input_ = pressed;
        at_ = at;
        position_ = pageScroll().position;
        rest_ = {};
    }
    QPointF scrollContentBy(QPointF delta) override;
    QObject* asObject() override { return this; }

    // The last tap the page took: its event time and where it was pressed, in the window.
    struct Tap {
        ulong time;
        QPointF at;
    };
    std::optional<Tap> lastTap;

protected:
    void resizeEvent(QResizeEvent* event) override {
        if (engineView) engineView->setGeometry(rect());
        StyledWidget::resizeEvent(event);
    }

private:
    QPointer<QWidget> input_;  // the engine's widget that took the press
    QPointF at_;
    // Where the page goes with the wheel events sent so far: the page tells
    // its scroll only some frames after it moved.
    QPointF position_;
    QPointF rest_;  // wheel units not yet sent
};

// The part of a move by `by` from `at` that stays within 0 to `end`, never turned around.
double withinPage(double at, double by, double end) {
    return by > 0 ? std::max(0.0, std::min(by, end - at)) : std::min(0.0, std::max(by, -at));
}

QPointF WebHost::scrollContentBy(QPointF delta) {
    if (!input_) return {};
    // The end as the page last told it: a page that grows lets the drag on.
    const QPointF end = pageScroll().end;
    const QPointF move(withinPage(position_.x(), delta.x(), end.x()), withinPage(position_.y(), delta.y(), end.y()));
    if (move.isNull()) return {};
    position_ += move;
    // The engine scrolls a number of lines of 20 px for each notch of 120.
    const double pixelsPerUnit = QGuiApplication::styleHints()->wheelScrollLines() * 20.0 / 120.0;
    rest_ -= move / pixelsPerUnit;
    const QPoint units(static_cast<int>(std::trunc(rest_.x())), static_cast<int>(std::trunc(rest_.y())));
    if (!units.isNull()) {
        rest_ -= QPointF(units);
        QWheelEvent wheel(at_, input_->mapToGlobal(at_), QPoint(), units, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(input_, &wheel);
    }
    return move;
}

// The Qt side of a web view.
struct WebViewImpl : View::Impl {
    explicit WebViewImpl(WebHost* host) : View::Impl(host), host(host) { all().insert(this); }
    ~WebViewImpl() override { all().erase(this); }
    QPointer<WebHost> host;
    // A document was given and is not yet loaded and drawn; `loads` tells the
    // answer for the latest document from one for an older one.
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
    WebEngine* engine = nullptr;
    // What the documents may send outside; shared with the page's callbacks.
    std::shared_ptr<WebPagePolicy> policy = std::make_shared<WebPagePolicy>();
    std::vector<std::function<void()>> pending;  // asked before the page existed

    void onPage(std::function<void()> call) {
        if (host && host->engineView)
            call();
        else
            pending.push_back(std::move(call));
    }

    // Makes the engine's view and its page, then does what was asked of it so far.
    void makePage(const std::weak_ptr<View>& owner) {
        engine = webengine::engine();
        if (!engine || !host) {
            // Without an engine nothing will load: nobody waits for it.
            settling = false;
            return;
        }
        WebPageOwner pageOwner{
            [owner, policy = policy](const std::string& url) {
                auto view = owner.lock();
                if (!view) return true;
                // What the handler opens outside is put to the page's policy.
                const OutsideOpenScope scope(*policy);
                return view->raise("OverrideUrl", {Value(url)}).toBool();
            },
            [policy = policy] { policy->documentLoading(); },
            [policy = policy] { policy->tapped(); },
            [policy = policy](const std::string& line) { policy->note(line); },
            [owner](int load) {
                if (auto view = owner.lock()) static_cast<WebViewImpl*>(view->impl())->settled(load);
            }};
        QWidget* engineView = engine->createView(host, std::move(pageOwner));
        engineView->setGeometry(host->rect());
        engineView->show();
        host->engineView = engineView;
        host->engine = engine;
        std::vector<std::function<void()>> calls;
        calls.swap(pending);
        for (auto& call : calls) call();
    }
};

}  // namespace

QPointF webPageScrolled(const WebView& view) {
    const auto* impl = static_cast<const WebViewImpl*>(view.impl());
    return impl->host ? impl->host->pageScroll().position : QPointF();
}

bool pageTakesTap(QWidget* page, ulong time, QPointF at) {
    auto* host = dynamic_cast<WebHost*>(page);
    if (!host) return true;
    const std::optional<WebHost::Tap>& last = host->lastTap;
    if (last && withinDoubleTapTime(last->time, time) &&
        (at - last->at).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance())
        return false;
    host->lastTap = WebHost::Tap{time, at};
    return true;
}

bool anyWebViewSettling() {
    // A hidden page draws nothing, so only those in sight are waited for.
    for (const WebViewImpl* view : WebViewImpl::all())
        if (view->settling && view->widget && view->widget->isVisible()) return true;
    return false;
}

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
    impl->settling = true;
    const int load = ++impl->loads;
    impl->onPage([impl, html, load] {
        if (impl->host && impl->host->engineView)
            impl->engine->loadHtml(impl->host->engineView, QString::fromStdString(html), load);
    });
}

const std::string& WebView::html() const { return html_; }

bool WebView::hasPage() const {
    const auto* impl = static_cast<const WebViewImpl*>(this->impl());
    return impl->host && impl->host->engineView;
}

std::string WebView::baseUrl() { return assetBaseAddress; }

}  // namespace platform
