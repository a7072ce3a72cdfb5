#include "tile_pauses.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

namespace platform::maptiles {

namespace {

std::vector<std::string> tokens(const std::string& text, const std::string& separators) {
    std::vector<std::string> out;
    std::string token;
    for (char c : text) {
        if (separators.find(c) == std::string::npos) {
            token += c;
        } else if (!token.empty()) {
            out.push_back(token);
            token.clear();
        }
    }
    if (!token.empty()) out.push_back(token);
    return out;
}

bool digitsOnly(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A month's number from its English abbreviation, 0 when it is none.
unsigned monthNumber(const std::string& name) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (unsigned i = 0; i < 12; ++i)
        if (name == names[i]) return i + 1;
    return 0;
}

// Seconds of the day from "hh:mm:ss", none when malformed.
std::optional<int> secondsOfDay(const std::string& text) {
    const std::vector<std::string> parts = tokens(text, ":");
    if (parts.size() != 3 || text.size() != 8) return std::nullopt;
    for (const std::string& part : parts)
        if (part.size() != 2 || !digitsOnly(part)) return std::nullopt;
    const int h = std::stoi(parts[0]), m = std::stoi(parts[1]), s = std::stoi(parts[2]);
    if (h > 23 || m > 59 || s > 60) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

}  // namespace

std::int64_t pauseAfter(int failures) {
    std::int64_t pause = firstPauseMs;
    for (int i = 1; i < failures && pause < longestPauseMs; ++i) pause *= 2;
    return std::min(pause, longestPauseMs);
}

void TilePauses::failed(TileKey key, std::int64_t now) {
    if (!tiles_.contains(key) && tiles_.size() >= rememberedFailures) forgetOne();
    Failures& tile = tiles_[key];
    tile.count = std::min(tile.count + 1, 64);
    tile.until = now + pauseAfter(tile.count);
}

void TilePauses::forgetOne() {
    tiles_.erase(std::min_element(tiles_.begin(), tiles_.end(),
                                  [](const auto& a, const auto& b) { return a.second.until < b.second.until; }));
}

void TilePauses::answered(TileKey key) {
    tiles_.erase(key);
    server_ = {};
}

void TilePauses::refused(std::int64_t now, std::optional<std::int64_t> retryAfterMs) {
    if (now < server_.until) {
        if (retryAfterMs) server_.until = std::max(server_.until, now + *retryAfterMs);
        return;
    }
    server_.count = std::min(server_.count + 1, 64);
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

std::optional<std::int64_t> httpDateMs(const std::string& text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
    // "Sun Nov  6 08:49:37 1994": in all three the day comes before the year.
    unsigned month = 0;
    std::optional<int> seconds;
    std::vector<std::string> numbers;
    for (const std::string& token : tokens(text, " ,-")) {
        if (digitsOnly(token)) {
            numbers.push_back(token);
        } else if (const unsigned m = monthNumber(token)) {
            if (month) return std::nullopt;
            month = m;
        } else if (token.find(':') != std::string::npos) {
            if (seconds) return std::nullopt;
            seconds = secondsOfDay(token);
            if (!seconds) return std::nullopt;
        }
    }
    if (!month || !seconds || numbers.size() != 2 || numbers[0].size() > 2) return std::nullopt;
    const std::string& yearText = numbers[1];
    if (yearText.size() != 2 && yearText.size() != 4) return std::nullopt;
    int year = std::stoi(yearText);
    if (yearText.size() == 2) year += year < 70 ? 2000 : 1900;
    namespace chrono = std::chrono;
    const chrono::year_month_day date{chrono::year{year}, chrono::month{month},
                                      chrono::day{static_cast<unsigned>(std::stoi(numbers[0]))}};
    if (!date.ok()) return std::nullopt;
    const auto midnight = chrono::sys_days{date}.time_since_epoch();
    return chrono::duration_cast<chrono::milliseconds>(midnight).count() + std::int64_t{*seconds} * 1000;
}

std::optional<std::int64_t> retryAfterMs(const std::string& value, std::int64_t nowMs) {
    const std::vector<std::string> words = tokens(value, " \t");
    std::int64_t wait = 0;
    if (words.size() == 1 && digitsOnly(words[0])) {
        // More digits than a pause can need only say "as long as you may".
        wait = words[0].size() > 9 ? longestPauseMs : std::stoll(words[0]) * 1000;
    } else if (const auto date = httpDateMs(value)) {
        wait = *date - nowMs;
    } else {
        return std::nullopt;
    }
    return std::clamp(wait, shortestRefusalMs, longestPauseMs);
}

}  // namespace platform::maptiles
