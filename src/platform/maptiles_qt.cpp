// Tiles for map views: a small memory cache of decoded pictures in front of
// the disk cache in the temporary folder, and an HTTP job per tile asked for
// (the jobs' JobDone reaches a module of the tile store's own). At most six
// requests run at once, as a phone's map keeps to a host's few connections,
// so that the tiles in sight never wait behind tiles that have left it. A
// tile whose answer failed, and every tile of a server that refused, waits
// out a pause before it is asked for again (tile_pauses.h); a timer wakes the
// store when the first pause ends, so a map at rest asks again too.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "deployment.h"
#include "files.h"
#include "http.h"
#include "http_date.h"
#include "log.h"
#include "loop.h"
#include "maptiles_qt.h"
#include "module.h"
#include "pauses.h"
#include "tile_pauses.h"
#include "tile_requests.h"

namespace platform::maptiles {

namespace {

constexpr std::size_t memoryTiles = 96;                    // some 24 MB of decoded pictures
constexpr std::uintmax_t diskBytes = 64ull * 1024 * 1024;  // tile files in the temporary folder
constexpr std::size_t maxTileBytes = 1024 * 1024;          // a bigger answer is no tile
constexpr std::size_t maxInFlight = 6;

// The steady time the pauses are read against; tests hold it still and move it on.
PauseClock pauseClock;

// A refusal to answer for a while, rather than a fault of the tile.
bool refusal(int status) { return status == 429 || status == 503; }

// The time of the answer, in ms since 1970 UTC: the server's own Date, which
// its Retry-After date counts from, else the system's.
std::int64_t answeredAt(const HttpJob& job) {
    if (const auto date = httpDateMs(job.responseHeader("Date"))) return *date;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The store: decoded tiles, the disk cache, the tiles wanted and the requests in flight.
class TileStore : public Module {
public:
    TileStore() : Module("maptiles"), requests_(maxInFlight) {
        sub("jobdone", 1, [this](const Call& call) {
            arrived(call.arg(0).as<HttpJob>());
            return Value();
        });
    }

    const QImage* cached(TileKey key) {
        if (const QImage* image = inMemory(key)) return image;
        if (auto bytes = disk().get(key)) return keep(key, *bytes);
        return nullptr;
    }

    const QImage* inMemory(TileKey key) {
        followSettings();
        auto it = memory_.find(key);
        if (it == memory_.end()) return nullptr;
        uses_.splice(uses_.end(), uses_, it->second.use);
        return &it->second.image;
    }

    void want(QWidget* requester, std::vector<TileKey> tiles) {
        followSettings();
        requesters_[requester] = requester;
        requests_.want(requester, std::move(tiles));
        pump();
    }

    void forget(const QWidget* requester) {
        requesters_.erase(requester);
        requests_.forget(requester);
        pump();
    }

    // Asks for the wanted tiles whose pause has ended by now, at the next turn of
    // the loop, as the timer does when the time comes.
    void wake() {
        if (wake_) wake_->start(0);
    }

private:
    struct Decoded {
        QImage image;
        std::list<TileKey>::iterator use;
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
        for (auto& [key, job] : jobs_) job->cancel();
        jobs_.clear();
        requests_.clear();
        requesters_.clear();
        pauses_.clear();
        if (wake_) wake_->stop();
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

    // Drops the requests no longer worth their place and sends the most wanted
    // tiles that wait out no pause; then sets the timer for the first pause to end.
    void pump() {
        const std::int64_t now = pauseClock.now();
        const TileRequests::Step step = requests_.next([&](const TileKey& key) { return pauses_.paused(key, now); });
        for (const TileKey& key : step.drop)
            if (auto it = jobs_.find(key); it != jobs_.end()) {
                it->second->cancel();
                jobs_.erase(it);
            }
        for (const TileKey& key : step.start) {
            const std::string url = tileUrl(deployment().mapTiles, key, mapsKeyForTiles());
            if (url.empty()) {
                requests_.ended(key);
                continue;
            }
            auto job = HttpJob::create("tile", *this);
            job->setMaxBodyBytes(maxTileBytes);
            job->download(url);
            jobs_[key] = job;
        }
        setWakeTimer(now);
    }

    void setWakeTimer(std::int64_t now) {
        const std::optional<std::int64_t> end = pauses_.nextEnd(now);
        if (!end) {
            if (wake_) wake_->stop();
            return;
        }
        if (!wake_) {
            wake_ = new QTimer(QCoreApplication::instance());
            wake_->setSingleShot(true);
            QObject::connect(wake_, &QTimer::timeout, wake_, [this] { runGuarded([this] { pump(); }); });
        }
        wake_->start(static_cast<int>(std::min(*end - now, longestPauseMs)));
    }

    void arrived(const std::shared_ptr<HttpJob>& job) {
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& entry) { return entry.second == job; });
        if (it == jobs_.end()) return;
        const TileKey key = it->first;
        jobs_.erase(it);
        // A failed tile's square stays as it is, and the tile waits out its pause.
        if (job->success() && keep(key, job->getBytes())) {
            const std::vector<const void*> owners = requests_.wanting(key);
            requests_.ended(key);
            pauses_.answered(key, pauseClock.now());
            disk().put(key, job->getBytes());
            for (const void* owner : owners)
                if (auto found = requesters_.find(owner); found != requesters_.end() && found->second)
                    found->second->update();
        } else if (refusal(job->status())) {
            requests_.failed(key);
            pauses_.refused(pauseClock.now(), retryAfterMs(job->responseHeader("Retry-After"), answeredAt(*job)));
        } else {
            requests_.failed(key);
            pauses_.failed(key, pauseClock.now());
        }
        job->release();
        pump();
    }

    std::map<TileKey, Decoded> memory_;
    std::list<TileKey> uses_;  // least recently used first
    std::unique_ptr<DiskCache> disk_;
    TileRequests requests_;
    TilePauses pauses_;
    QPointer<QTimer> wake_;  // fires when the first pause ends
    std::map<TileKey, std::shared_ptr<HttpJob>> jobs_;  // the requests in flight
    std::map<const void*, QPointer<QWidget>> requesters_;
    std::string address_;
    std::string tempDir_;
};

TileStore& store() {
    static std::shared_ptr<TileStore> theStore = std::make_shared<TileStore>();
    return *theStore;
}

}  // namespace

const QImage* cachedTile(TileKey key) { return store().cached(key); }

const QImage* tileInMemory(TileKey key) { return store().inMemory(key); }

void wantTiles(QWidget* requester, std::vector<TileKey> tiles) { store().want(requester, std::move(tiles)); }

void forgetRequester(const QWidget* requester) { store().forget(requester); }

bool tilesConfigured() { return !deployment().mapTiles.empty(); }

void holdPauseClock(bool held) { pauseClock.hold(held); }

void passPauseTime(std::int64_t ms) {
    pauseClock.pass(ms);
    store().wake();
}

}  // namespace platform::maptiles
