/*
 * Keeps a pause for each failed tile and one pause for the refusing server, each held as an end
 * time on a steady millisecond clock, and reads a Retry-After header into a wait. failed and
 * refused raise a count of failures in a row and set a new end, either from pauseAfter or from
 * what the server asked; answered forgets them; paused and nextEnd only read. Only the server
 * pause covers every tile. The tile map is capped by evicting the entry whose pause ends first.
 */
#include "tile_pauses.h"

#include <algorithm>
#include <string_view>

#include "http_date.h"
#include "pauses.h"

namespace platform::maptiles {

namespace {

bool digitsOnly(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::int64_t pauseAfter(int failures) { return doubledPause(firstPauseMs, longestPauseMs, failures - 1); }

void TilePauses::failed(TileKey key, std::int64_t now) {
    // Eviction happens only when a new key would grow a full map; a tile already remembered is
    // updated in place.
    if (!tiles_.contains(key) && tiles_.size() >= rememberedFailures) forgetOne();
    Failures& tile = tiles_[key];
    // The count is capped at 64, so endless failures cannot overflow it.
    tile.count = std::min(tile.count + 1, 64);
    tile.until = now + pauseAfter(tile.count);
}

void TilePauses::forgetOne() {
    // The smallest end is a pause that has already run out or will run out soonest. The scan is
    // linear over at most rememberedFailures entries.
    tiles_.erase(std::min_element(tiles_.begin(), tiles_.end(),
                                  [](const auto& a, const auto& b) { return a.second.until < b.second.until; }));
}

void TilePauses::answered(TileKey key, std::int64_t now) {
    tiles_.erase(key);
    // An answer to a tile asked for before the refusal says nothing of the
    // server now: its pause holds, and only an answer after it ends forgets it.
    if (now >= server_.until) server_ = {};
}

void TilePauses::refused(std::int64_t now, std::optional<std::int64_t> retryAfterMs) {
    // While a refusal pause runs, the count stays as it is. A Retry-After only lengthens the
    // pause: with until 10000, now 8000 and 1000 asked, max(10000, 9000) keeps 10000.
    if (now < server_.until) {
        if (retryAfterMs) server_.until = std::max(server_.until, now + *retryAfterMs);
        return;
    }
    server_.count = std::min(server_.count + 1, 64);
    // A stated Retry-After replaces the doubled pause, but the count still rises for the next
    // refusal without one.
    server_.until = now + retryAfterMs.value_or(pauseAfter(server_.count));
}

bool TilePauses::paused(TileKey key, std::int64_t now) const {
    if (now < server_.until) return true;
    const auto it = tiles_.find(key);
    return it != tiles_.end() && now < it->second.until;
}

std::optional<std::int64_t> TilePauses::nextEnd(std::int64_t now) const {
    std::optional<std::int64_t> first;
    auto consider = [&](std::int64_t until) {
        // Ends at or before now are skipped, so cleared or run-out entries never count.
        if (until > now && (!first || until < *first)) first = until;
    };
    consider(server_.until);
    for (const auto& [key, tile] : tiles_) consider(tile.until);
    return first;
}

void TilePauses::clear() {
    tiles_.clear();
    server_ = {};
}

std::optional<std::int64_t> retryAfterMs(const std::string& value, std::int64_t nowMs) {
    const std::string_view text = trimHeaderValue(value);
    std::int64_t wait = 0;
    if (digitsOnly(text)) {
        // Leading zeros say nothing; more digits than a pause can need only say "as long as you may".
        const std::string_view number = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
        // Nine digits at most, times 1000, stays well inside int64.
        wait = number.size() > 9 ? longestPauseMs : std::stoll(std::string(number)) * 1000;
    } else if (const auto date = httpDateMs(std::string(text))) {
        // A date already past gives a negative wait, which the clamp raises to shortestRefusalMs.
        wait = *date - nowMs;
    } else {
        return std::nullopt;
    }
    return std::clamp(wait, shortestRefusalMs, longestPauseMs);
}

}  // namespace platform::maptiles
