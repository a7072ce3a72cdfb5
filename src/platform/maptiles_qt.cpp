// Tiles for map views: a small memory cache of decoded pictures in front of
// the disk cache in the temporary folder, and one HTTP job per missing tile
// (the jobs' JobDone reaches a module of the tile store's own).

#include <QPointer>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "deployment.h"
#include "files.h"
#include "http.h"
#include "log.h"
#include "maptiles_qt.h"
#include "module.h"

namespace platform::maptiles {

namespace {

constexpr std::size_t memoryTiles = 96;                    // some 24 MB of decoded pictures
constexpr std::uintmax_t diskBytes = 64ull * 1024 * 1024;  // tile files in the temporary folder
constexpr std::size_t maxTileBytes = 1024 * 1024;          // a bigger answer is no tile

// The store: decoded tiles, the disk cache, and the requests in flight.
class TileStore : public Module {
public:
    TileStore() : Module("maptiles") {
        sub("jobdone", 1, [this](const Call& call) {
            arrived(call.arg(0).as<HttpJob>());
            return Value();
        });
    }

    const QImage* find(TileKey key, QWidget* requester) {
        followSettings();
        if (auto it = memory_.find(key); it != memory_.end()) {
            uses_.splice(uses_.end(), uses_, it->second.use);
            return &it->second.image;
        }
        if (auto bytes = disk().get(key))
            if (const QImage* image = keep(key, *bytes)) return image;
        request(key, requester);
        return nullptr;
    }

private:
    struct Decoded {
        QImage image;
        std::list<TileKey>::iterator use;
    };
    struct Pending {
        TileKey key;
        std::vector<QPointer<QWidget>> requesters;
    };

    // New settings (another tile address or temporary folder) start afresh:
    // the cache folder belongs to the tile address, so two servers never mix their tiles.
    void followSettings() {
        const Deployment& settings = deployment();
        if (disk_ && settings.mapTiles == address_ && settings.tempDir == tempDir_) return;
        address_ = settings.mapTiles;
        tempDir_ = settings.tempDir;
        const std::string folder =
            files::combine(files::dirTemp(), "maptiles/" + std::to_string(std::hash<std::string>{}(address_)));
        disk_ = std::make_unique<DiskCache>(folder, diskBytes);
        memory_.clear();
        uses_.clear();
        pending_.clear();
    }

    DiskCache& disk() {
        followSettings();
        return *disk_;
    }

    const QImage* keep(TileKey key, const std::string& bytes) {
        if (bytes.size() > maxTileBytes) return nullptr;
        QImage image = QImage::fromData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        if (image.isNull()) return nullptr;
        if (image.width() != tileSize || image.height() != tileSize)
            image = image.scaled(tileSize, tileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        while (memory_.size() >= memoryTiles) {
            memory_.erase(uses_.front());
            uses_.pop_front();
        }
        uses_.push_back(key);
        auto& entry = memory_[key];
        entry.image = std::move(image);
        entry.use = std::prev(uses_.end());
        return &entry.image;
    }

    void request(TileKey key, QWidget* requester) {
        for (auto& [job, pending] : pending_)
            if (pending.key == key) {
                pending.requesters.emplace_back(requester);
                return;
            }
        const std::string url = tileUrl(deployment().mapTiles, key, mapsKeyForTiles());
        if (url.empty()) return;
        auto job = HttpJob::create("tile", *this);
        pending_[job.get()] = Pending{key, {QPointer<QWidget>(requester)}};
        job->download(url);
    }

    void arrived(const std::shared_ptr<HttpJob>& job) {
        if (!job) return;
        auto it = pending_.find(job.get());
        if (it == pending_.end()) return;
        Pending pending = std::move(it->second);
        pending_.erase(it);
        if (!job->success()) return;  // the square stays plain; the next paint asks again
        const std::string& bytes = job->getBytes();
        if (!keep(pending.key, bytes)) return;
        disk().put(pending.key, bytes);
        job->release();
        for (const auto& widget : pending.requesters)
            if (widget) widget->update();
    }

    std::map<TileKey, Decoded> memory_;
    std::list<TileKey> uses_;  // least recently used first
    std::map<const HttpJob*, Pending> pending_;
    std::unique_ptr<DiskCache> disk_;
    std::string address_;
    std::string tempDir_;
};

TileStore& store() {
    static std::shared_ptr<TileStore> theStore = std::make_shared<TileStore>();
    return *theStore;
}

}  // namespace

const QImage* tileFor(TileKey key, QWidget* requester) { return store().find(key, requester); }

bool tilesConfigured() { return !deployment().mapTiles.empty(); }

}  // namespace platform::maptiles
