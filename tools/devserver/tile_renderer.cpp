/*
 * Turns a town description into PNG map tiles. fromJson reads the areas and lines into one ordered
 * list, and renderTile projects each shape into the pixels of tile z/x/y. For each shape it builds
 * a per-pixel coverage mask (scanline fill for areas, distance to the segments for lines) and
 * blends the style colour by that coverage. Line casings are drawn in a first pass and everything
 * else in a second. encodePng then wraps the RGB buffer in a minimal zlib-compressed PNG.
 */
#include "tile_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include <zlib.h>

namespace devserver {

namespace {

constexpr int kTile = 256;
constexpr int kSubRows = 4;  // scanlines per pixel row when filling areas

struct Rgb {
    std::uint8_t r, g, b;
};

// How a kind of shape is drawn: its colour, its width in metres (lines), the
// narrowest it gets in pixels, and an outline drawn under it.
struct Style {
    Rgb colour;
    double metres = 0;
    double minPixels = 0;
    Rgb casing{0, 0, 0};
    double casingPixels = 0;
};

const Rgb kBackground{0xF2, 0xEF, 0xE9};

// Areas only set a colour. Lines also set a width in metres and a floor in pixels, and street,
// main and any unknown kind get a 1-pixel casing; an unknown kind falls through to the white
// street style.
Style styleOf(const std::string& kind) {
    if (kind == "park") return {{0xC8, 0xE6, 0xB4}};
    if (kind == "water") return {{0xAA, 0xD3, 0xDF}};
    if (kind == "square") return {{0xE4, 0xDC, 0xD0}};
    if (kind == "river") return {{0xAA, 0xD3, 0xDF}, 24, 2};
    if (kind == "rail") return {{0x99, 0x99, 0x99}, 3, 1};
    if (kind == "main") return {{0xFC, 0xD6, 0xA4}, 14, 1.5, {0xC8, 0x9A, 0x5E}, 1};
    return {{0xFF, 0xFF, 0xFF}, 9, 1, {0xC9, 0xC2, 0xB6}, 1};
}

// A shape's points in pixels of the tile.
struct Point {
    double x, y;
};

std::vector<Point> toTilePixels(const TownShape& shape, int z, int x, int y) {
    const double size = kTile * std::pow(2.0, z);
    std::vector<Point> out;
    out.reserve(shape.points.size());
    for (const auto& [lat, lon] : shape.points) {
        // Latitude is clamped to the Web Mercator limit, where the projected world is square; the
        // world is 256·2^z pixels wide. At z=0, lat 0 and lon 0 give (128, 128). The tile's origin
        // is then subtracted, so points may lie outside 0..256 and are clipped while covering.
        const double phi = std::clamp(lat, -85.05112878, 85.05112878) * std::numbers::pi / 180;
        const double wx = (lon + 180) / 360 * size;
        const double wy = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * size;
        out.push_back({wx - x * kTile, wy - y * kTile});
    }
    return out;
}

// Metres per pixel at a latitude and zoom.
double metresPerPixel(double lat, int z) {
    // The equatorial value at zoom 0, halved at each zoom and scaled by cos(lat). At z=16 on the
    // equator this is about 2.39 m, and about 1.69 m at lat 45.
    return 156543.03392 * std::cos(lat * std::numbers::pi / 180) / std::pow(2.0, z);
}

void blend(std::vector<std::uint8_t>& rgb, const std::vector<float>& cover, Rgb c) {
    for (std::size_t i = 0; i < cover.size(); ++i) {
        const float a = cover[i];
        if (a <= 0) continue;
        std::uint8_t* p = &rgb[i * 3];
        // Linear mix toward the colour by coverage: background 242 toward 255 at a=0.5 gives
        // 248.5, rounded to 249.
        p[0] = static_cast<std::uint8_t>(std::lround(p[0] + (c.r - p[0]) * a));
        p[1] = static_cast<std::uint8_t>(std::lround(p[1] + (c.g - p[1]) * a));
        p[2] = static_cast<std::uint8_t>(std::lround(p[2] + (c.b - p[2]) * a));
    }
}

// Coverage of a closed polygon (even-odd), with fractional span ends.
void coverArea(const std::vector<Point>& pts, std::vector<float>& cover) {
    std::vector<double> crossings;
    for (int row = 0; row < kTile; ++row)
        for (int sub = 0; sub < kSubRows; ++sub) {
            // Four sub-scanlines per pixel row, at offsets .125, .375, .625 and .875.
            const double sy = row + (sub + 0.5) / kSubRows;
            crossings.clear();
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const Point a = pts[i], b = pts[(i + 1) % pts.size()];
                // The half-open test counts a vertex shared by two edges only once and skips
                // horizontal edges. The last point joins the first through the modulo, so polygons
                // need not repeat their start.
                if ((a.y <= sy) != (b.y <= sy)) crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            std::sort(crossings.begin(), crossings.end());
            // Sorted crossings are paired even-odd; an unpaired last crossing is ignored.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double from = std::clamp(crossings[i], 0.0, double(kTile));
                const double to = std::clamp(crossings[i + 1], 0.0, double(kTile));
                for (int px = static_cast<int>(from); px < kTile && px < to; ++px) {
                    // Each pixel gets the part of the span that lies inside it, divided by the
                    // sub-row count. A span from 10.3 to 12.5 gives pixel 10 0.7/4, pixel 11 1/4
                    // and pixel 12 0.5/4, so a fully covered pixel sums to 1.
                    const double part = std::min(to, px + 1.0) - std::max(from, double(px));
                    cover[row * kTile + px] += static_cast<float>(part / kSubRows);
                }
            }
        }
    // Coverage is capped at 1 before blending.
    for (float& c : cover) c = std::min(c, 1.0f);
}

// Coverage of a line of the given width: each pixel by its distance to the nearest segment.
void coverLine(const std::vector<Point>& pts, double width, std::vector<float>& cover) {
    const double half = width / 2;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Point a = pts[i], b = pts[i + 1];
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1)));
        // The segment's bounding box, grown by half the width plus one pixel, is clamped to the
        // tile. A segment wholly off the tile gives an empty range, and the loops do nothing.
        const int x1 = std::min(kTile - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1)));
        const int y1 = std::min(kTile - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1)));
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const double cx = px + 0.5, cy = py + 0.5;
                // t projects the pixel centre onto the segment and is clamped, so the distance is
                // taken to the nearest end beyond it. A zero-length segment measures from its
                // single point.
                double t = length2 > 0 ? ((cx - a.x) * dx + (cy - a.y) * dy) / length2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - cx, ey = a.y + t * dy - cy;
                const double d = std::sqrt(ex * ex + ey * ey);
                // A one-pixel ramp centred on the edge: with width 3 (half 1.5), d ≤ 1 gives full
                // coverage, d = 1.5 gives 0.5 and d ≥ 2 gives nothing.
                const float c = static_cast<float>(std::clamp(half + 0.5 - d, 0.0, 1.0));
                float& slot = cover[py * kTile + px];
                // The maximum over segments keeps joints from darkening where two segments
                // overlap.
                slot = std::max(slot, c);
            }
    }
}

std::vector<std::array<double, 2>> readPoints(const nlohmann::json& shape) {
    std::vector<std::array<double, 2>> points;
    // A missing key or a non-number throws a json exception, which fromJson turns into
    // runtime_error.
    for (const auto& p : shape.at("points")) points.push_back({p.at(0).get<double>(), p.at(1).get<double>()});
    return points;
}

// Lines are drawn in this order, so streets cross the river on bridges.
int lineRank(const std::string& kind) {
    if (kind == "river") return 0;
    if (kind == "rail") return 1;
    if (kind == "street") return 2;
    // main and any other kind rank last, so they are drawn on top.
    return 3;
}

}  // namespace

TownMap TownMap::fromJson(const nlohmann::json& description) {
    TownMap town;
    try {
        for (const auto& area : description.at("areas"))
            town.shapes.push_back({area.at("kind").get<std::string>(), true, readPoints(area)});
        std::vector<TownShape> lines;
        for (const auto& line : description.at("lines"))
            lines.push_back({line.at("kind").get<std::string>(), false, readPoints(line)});
        // stable_sort keeps the file order among lines of the same rank.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const TownShape& a, const TownShape& b) { return lineRank(a.kind) < lineRank(b.kind); });
        town.shapes.insert(town.shapes.end(), lines.begin(), lines.end());
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("town map: ") + e.what());
    }
    return town;
}

std::vector<std::uint8_t> renderTile(const TownMap& town, int z, int x, int y) {
    // The buffer holds 256×256 pixels of three bytes each, all set to the background colour.
    std::vector<std::uint8_t> rgb(kTile * kTile * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = kBackground.r;
        rgb[i + 1] = kBackground.g;
        rgb[i + 2] = kBackground.b;
    }
    std::vector<float> cover(kTile * kTile);
    // Casings of every line first, so crossing streets join without a seam.
    for (int pass = 0; pass < 2; ++pass)
        for (const TownShape& shape : town.shapes) {
            // Shapes with fewer than two points are skipped in both passes.
            if (shape.points.size() < 2) continue;
            const Style style = styleOf(shape.kind);
            // Pass 0 draws only the casings of cased lines; areas and line fills all come in pass
            // 1, in the shapes' order.
            if (pass == 0 && (shape.area || style.casingPixels == 0)) continue;
            const std::vector<Point> pts = toTilePixels(shape, z, x, y);
            // The mask is cleared for every shape, since coverArea accumulates with += and
            // coverLine keeps maxima.
            std::fill(cover.begin(), cover.end(), 0.0f);
            if (shape.area) {
                coverArea(pts, cover);
                blend(rgb, cover, style.colour);
                continue;
            }
            // The first point's latitude sets the width for the whole line. Example: main (14 m)
            // at z=16 near lat 45 gives about 8.3 px, well over its 1.5 px floor.
            const double width =
                std::max(style.minPixels, style.metres / metresPerPixel(shape.points.front()[0], z));
            if (pass == 0) {
                // The casing is the line width plus casingPixels on each side, e.g. 8.3 + 2 = 10.3
                // px, so a 1-pixel rim shows once the fill covers it.
                coverLine(pts, width + 2 * style.casingPixels, cover);
                blend(rgb, cover, style.casing);
            } else {
                coverLine(pts, width, cover);
                blend(rgb, cover, style.colour);
            }
        }
    return rgb;
}

namespace {

void appendChunk(std::string& png, const char* type, const std::string& data) {
    const auto length = static_cast<std::uint32_t>(data.size());
    // A chunk is laid out as a 4-byte big-endian data length, the 4-character type, the data, and
    // a CRC-32 over type and data.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((length >> shift) & 0xFF);
    std::string body = std::string(type, 4) + data;
    png += body;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((crc >> shift) & 0xFF);
}

}  // namespace

std::string encodePng(const std::vector<std::uint8_t>& rgb, int width, int height) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (int row = 0; row < height; ++row) {
        // Each scanline needs a leading filter-type byte; rgb must hold at least width×height×3
        // bytes.
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(&rgb[static_cast<std::size_t>(row) * width * 3]),
                   static_cast<std::size_t>(width) * 3);
    }
    // compressBound gives an upper bound on the output size; compress2 at level 6 writes a zlib
    // stream, and the buffer is then cut to the size it reports.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("PNG: compression failed");
    packed.resize(packedSize);

    std::string header;
    for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xFF);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no filter, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

}  // namespace devserver
