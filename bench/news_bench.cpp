// The news list's fill through the whole application: a news answer of
// 1,000 items, from the tap on the side-menu entry to the first and to the
// last row shown, against the JSON parse of the same answer.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/driver.h"
#include "platform/hud.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "shell/main.h"
#include "support/app_harness.h"
#include "support/test_server.h"

namespace {

constexpr int itemCount = 1000;

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A news answer of `itemCount` items shaped like the service's.
std::string newsAnswer() {
    std::string body = R"({"NewDataSet": {"Table": [)";
    for (int i = 0; i < itemCount; ++i) {
        if (i) body += ",";
        body += R"({"Titolo": "Avviso n. )" + std::to_string(i) +
                R"(: lavori in via Roma", "DescrizioneBreve": "Dal 12 marzo chiuso il parcheggio di piazza )"
                R"(Garibaldi per lavori di rifacimento della pavimentazione.", "Descrizione": "<p>Testo completo )"
                R"(dell'avviso.</p>", "IMG": "avviso.jpg"})";
    }
    return body + "]}}";
}

// Rows of the content list, unless it is still the list of an earlier opening.
int shownRows(const civora::customlistviewPtr& earlier) {
    const auto& list = civora::Main::instance()->clv;
    return list && list != earlier ? list->getsize() : 0;
}

// Iteration time: tap to last row. Counters: tap to first row, answer sent to
// first row (the 0 ms sleeps should keep it within one 16.7 ms frame), and
// the fill (answer sent to last row) over the parse of the same answer.
void BM_NewsListOf1000Items(benchmark::State& state) {
    const std::string body = newsAnswer();
    testsupport::TestServer server;
    std::atomic<std::int64_t> answeredAt{0};
    server.on("/raw/Civora/config/master/home_ios.html",
              testsupport::TestServer::Reply{200, "<html></html>", "text/html", 0});
    server.on("/raw/Civora/config/master/version_ios", testsupport::TestServer::Reply{200, "0", "text/plain", 0});
    server.on("/news/orvenzo/newsorvenzo", [&](const testsupport::TestServer::Request&) {
        answeredAt = Clock::now().time_since_epoch().count();
        return testsupport::TestServer::Reply{200, body, "application/json; charset=utf-8", 0};
    });
    const auto app = testsupport::startCivora(server);

    double firstSum = 0, answerToFirstSum = 0, fillSum = 0, parseSum = 0;
    for (auto _ : state) {
        const civora::customlistviewPtr earlier = civora::Main::instance()->clv;
        if (!platform::driver::openMenu("Comune di Orvenzo")) state.SkipWithError(platform::driver::lastError().c_str());
        const Clock::time_point openedAt = Clock::now();  // the entry has just been tapped
        if (!platform::Runtime::runUntil([&] { return shownRows(earlier) > 0; }, 60000)) state.SkipWithError("no first row");
        const Clock::time_point first = Clock::now();
        if (!platform::Runtime::runUntil(
                [&] { return shownRows(earlier) == itemCount && !civora::Main::instance()->hd->progressShown(); }, 60000))
            state.SkipWithError("the list did not fill");
        const Clock::time_point last = Clock::now();
        state.SetIterationTime(ms(openedAt, last) / 1000);
        const Clock::time_point answered{Clock::duration(answeredAt.load())};

        const Clock::time_point parseStart = Clock::now();
        benchmark::DoNotOptimize(platform::parseJson(body));
        parseSum += ms(parseStart, Clock::now());
        firstSum += ms(openedAt, first);
        answerToFirstSum += ms(answered, first);
        fillSum += ms(answered, last);
        app->waitIdle();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tap_to_first_row_ms"] = firstSum / n;
    state.counters["answer_to_first_row_ms"] = answerToFirstSum / n;
    state.counters["json_parse_ms"] = parseSum / n;
    state.counters["fill_over_parse"] = fillSum / parseSum;
}
BENCHMARK(BM_NewsListOf1000Items)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
