#pragma once
// Draws map tiles of the demo town from a small description of its streets,
// river, squares and parks in latitude and longitude (demo/map/orvenzo.json):
// 256 x 256 RGB pixels in the z/x/y Web Mercator scheme, anti-aliased.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

// One shape of the town: a filled area or a line of a given kind.
struct TownShape {
    std::string kind;                            // area: park, water, square; line: street, main, river, rail
    bool area = false;
    std::vector<std::array<double, 2>> points;   // [lat, lon]
};

// The town's shapes in drawing order: areas first, then lines by kind.
struct TownMap {
    std::vector<TownShape> shapes;
    // Reads {"areas": [{"kind", "points"}], "lines": [{"kind", "points"}]};
    // throws std::runtime_error for a malformed description.
    static TownMap fromJson(const nlohmann::json& description);
};

// The RGB pixels (row by row, 3 bytes each) of tile z/x/y.
std::vector<std::uint8_t> renderTile(const TownMap& town, int z, int x, int y);

// A PNG file (8-bit RGB) of width x height pixels.
std::string encodePng(const std::vector<std::uint8_t>& rgb, int width, int height);

}  // namespace devserver
