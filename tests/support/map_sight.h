#pragma once
// A map view worked out apart from the runtime's own tile math, so that tests
// and benchmarks check the map against it: which tiles a view shows and where
// their squares lie.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>

namespace testsupport {

using Tile = std::tuple<int, int, int>;  // zoom, x, y

// A view of the map as Web Mercator lays it out: the tiles it shows and where.
struct MapSight {
    double lat = 0;
    double lon = 0;
    int zoom = 0;
    double width = 0;  // in dip
    double height = 0;

    // The world pixel of the view's centre at its zoom.
    std::pair<double, double> centre() const {
        const double size = 256 * std::pow(2.0, zoom);
        const double phi = lat * std::numbers::pi / 180;
        return {(lon + 180) / 360 * size,
                size / 2 - size / (2 * std::numbers::pi) * std::log(std::tan(std::numbers::pi / 4 + phi / 2))};
    }
    std::set<Tile> tiles() const {
        const auto [cx, cy] = centre();
        std::set<Tile> out;
        for (int x = static_cast<int>(std::floor((cx - width / 2) / 256)); x * 256 < cx + width / 2; ++x)
            for (int y = static_cast<int>(std::floor((cy - height / 2) / 256)); y * 256 < cy + height / 2; ++y)
                out.insert({zoom, x, y});
        return out;
    }
    // Where the middle of a tile's square lies in the view.
    std::pair<double, double> middleOf(const Tile& t) const {
        const auto [cx, cy] = centre();
        return {std::get<1>(t) * 256 + 128 - cx + width / 2, std::get<2>(t) * 256 + 128 - cy + height / 2};
    }
    // A point of the tile's square inside the view.
    std::pair<double, double> insideOf(const Tile& t) const {
        auto [x, y] = middleOf(t);
        return {std::clamp(x, 2.0, width - 3), std::clamp(y, 2.0, height - 3)};
    }
    // The tile under the centre of the view.
    Tile centreTile() const {
        const auto [cx, cy] = centre();
        return {zoom, static_cast<int>(cx / 256), static_cast<int>(cy / 256)};
    }
};

}  // namespace testsupport
