#include "web_engine_start_qt.h"

#include <QApplication>
#include <QEvent>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "layout.h"
#include "log.h"
#include "web_engine_qt.h"

// Exported by Qt's GUI library: sets the application-wide GL context (Qt's
// own declaration is in a private header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace platform::webengine {

namespace {

// Without a window to wait for, the engine comes up this long after the first web view.
constexpr int kWindowlessStartMs = 1000;

// Qt WebEngine draws through the application-wide GL context, which Qt makes
// while the application object is made only when asked to before; made that
// early it delays the first frame by as much as the engine itself. It is made
// here instead, when the engine comes up.
void makeSharedGlContext() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

// Loads the engine's plugin from the program's folder; null, logged, when it cannot.
WebEngine* loadEngine() {
    makeSharedGlContext();
    QLibrary plugin(QCoreApplication::applicationDirPath() + "/" + CIVORA_WEBENGINE_PLUGIN);
    auto entry = reinterpret_cast<WebEngineEntry>(plugin.resolve(webEngineEntryName));
    if (!entry) {
        log("Web engine unavailable: " + plugin.errorString().toStdString());
        return nullptr;
    }
    return entry(WebEngineServices{[](const std::string& text) { log(text); }, assetsDir()});
}

// Watches for the first frame of a window, then brings the engine up.
class EngineStart : public QObject {
public:
    void request() {
        if (up_ || requested_) return;
        requested_ = true;
        qApp->installEventFilter(this);
        QTimer::singleShot(kWindowlessStartMs, this, [this] { startUnlessAWindowIsComing(); });
    }

    void add(QObject* context, std::function<void()> ready) {
        if (up_) {
            ready();
            return;
        }
        waiters_.push_back({context, std::move(ready)});
        request();
    }

    void releasePages() {
        if (engine_) engine_->releasePages();
    }

    bool up() const { return up_; }
    WebEngine* engine() const { return engine_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window's first paint is flushed to the screen before the next turn of the loop.
        if (event->type() == QEvent::Paint && !scheduled_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window()->isVisible()) schedule();
        }
        return false;
    }

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> ready;
    };

    void schedule() {
        scheduled_ = true;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { bringUp(); });
    }

    // A window shown but not painted yet is still waited for.
    void startUnlessAWindowIsComing() {
        if (scheduled_) return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                QTimer::singleShot(kWindowlessStartMs, this, [this] { startUnlessAWindowIsComing(); });
                return;
            }
        }
        schedule();
    }

    void bringUp() {
        engine_ = loadEngine();
        up_ = true;
        // A waiter may make another web view: it then runs at once.
        std::vector<Waiter> waiting;
        waiting.swap(waiters_);
        for (Waiter& waiter : waiting)
            if (waiter.context) waiter.ready();
    }

    bool up_ = false;
    bool requested_ = false;
    bool scheduled_ = false;
    std::vector<Waiter> waiters_;
    WebEngine* engine_ = nullptr;
};

EngineStart& engineStart() {
    static EngineStart* start = new EngineStart;  // lives as long as the process
    return *start;
}

}  // namespace

void whenStarted(QObject* context, std::function<void()> ready) { engineStart().add(context, std::move(ready)); }

bool started() { return engineStart().up(); }

WebEngine* engine() { return engineStart().engine(); }

void releasePages() { engineStart().releasePages(); }

}  // namespace platform::webengine
