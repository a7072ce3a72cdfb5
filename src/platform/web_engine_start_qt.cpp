#include "web_engine_start_qt.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

#include <vector>

#include "web_schemes_qt.h"

namespace platform::webengine {

namespace {

// Without a window to wait for, the engine comes up this long after the first web view.
constexpr int kWindowlessStartMs = 1000;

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

    void track(QWebEnginePage* page) { pages_.emplace_back(page); }

    void releasePages() {
        for (const QPointer<QWebEnginePage>& page : pages_) delete page.data();
        pages_.clear();
    }

    bool up() const { return up_; }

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
        installAssetScheme(*QWebEngineProfile::defaultProfile());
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
    std::vector<QPointer<QWebEnginePage>> pages_;
};

EngineStart& engineStart() {
    static EngineStart* start = new EngineStart;  // lives as long as the process
    return *start;
}

}  // namespace

void whenStarted(QObject* context, std::function<void()> ready) { engineStart().add(context, std::move(ready)); }

bool started() { return engineStart().up(); }

void track(QWebEnginePage* page) { engineStart().track(page); }

void releasePages() { engineStart().releasePages(); }

}  // namespace platform::webengine
