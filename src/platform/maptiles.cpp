/*
 * Converts positions to Web Mercator pixels and back, lists the tiles a view covers, fills in tile
 * addresses, and keeps tile files on disk under a byte bound. Both tile lists come from
 * tilesAround. DiskCache scans its folder on the first get or put, then keeps entries_ and uses_
 * in step. Each entry holds its node in uses_: a use moves it to the back, and eviction takes from
 * the front and deletes the file.
 */
#include "maptiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "http.h"

namespace platform::maptiles {

namespace {

// The latitude at which the Web Mercator map becomes square; clamping to it keeps tan and log
// finite at the poles.
constexpr double maxLatitude = 85.05112878;

void replaceAll(std::string& text, const std::string& mark, const std::string& by) {
    // Searching again after the inserted text stops a replacement that contains the mark from
    // being replaced again.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
}

// The tiles a view shows, row by row from the top left, each with the
// distance from its middle to the view's centre in tile pixels.
std::vector<std::pair<TileKey, double>> tilesAround(double lat, double lon, double zoom, double width, double height) {
    const int z = tileZoom(zoom);
    // Zoom 3.4 draws level-3 tiles at 2^0.4, about 1.32 dip per tile pixel.
    const double scale = std::pow(2.0, zoom - z);  // screen dip per tile pixel
    const auto [cx, cy] = worldPixel(lat, lon, z);
    const double left = cx - width / 2 / scale, top = cy - height / 2 / scale;
    const double right = cx + width / 2 / scale, bottom = cy + height / 2 / scale;
    const int count = 1 << z;
    std::vector<std::pair<TileKey, double>> tiles;
    // Columns may lie left of 0 or past the world's edge. A right edge of exactly 512 gives lastX
    // 1, not 2.
    const int firstX = static_cast<int>(std::floor(left / tileSize)), lastX = static_cast<int>(std::ceil(right / tileSize)) - 1;
    const int firstY = std::max(0, static_cast<int>(std::floor(top / tileSize)));
    const int lastY = std::min(count - 1, static_cast<int>(std::ceil(bottom / tileSize)) - 1);
    for (int y = firstY; y <= lastY; ++y)
        for (int x = firstX; x <= lastX && x - firstX < count; ++x) {
            const double distance = std::hypot((x + 0.5) * tileSize - cx, (y + 0.5) * tileSize - cy);
            // Wrapped into 0..count-1 even for negative x: x of -1 with count 4 becomes 3. The
            // distance above keeps the unwrapped column.
            tiles.push_back({{z, ((x % count) + count) % count, y}, distance});
        }
    return tiles;
}

std::vector<TileKey> keysOf(const std::vector<std::pair<TileKey, double>>& tiles) {
    std::vector<TileKey> keys;
    for (const auto& [key, distance] : tiles) keys.push_back(key);
    return keys;
}

}  // namespace

int tileZoom(double zoom) { return std::clamp(static_cast<int>(std::lround(zoom)), 0, maxTileZoom); }

WorldPixel worldPixel(double lat, double lon, double zoom) {
    const double size = tileSize * std::pow(2.0, zoom);
    const double phi = std::clamp(lat, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    return {(lon + 180) / 360 * size, (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * size};
}

LatLon fromWorldPixel(WorldPixel p, double zoom) {
    const double size = tileSize * std::pow(2.0, zoom);
    // Inverse of worldPixel's y: the map's middle row, y = size/2, gives n of 0 and latitude 0.
    const double n = std::numbers::pi * (1 - 2 * p.y / size);
    return {std::atan(std::sinh(n)) * 180 / std::numbers::pi, p.x / size * 360 - 180};
}

std::vector<TileKey> visibleTiles(double lat, double lon, double zoom, double width, double height) {
    return keysOf(tilesAround(lat, lon, zoom, width, height));
}

std::vector<TileKey> tilesNearestFirst(double lat, double lon, double zoom, double width, double height) {
    auto around = tilesAround(lat, lon, zoom, width, height);
    // Stable, so tiles at equal distance keep their top-left-first row order.
    std::stable_sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return keysOf(around);
}

std::string tileUrl(const std::string& addressTemplate, TileKey key, const std::string& mapsKey) {
    if (addressTemplate.rfind("http://", 0) != 0 && addressTemplate.rfind("https://", 0) != 0) return {};
    std::string url = addressTemplate;
    replaceAll(url, "{z}", std::to_string(key.z));
    replaceAll(url, "{x}", std::to_string(key.x));
    replaceAll(url, "{y}", std::to_string(key.y));
    replaceAll(url, "{key}", encodeQueryValue(mapsKey));
    return url;
}

DiskCache::DiskCache(std::string folder, std::uintmax_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {}

std::string DiskCache::path(TileKey key) const {
    return folder_ + "/" + std::to_string(key.z) + "-" + std::to_string(key.x) + "-" + std::to_string(key.y) + ".tile";
}

// Finds the files of earlier runs, oldest first.
void DiskCache::scan() {
    // Set first, so a folder that cannot be read is not scanned again on each call.
    scanned_ = true;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder_, error);
    std::vector<std::pair<fs::file_time_type, std::pair<TileKey, std::uintmax_t>>> found;
    for (const auto& file : fs::directory_iterator(folder_, error)) {
        TileKey key;
        char dot = 0;
        std::istringstream name(file.path().stem().string());
        char dash1 = 0, dash2 = 0;
        // Only names like 3-5-2.tile pass. The final read of a char must fail, so 3-5-2x.tile is
        // skipped.
        if (file.path().extension() != ".tile" || !(name >> key.z >> dash1 >> key.x >> dash2 >> key.y) ||
            dash1 != '-' || dash2 != '-' || (name >> dot))
            continue;
        std::error_code sizeError;
        const auto size = file.file_size(sizeError);
        if (!sizeError) found.push_back({file.last_write_time(sizeError), {key, size}});
    }
    // Oldest write first, so earlier files enter uses_ as the least recently used.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [when, tile] : found) {
        uses_.push_back(tile.first);
        entries_[tile.first] = Entry{tile.second, std::prev(uses_.end())};
        total_ += tile.second;
    }
    evict();
}

// splice moves the node without invalidating it, so each entry's use iterator stays valid.
void DiskCache::touch(Entry& entry) { uses_.splice(uses_.end(), uses_, entry.use); }

void DiskCache::evict() {
    while (total_ > maxBytes_ && !uses_.empty()) {
        const TileKey oldest = uses_.front();
        uses_.pop_front();
        auto it = entries_.find(oldest);
        total_ -= it->second.size;
        entries_.erase(it);
        std::error_code ignored;
        std::filesystem::remove(path(oldest), ignored);
    }
}

std::optional<std::string> DiskCache::get(TileKey key) {
    if (!scanned_) scan();
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    std::ifstream in(path(key), std::ios::binary);
    // An entry whose file cannot be opened reads as absent but stays counted.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    touch(it->second);
    return bytes.str();
}

void DiskCache::put(TileKey key, const std::string& bytes) {
    if (!scanned_) scan();
    if (bytes.size() > maxBytes_) return;
    {
        std::ofstream out(path(key), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return;
    }
    // Rewriting a known tile swaps its old size for the new one and marks it as most recently
    // used.
    if (auto it = entries_.find(key); it != entries_.end()) {
        total_ -= it->second.size;
        it->second.size = bytes.size();
        touch(it->second);
    } else {
        uses_.push_back(key);
        entries_[key] = Entry{bytes.size(), std::prev(uses_.end())};
    }
    total_ += bytes.size();
    // The new tile is at the back and no larger than the bound, so eviction stops before reaching
    // it.
    evict();
}

}  // namespace platform::maptiles
