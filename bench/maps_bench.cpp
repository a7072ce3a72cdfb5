// The map screen with 20,000 markers through the whole application: from the
// data's answer to the last marker placed, against the JSON parse of the same
// answer; and one repaint of the map after a pan with all of them in sight,
// against one 60 Hz frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "cityguide/modmaps.h"
#include "platform/driver.h"
#include "platform/hud.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "shell/main.h"
#include "support/app_harness.h"
#include "support/test_server.h"

namespace {

constexpr int recordCount = 20000;
constexpr double frameMs = 1000.0 / 60;

using Clock = std::chrono::steady_clock;
using testsupport::TestServer;

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// 20,000 records around the test town centre (45.3714, 9.8127), all inside a
// phone's view at zoom 14, half with positions as texts, every one with details.
std::string mapData() {
    std::string body = "[";
    for (int i = 0; i < recordCount; ++i) {
        if (i) body += ",";
        const double lat = 45.3714 + 0.009 * std::sin(i * 0.37) * ((i % 97) / 97.0);
        const double lon = 9.8127 + 0.014 * std::cos(i * 0.53) * ((i % 89) / 89.0);
        const std::string la = std::to_string(lat), lo = std::to_string(lon);
        body += R"({"denominazione": "Punto )" + std::to_string(i) + R"(", "stato": "attivo", "lat": )" +
                (i % 2 ? "\"" + la + "\"" : la) + R"(, "lon": )" + (i % 2 ? "\"" + lo + "\"" : lo) +
                R"(, "descrizione": "Fontanella dell&apos;acquedotto, acqua a 12&deg;, citt&agrave; di Orvenzo"})";
    }
    return body + "]";
}

struct MapScreen {
    TestServer server;
    std::string body = mapData();
    std::atomic<std::int64_t> answeredAt{0};
    std::unique_ptr<testsupport::AppHarness> app;

    MapScreen() {
        testsupport::answerStartFiles(server);
        server.on("/raw/Civora/mappe/master/mappe.json",
                  TestServer::Reply{200,
                                    R"([{"Nome": "Fontanelle", "URL": ")" + server.url("/dati/punti.json") +
                                        R"(", "LAT": "lat", "LON": "lon", "TITLE": "denominazione", )"
                                        R"("SNIPPET": "descrizione", "FILTER": [{"FIELD": "stato", "VALUE": "attivo"}]}])",
                                    "application/json", 0});
        server.on("/dati/punti.json", [this](const TestServer::Request&) {
            answeredAt = Clock::now().time_since_epoch().count();
            return TestServer::Reply{200, body, "application/json; charset=utf-8", 0};
        });
        app = testsupport::startCivora(server);
    }

    std::size_t markers() const {
        const auto& map = civora::Modmaps::instance()->gmap;
        return map ? map->markers().size() : 0;
    }

    // Opens the maps list (waiting for it), then the map; false when it did not fill.
    bool open() {
        if (!app->openMenu("Mappe") || !platform::driver::tapRow(0)) return false;
        return platform::Runtime::runUntil(
            [&] { return markers() == recordCount && !civora::Main::instance()->hd->progressShown(); }, 120000);
    }
};

// Iteration time: the answer sent by the server to the last marker placed
// (the 3.8 MB transfer through the loopback included). Counters: the parse of
// the same answer; the answer's arrival (the body in the app) to the last
// marker, as the module's own mappadati on that body, over the parse (goal:
// within 3x); and the whole over the parse.
void BM_MapOf20000Markers(benchmark::State& state) {
    MapScreen screen;
    double fillSum = 0, parseSum = 0, placeSum = 0;
    for (auto _ : state) {
        if (!screen.open()) {
            state.SkipWithError("the map did not fill");
            break;
        }
        const Clock::time_point last = Clock::now();
        const Clock::time_point answered{Clock::duration(screen.answeredAt.load())};
        state.SetIterationTime(ms(answered, last) / 1000);
        fillSum += ms(answered, last);
        const Clock::time_point parseStart = Clock::now();
        benchmark::DoNotOptimize(platform::parseJson(screen.body));
        parseSum += ms(parseStart, Clock::now());
        const auto maps = civora::Modmaps::instance();
        maps->gmap->clearMarkers();
        const Clock::time_point placeStart = Clock::now();
        maps->mappadati(screen.body);
        placeSum += ms(placeStart, Clock::now());
        if (screen.markers() != recordCount) state.SkipWithError("mappadati placed a different count");
        screen.app->waitIdle();
        platform::driver::back();
        screen.app->waitIdle();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["answer_to_last_marker_ms"] = fillSum / n;
    state.counters["json_parse_ms"] = parseSum / n;
    state.counters["arrival_to_last_marker_ms"] = placeSum / n;
    state.counters["arrival_to_last_marker_over_parse"] = placeSum / parseSum;
    state.counters["sent_to_last_marker_over_parse"] = fillSum / parseSum;
}
BENCHMARK(BM_MapOf20000Markers)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Iteration time: one repaint of the map after a pan of 40 dip, every marker
// in sight. Counter: the repaint over one 60 Hz frame (goal: within 1).
void BM_MapRepaintAfterPanWith20000Markers(benchmark::State& state) {
    MapScreen screen;
    if (!screen.open()) {
        state.SkipWithError("the map did not fill");
        return;
    }
    screen.app->waitIdle();
    const platform::MapViewPtr map = civora::Modmaps::instance()->gmap;
    const platform::CameraPosition start = map->camera();
    const double step = 40 * 360 / (256 * std::pow(2.0, start.zoom));  // 40 dip in degrees of longitude
    double sum = 0;
    int i = 0;
    for (auto _ : state) {
        map->moveCamera(start.lat, start.lon + (i++ % 2 ? step : -step), start.zoom, false);
        const Clock::time_point from = Clock::now();
        benchmark::DoNotOptimize(map->pixelAt(10, 10));  // paints the whole view
        const double took = ms(from, Clock::now());
        state.SetIterationTime(took / 1000);
        sum += took;
    }
    state.counters["repaint_ms"] = sum / static_cast<double>(state.iterations());
    state.counters["repaint_over_frame"] = sum / static_cast<double>(state.iterations()) / frameMs;
}
BENCHMARK(BM_MapRepaintAfterPanWith20000Markers)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
