#include "runtime.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <exception>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "error.h"
#include "messaging_qt.h"
#include "web_engine_start_qt.h"

namespace platform {

namespace {

// Once a web page has been in the window, Qt composes every frame through
// OpenGL and copies the window's image (about 1 MB) twice per frame. With
// glibc's defaults each copy maps fresh pages and hands them back at once, so
// a frame spends much of its time in page faults: buffers of a few MB stay in
// the heap instead, and up to 16 MB of free heap is kept for the next frame.
void keepFrameBuffersInHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

}  // namespace

// The Qt application behind the runtime.
struct Runtime::Impl {
    std::unique_ptr<QApplication> app;
};

Runtime::Runtime(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    if (QCoreApplication::instance()) throw Error("The runtime was already created.");
    keepFrameBuffersInHeap();
    QCoreApplication::setApplicationName("Civora");
    QCoreApplication::setApplicationVersion(CIVORA_VERSION);
    impl_->app = std::make_unique<QApplication>(argc, argv);
}

// Messaging clients end while the application they post to is still there;
// web pages go before the engine's profile, which goes with the application.
Runtime::~Runtime() {
    endMessaging();
    webengine::releasePages();
}

int Runtime::exec() { return impl_->app->exec(); }

void Runtime::quit(int code) { impl_->app->exit(code); }

void Runtime::processEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

bool Runtime::runUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QDeadlineTimer deadline(std::max(timeoutMs, 0));
    QEventLoop loop;
    QTimer poll;
    bool reached = false;
    std::exception_ptr failure;
    // The predicate is checked between events; an error in it ends the run and is rethrown.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        try {
            reached = done();
        } catch (...) {
            failure = std::current_exception();
        }
        if (reached || failure || deadline.hasExpired()) loop.quit();
    });
    poll.start(2);
    loop.exec();
    if (failure) std::rethrow_exception(failure);
    return reached;
}

}  // namespace platform
