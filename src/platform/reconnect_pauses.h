#pragma once
// How long the messaging client waits before it connects again by itself,
// as a phone's push service keeps itself connected: near a second after a
// failed attempt or a lost connection, twice as long after each further one
// in a row, never more than half a minute. Each pause is spread a little at
// random, so that clients cut off together do not all come back at once.

#include <cstdint>

namespace platform {

constexpr std::int64_t firstReconnectPauseMs = 1000;
constexpr std::int64_t longestReconnectPauseMs = 30000;
// A pause falls between this share of its step and as much above it (0.8 s to 1.2 s at first).
constexpr double reconnectPauseSpread = 0.2;
// A connection that held this long was a good one: the next pause is the first again.
constexpr std::int64_t steadyConnectionMs = 30000;

// The attempts in a row that came to nothing, and the pause before the next one.
class ReconnectPauses {
public:
    // The pause before the next attempt, which counts as one more in the row;
    // `random` in [0, 1) picks where in its spread the pause falls.
    std::int64_t next(double random);
    // A connection ended after holding `heldMs`; only a steady one ends the row.
    void connectionEnded(std::int64_t heldMs);
    // The client was let go on purpose: the next row starts from the first pause.
    void reset() { row_ = 0; }

private:
    int row_ = 0;
};

}  // namespace platform
