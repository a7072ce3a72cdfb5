// The search box over a streets file of 5,000 streets, in the whole
// application: the refilter of the pick list for one typed character (almost
// every street matches) and for a fourth character, timed from the key press
// to the list holding its new rows, against the budget of one 120 Hz frame;
// beside it, the refilter alone (the text-changed handler called directly).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "cityguide/rifiuti.h"
#include "platform/driver.h"
#include "platform/runtime.h"
#include "shared_fixture.h"
#include "support/app_harness.h"
#include "support/test_server.h"

namespace {

constexpr int streetCount = 5000;
constexpr double budgetMs = 8.0;  // one frame at 120 Hz
constexpr int frameMs = 17;       // one frame at 60 Hz, rounded up

using Clock = std::chrono::steady_clock;

// Streets named like the town's: a kind of street, a name and, past the first
// round of names, a distinguishing number.
std::string streetsFile() {
    const char* kinds[] = {"Via", "Viale", "Piazza", "Vicolo", "Corso", "Largo", "Strada", "Piazzale"};
    const char* names[] = {"Roma",       "Garibaldi", "Mazzini",  "Cavour",     "Dante Alighieri", "Verdi",
                           "dei Mille",  "XX Settembre", "della Libertà", "San Rocco", "Matteotti", "Gramsci",
                           "Marconi",    "dei Tigli", "del Mulino", "Sant'Antonio", "Manzoni",  "Leopardi"};
    std::string body = "[";
    for (int i = 0; i < streetCount; ++i) {
        if (i) body += ",";
        std::string name = std::string(kinds[i % 8]) + " " + names[(i / 8) % 18];
        if (i >= 8 * 18) name += " " + std::to_string(i / (8 * 18));
        body += R"({"NOME": ")" + name + R"(", "ZONA": ")" + std::to_string(i % 4 + 1) + R"("})";
    }
    return body + "]";
}

// The application with the street choice open, started once for both
// benchmarks (one application per process).
struct StreetChoice {
    testsupport::TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
    civora::SearchviewPtr box;

    StreetChoice() {
        testsupport::answerStartFiles(server);
        server.on("/raw/Civora/raccoltarifiuti/master/zone.json",
                  testsupport::TestServer::Reply{200, streetsFile(), "application/json", 0});
        app = testsupport::startCivora(server);
        if (app->openMenu("Raccolta rifiuti")) box = civora::Rifiuti::instance()->sv;
    }
};

StreetChoice& streetChoice() { return benchsupport::sharedFixture<StreetChoice>(); }

// Iteration time: the last key of `typed` pressed until its rows are in the list.
void BM_SearchBoxRefilter(benchmark::State& state, const std::string& typed) {
    StreetChoice& choice = streetChoice();
    const auto& app = choice.app;
    const auto& box = choice.box;
    if (!box || box->allitems.size() != streetCount) {
        state.SkipWithError("the streets did not reach the search box");
        return;
    }

    double sumMs = 0;
    double handlerMs = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        app->clear();
        app->type(typed.substr(0, typed.size() - 1));
        // A typist's pause: the key comes when the screen has been still for a
        // frame (the field's clear button fades in after the first character),
        // so it does not wait for the display's next frame.
        for (std::int64_t frames = -1; frames != platform::driver::framesPainted();) {
            frames = platform::driver::framesPainted();
            app->wait(frameMs);
        }
        const Clock::time_point pressed = Clock::now();
        platform::driver::typeText(typed.substr(typed.size() - 1));
        if (!platform::Runtime::runUntil([&] { return box->et->text() == typed && platform::driver::isIdle(); },
                                         10000))
            state.SkipWithError("the list was not refiltered");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        state.SetIterationTime(ms / 1000);
        sumMs += ms;
        rows = box->lv->rows().size();

        // The refilter alone, without the key event, the loop turn and the paint.
        const Clock::time_point direct = Clock::now();
        box->et_textchanged(typed.substr(0, typed.size() - 1), typed);
        handlerMs += std::chrono::duration<double, std::milli>(Clock::now() - direct).count();
    }
    const double mean = sumMs / static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ms_per_keystroke"] = mean;
    state.counters["ratio_to_8ms_budget"] = mean / budgetMs;
    state.counters["refilter_only_ms"] = handlerMs / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_SearchBoxRefilter, one_character, std::string("v"))
    ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBoxRefilter, four_characters, std::string("via "))
    ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
