#pragma once
// How long a map tile whose answer failed, or a tile server that refused to
// answer, is left alone before the map asks again, as a well-behaved map
// client does: tile servers block clients that repeat a request they cannot
// serve.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "maptiles.h"

namespace platform::maptiles {

constexpr std::int64_t firstPauseMs = 5000;
constexpr std::int64_t longestPauseMs = 5 * 60 * 1000;
// The least a refusing server is given, whatever it asks for: a Retry-After
// of 0 or of a past date must not set the requests running as fast as the
// server answers.
constexpr std::int64_t shortestRefusalMs = 1000;
// Failed tiles remembered at most; past that the one whose pause ends first is forgotten.
constexpr std::size_t rememberedFailures = 1024;

// The pauses of failed tiles and of a refusing server, on a steady clock in ms.
// A tile waits firstPauseMs after its first failure, twice as long after each
// further one, up to longestPauseMs; an answer forgets its failures. A refusal
// pauses every tile of the server for as long as it asks (or, when it does not
// say, as a tile's failure would), whatever answers come in meanwhile, and a
// refusal that comes while that pause runs does not lengthen it unless it asks
// for more.
class TilePauses {
public:
    void failed(TileKey key, std::int64_t now);
    // The tile was answered: its failures are forgotten, and the server's
    // refusals in a row too once their pause has ended.
    void answered(TileKey key, std::int64_t now);
    // `retryAfterMs`: what the server asked for (see retryAfterMs()), if anything.
    void refused(std::int64_t now, std::optional<std::int64_t> retryAfterMs);

    bool paused(TileKey key, std::int64_t now) const;
    // When the first pause that still runs at `now` ends; none when none runs.
    std::optional<std::int64_t> nextEnd(std::int64_t now) const;
    void clear();

private:
    struct Failures {
        int count = 0;
        std::int64_t until = 0;
    };
    void forgetOne();

    std::map<TileKey, Failures> tiles_;
    Failures server_;  // its refusals in a row
};

// The pause after `failures` failures in a row (at least one).
std::int64_t pauseAfter(int failures);

// The wait a Retry-After value asks for, in ms: delay seconds (digits only),
// or an HTTP date read against `nowMs` (ms since 1970 UTC, the time the answer was sent).
// Kept between shortestRefusalMs and longestPauseMs, so that no server stalls
// the map for longer; none when the value is neither.
std::optional<std::int64_t> retryAfterMs(const std::string& value, std::int64_t nowMs);

}  // namespace platform::maptiles
