/*
 * Tracks which tiles each owner wants and which requests are in flight, and on each next() turns
 * these into requests to drop and requests to start. want, forget and ended edit the owners' wish
 * lists; next merges them by rank, skips tiles in flight or paused, and fills the free places. It
 * frees more places by dropping in-flight requests that no one still wants. next updates inFlight_
 * itself, so the caller must carry out the returned Step.
 */
#include "tile_requests.h"

#include <algorithm>

namespace platform::maptiles {

void TileRequests::want(const void* owner, std::vector<TileKey> tiles) {
    // Replacing in place keeps the owner's turn in the rank order; only a new owner is appended
    // last.
    for (auto& [who, wanted] : wishes_)
        if (who == owner) {
            wanted = std::move(tiles);
            return;
        }
    wishes_.emplace_back(owner, std::move(tiles));
}

void TileRequests::forget(const void* owner) {
    std::erase_if(wishes_, [owner](const auto& wish) { return wish.first == owner; });
}

// Every owner's first tile, then every owner's second, and so on; each tile once.
std::vector<TileKey> TileRequests::wantedInOrder() const {
    std::vector<TileKey> order;
    std::set<TileKey> seen;
    // For example, with A wanting [1,2,3] and B wanting [2,4], rank 0 gives 1 and 2, rank 1 gives
    // 4 (2 is already seen), and rank 2 gives 3, so the order is [1,2,4,3].
    for (std::size_t rank = 0;; ++rank) {
        bool more = false;
        for (const auto& [owner, wanted] : wishes_) {
            if (rank >= wanted.size()) continue;
            more = true;
            if (seen.insert(wanted[rank]).second) order.push_back(wanted[rank]);
        }
        // The loop ends at the first rank no owner reaches; with no owners it returns an empty
        // order.
        if (!more) return order;
    }
}

TileRequests::Step TileRequests::next(const std::function<bool(const TileKey&)>& paused) {
    Step step;
    std::vector<TileKey> waiting;
    const std::vector<TileKey> wanted = wantedInOrder();
    for (const TileKey& key : wanted)
        if (!inFlight_.contains(key) && !(paused && paused(key))) waiting.push_back(key);
    // When more requests are in flight than the maximum, free is 0 rather than a wrapped-around
    // size_t.
    std::size_t free = maxInFlight_ > inFlight_.size() ? maxInFlight_ - inFlight_.size() : 0;
    if (waiting.size() > free) {
        const std::set<TileKey> stillWanted(wanted.begin(), wanted.end());
        for (const TileKey& key : inFlight_)
            if (!stillWanted.contains(key) && free + step.drop.size() < waiting.size()) step.drop.push_back(key);
        for (const TileKey& key : step.drop) inFlight_.erase(key);
        free += step.drop.size();
    }
    // waiting is in rank order, so the most wanted tiles take the free places.
    for (std::size_t i = 0; i < waiting.size() && i < free; ++i) {
        step.start.push_back(waiting[i]);
        inFlight_.insert(waiting[i]);
    }
    return step;
}

void TileRequests::ended(TileKey key) {
    inFlight_.erase(key);
    // The tile leaves every owner's list, not only one owner's.
    for (auto& [owner, wanted] : wishes_) std::erase(wanted, key);
}

// The wishes are kept, so the tile waits again once paused no longer holds for it.
void TileRequests::failed(TileKey key) { inFlight_.erase(key); }

std::vector<const void*> TileRequests::wanting(TileKey key) const {
    std::vector<const void*> owners;
    for (const auto& [owner, wanted] : wishes_)
        if (std::find(wanted.begin(), wanted.end(), key) != wanted.end()) owners.push_back(owner);
    return owners;
}

void TileRequests::clear() {
    wishes_.clear();
    inFlight_.clear();
}

}  // namespace platform::maptiles
