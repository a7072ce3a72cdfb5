#include "screen/stepped_animations.h"

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <algorithm>

namespace stepped {

// The animations' clock: it counts only the time it is told.
class SteppedAnimations::Clock : public QAnimationDriver {
public:
    qint64 elapsed() const override { return now_; }
    void step(int ms) {
        now_ += ms;
        if (isRunning()) advanceAnimation();
    }

protected:
    // Animations count from the moment the clock starts again.
    void start() override {
        now_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
};

SteppedAnimations::SteppedAnimations() : clock_(std::make_unique<Clock>()) { clock_->install(); }

SteppedAnimations::~SteppedAnimations() { clock_->uninstall(); }

void SteppedAnimations::advance(int ms) {
    constexpr int frameMs = 16;
    for (int done = 0; done < ms; done += frameMs) {
        // Animations started since the last frame join on a turn of the loop.
        QCoreApplication::processEvents();
        clock_->step(std::min(frameMs, ms - done));
    }
    QCoreApplication::processEvents();
}

}  // namespace stepped
