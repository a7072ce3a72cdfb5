#pragma once
// Which map tiles to ask for, in what order, and which requests to drop.

#include <cstddef>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "maptiles.h"

namespace platform::maptiles {

// Which tile requests go out and which are dropped. Each map says which
// tiles it wants now, most wanted first; at most maxInFlight requests run at
// once, for the most wanted tiles (the maps take turns by rank); a request
// whose tile no map wants any more gives its place to a wanted tile waiting.
// A tile that waits out a pause stays wanted but takes no place.
class TileRequests {
public:
    explicit TileRequests(std::size_t maxInFlight) : maxInFlight_(maxInFlight) {}
    // The tiles `owner` wants now, most wanted first; replaces what it wanted before.
    void want(const void* owner, std::vector<TileKey> tiles);
    void forget(const void* owner);

    // The requests to drop and the tiles to ask for now; both count as done
    // (dropped ones leave the flight, started ones join it). A tile for which
    // `paused` holds is not asked for, and no request gives way to it.
    struct Step {
        std::vector<TileKey> drop;
        std::vector<TileKey> start;
    };
    Step next(const std::function<bool(const TileKey&)>& paused = {});
    // A request ended with its tile (or cannot be made): nobody wants the tile
    // until they say so again.
    void ended(TileKey key);
    // A request failed: the tile stays wanted, to be asked for once its pause has passed.
    void failed(TileKey key);

    // The owners that want a tile now.
    std::vector<const void*> wanting(TileKey key) const;
    const std::set<TileKey>& inFlight() const { return inFlight_; }
    void clear();

private:
    std::vector<TileKey> wantedInOrder() const;

    std::size_t maxInFlight_;
    std::vector<std::pair<const void*, std::vector<TileKey>>> wishes_;  // by owner, oldest owner first
    std::set<TileKey> inFlight_;
};

}  // namespace platform::maptiles
