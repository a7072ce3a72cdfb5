// Opening a map on a slow network: every tile answered after half a second,
// from the first tile request to the last tile in sight drawn, against the
// delay of one tile (the goal: within 3 s, six delays); and with three of the
// nine tiles in sight failing, against the same map without failures.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cityguide/modmaps.h"
#include "platform/deployment.h"
#include "platform/driver.h"
#include "platform/mapview.h"
#include "platform/runtime.h"
#include "support/app_harness.h"
#include "support/fixture_file.h"
#include "support/map_sight.h"
#include "support/test_server.h"

namespace {

constexpr int tileDelayMs = 500;
constexpr double goalMs = 3000;
constexpr int failingDelayMs = 300;  // every answer's delay in the runs with failing tiles
constexpr std::uint32_t tileColour = 0xFF3366CC;  // the fixture tile
constexpr int startZoom = 14;
constexpr int withoutMarkers = 7;  // the row of tests/data/maps/mappe.json whose map has no marker

using Clock = std::chrono::steady_clock;
using testsupport::TestServer;

// The whole application with the maps of the tests, whose tiles all come
// `delayMs` late; with `failCentreColumn`, those of the column under the town
// centre answer 404.
struct SlowTiles {
    TestServer server;
    std::atomic<std::int64_t> firstRequest{0};
    std::atomic<int> requests{0};
    std::atomic<int> failedRequests{0};
    const bool failCentreColumn;
    std::unique_ptr<testsupport::AppHarness> app;

    SlowTiles(int delayMs, bool failCentreColumn) : failCentreColumn(failCentreColumn) {
        testsupport::answerStartFiles(server);
        std::string origin = server.url("/");
        origin.pop_back();
        const std::string maps =
            testsupport::filledIn(testsupport::fixtureFile("maps", "mappe.json"), {{"{{origin}}", origin}});
        server.on("/raw/Civora/mappe/master/mappe.json", TestServer::Reply{200, maps, "application/json", 0});
        server.on("/dati/vuoto.json", TestServer::Reply{200, "[]", "application/json", 0});
        const std::string png = testsupport::fixtureFile("maps", "tile_blue.png");
        server.onPrefix("/tiles/", [this, png, delayMs](const TestServer::Request& r) {
            std::int64_t none = 0;
            firstRequest.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
            ++requests;
            if (failing(r.path)) {
                ++failedRequests;
                return TestServer::Reply{404, "no tile", "text/plain", delayMs};
            }
            return TestServer::Reply{200, png, "image/png", delayMs};
        });
        testsupport::AppOptions options;
        const std::string address = server.url("/tiles/{z}/{x}/{y}.png?key={key}");
        options.adjustDeployment = [address](platform::Deployment& d) { d.mapTiles = address; };
        app = testsupport::startCivora(server, options);
    }

    // Whether the camera rests on the town and every tile in sight that
    // answers is drawn (looked at every 10 ms: each look paints the map anew).
    bool filled() {
        const auto now = Clock::now();
        if (now - lastLook_ < std::chrono::milliseconds(10)) return false;
        lastLook_ = now;
        const auto& map = civora::Modmaps::instance()->gmap;
        if (!map || map->camera().zoom != startZoom) return false;
        const testsupport::MapSight sight = townView(*map);
        for (const testsupport::Tile& t : sight.tiles()) {
            const auto [x, y] = sight.insideOf(t);
            if (!failing(t) && map->pixelAt(x, y) != tileColour) return false;
        }
        return true;
    }

    // Opens the map screen; the time from the first tile request to the last
    // tile in sight that answers drawn, in ms, or a negative time when the map did not fill.
    double openAndFill() {
        if (!app->openMenu("Mappe") || !platform::driver::tapRow(withoutMarkers) ||
            !platform::Runtime::runUntil([&] { return filled(); }, 120000))
            return -1;
        const Clock::time_point first{Clock::duration(firstRequest.load())};
        return std::chrono::duration<double, std::milli>(Clock::now() - first).count();
    }

    // The view of the town the map opens on.
    static testsupport::MapSight townView(const platform::MapView& map) {
        const auto& d = platform::deployment();
        return {d.townLat, d.townLon, startZoom, map.width(), map.height()};
    }

private:
    bool failing(const testsupport::Tile& t) const {
        const auto& d = platform::deployment();
        const testsupport::Tile centre = testsupport::MapSight{d.townLat, d.townLon, startZoom, 0, 0}.centreTile();
        return failCentreColumn && std::get<0>(t) == startZoom && std::get<1>(t) == std::get<1>(centre);
    }
    bool failing(const std::string& path) const {
        testsupport::Tile t;
        std::sscanf(path.c_str(), "/tiles/%d/%d/%d.png", &std::get<0>(t), &std::get<1>(t), &std::get<2>(t));
        return failing(t);
    }

    Clock::time_point lastLook_;
};

// Iteration time: from the first tile request to the last tile in sight
// drawn, each tile answered after 500 ms, on a fresh tile cache. Counters:
// that time over one tile's delay and over the 3 s goal (goal: within 1),
// the tile requests made, the tiles in sight.
void BM_MapTilesInSightOnASlowNetwork(benchmark::State& state) {
    double sum = 0;
    int requests = 0, inSight = 0;
    for (auto _ : state) {
        SlowTiles screen(tileDelayMs, false);  // a new server: a new tile address, so nothing is cached
        const double took = screen.openAndFill();
        if (took < 0) {
            state.SkipWithError("the map did not fill");
            break;
        }
        state.SetIterationTime(took / 1000);
        sum += took;
        screen.app->waitIdle(120000);
        requests += screen.requests;
        const auto& map = civora::Modmaps::instance()->gmap;
        inSight += static_cast<int>(SlowTiles::townView(*map).tiles().size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_request_to_in_sight_ms"] = sum / n;
    state.counters["over_tile_delay"] = sum / n / tileDelayMs;
    state.counters["over_goal"] = sum / n / goalMs;
    state.counters["tile_requests"] = requests / n;
    state.counters["tiles_in_sight"] = inSight / n;
}
BENCHMARK(BM_MapTilesInSightOnASlowNetwork)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Iteration time: from the first tile request to the last tile in sight that
// answers drawn, every answer after 300 ms and the three tiles of the centre
// column answered 404, on a fresh tile cache. Counters: that time over the
// same map's without failing tiles, measured in the same iteration (goal:
// within 1.15, as fast); the requests for the failing tiles meanwhile (goal: 3,
// each once) and all tile requests.
void BM_MapTilesInSightWithThreeFailingOfNine(benchmark::State& state) {
    double failingSum = 0, noneSum = 0;
    int failedRequests = 0, requests = 0;
    for (auto _ : state) {
        double none = 0;
        {
            SlowTiles screen(failingDelayMs, false);
            none = screen.openAndFill();
        }
        SlowTiles screen(failingDelayMs, true);
        const double took = screen.openAndFill();
        if (none < 0 || took < 0) {
            state.SkipWithError("the map did not fill");
            break;
        }
        state.SetIterationTime(took / 1000);
        failingSum += took;
        noneSum += none;
        failedRequests += screen.failedRequests;
        requests += screen.requests;
        screen.app->waitIdle(120000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_request_to_in_sight_ms"] = failingSum / n;
    state.counters["without_failing_ms"] = noneSum / n;
    state.counters["three_failing_over_none"] = failingSum / noneSum;
    state.counters["failing_tile_requests"] = failedRequests / n;
    state.counters["tile_requests"] = requests / n;
}
BENCHMARK(BM_MapTilesInSightWithThreeFailingOfNine)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
