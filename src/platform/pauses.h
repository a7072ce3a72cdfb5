#pragma once
// Waiting before asking again, as the map's tiles and the messaging client
// do: a pause that doubles with each failure in a row up to a bound, and the
// steady clock such pauses are read against, which tests hold still and move on.

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace platform {

// `first`, doubled `doublings` times, but never more than `longest`.
constexpr std::int64_t doubledPause(std::int64_t first, std::int64_t longest, int doublings) {
    std::int64_t pause = first;
    for (int i = 0; i < doublings && pause < longest; ++i) pause *= 2;
    return std::min(pause, longest);
}

// How many doublings take `first` to `longest`: doubling further only passes it.
constexpr int doublingsToReach(std::int64_t first, std::int64_t longest) {
    int doublings = 0;
    for (std::int64_t pause = first; pause > 0 && pause < longest; pause *= 2) ++doublings;
    return doublings;
}

// Steady time in ms; a test may hold it still and move it on.
class PauseClock {
public:
    std::int64_t now() const { return (held_ ? heldAt_ : steady()) + offset_; }
    // Holding or letting go leaves the time where it is.
    void hold(bool held) {
        const std::int64_t at = now();
        held_ = held;
        heldAt_ = steady();
        offset_ = at - heldAt_;
    }
    void pass(std::int64_t ms) { offset_ += ms; }

private:
    static std::int64_t steady() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    bool held_ = false;
    std::int64_t heldAt_ = 0;
    std::int64_t offset_ = 0;
};

}  // namespace platform
