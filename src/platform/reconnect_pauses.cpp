/*
 * Turns the row of failed attempts into a jittered, doubling pause; a steady connection or reset
 * restarts it.
 */
#include "reconnect_pauses.h"

#include <algorithm>
#include <cmath>

#include "pauses.h"

namespace platform {

namespace {

// Doubling past this many steps only passes the longest pause.
constexpr int doublings = doublingsToReach(firstReconnectPauseMs, longestReconnectPauseMs);

}  // namespace

std::int64_t ReconnectPauses::next(double random) {
    const std::int64_t step = doubledPause(firstReconnectPauseMs, longestReconnectPauseMs, row_);
    // Random 0 gives share 0.8 and random 1 gives 1.2: 800 ms to 1200 ms at first.
    const double share = 1.0 - reconnectPauseSpread + 2.0 * reconnectPauseSpread * std::clamp(random, 0.0, 1.0);
    row_ = std::min(row_ + 1, doublings);
    // At the top step 36000 is cut to 30000, so late pauses fall between 24 and 30 s.
    return std::min<std::int64_t>(std::llround(static_cast<double>(step) * share), longestReconnectPauseMs);
}

void ReconnectPauses::connectionEnded(std::int64_t heldMs) {
    if (heldMs >= steadyConnectionMs) row_ = 0;
}

}  // namespace platform
