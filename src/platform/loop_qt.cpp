#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include "error.h"
#include "loop.h"

namespace platform {

namespace {

std::atomic<int> pending{0};

}  // namespace

void post(std::function<void()> fn) { postDelayed(0, std::move(fn)); }

void postDelayed(int ms, std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) throw Error("The runtime is not running: no main loop to post to.");
    ++pending;
    // A 0 ms single shot is a queued call: calls posted in a row run in that order.
    QTimer::singleShot(std::max(ms, 0), app, [fn = std::move(fn)] {
        --pending;
        runGuarded(fn);
    });
}

int pendingCalls() { return pending.load(); }

}  // namespace platform
