#pragma once
// Animations that run on only when a test says: while a SteppedAnimations
// lives, the application's animations (glides, settles, slides) stand still
// but for advance(), so a test looks at a motion midway however slowly the
// machine runs. Waiting for idle waits in vain meanwhile.

#include <memory>

namespace stepped {

class SteppedAnimations {
public:
    SteppedAnimations();
    ~SteppedAnimations();
    SteppedAnimations(const SteppedAnimations&) = delete;
    SteppedAnimations& operator=(const SteppedAnimations&) = delete;

    // Runs every animation on by `ms`, a display frame (16 ms) at a time.
    void advance(int ms);

private:
    class Clock;
    std::unique_ptr<Clock> clock_;
};

}  // namespace stepped
