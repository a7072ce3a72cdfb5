// The page events through the whole application: an answer of 50 events
// (the most one request asks for), each with a cover the server sends late,
// from the tap on the side-menu entry to the last card shown, against the
// JSON parse of the same answer. The covers must not hold the list back.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/driver.h"
#include "platform/hud.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "shell/main.h"
#include "support/app_harness.h"
#include "support/test_server.h"

namespace {

constexpr int eventCount = 50;
constexpr int cardCount = eventCount + eventCount / 5;  // every fifth event recurs twice
constexpr int coverDelayMs = 300;

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// 50 events of the next days, every fifth one recurring twice, each with a cover.
std::string eventsAnswer(const testsupport::TestServer& server) {
    std::string body = R"({"data": [)";
    for (int i = 0; i < eventCount; ++i) {
        const std::string day = std::to_string(10 + i % 18);
        const std::string start = "2030-06-" + day + "T20:30:00+0200";
        const std::string end = "2030-06-" + day + "T23:00:00+0200";
        if (i) body += ",";
        body += R"({"id": ")" + std::to_string(i) + R"(", "name": "Evento )" + std::to_string(i) +
                R"( in piazza", "start_time": ")" + start + R"(", "end_time": ")" + end +
                R"(", "place": {"name": "Piazza Vittorio Emanuele"}, "cover": {"source": ")" +
                server.url("/cdn/" + std::to_string(i) + ".png") + R"("})";
        if (i % 5 == 0)
            body += R"(, "event_times": [{"id": ")" + std::to_string(i) + R"(a", "start_time": ")" + start +
                    R"(", "end_time": ")" + end + R"("}, {"id": ")" + std::to_string(i) +
                    R"(b", "start_time": "2030-07-01T20:30:00+0200", "end_time": "2030-07-01T23:00:00+0200"}])";
        body += "}";
    }
    return body + "]}";
}

std::string picture() {
    std::ifstream in(std::string(CIVORA_SOURCE_DIR) + "/tests/data/news/red_4x3.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int shownCards(const civora::customlistviewPtr& earlier) {
    const auto& list = civora::Main::instance()->clv;
    return list && list != earlier ? list->getsize() : 0;
}

// Card images of the content list that show a picture.
int coversShown() {
    int shown = 0;
    const auto& list = civora::Main::instance()->clv;
    for (int i = 0; i < list->getsize(); ++i)
        for (const auto& view : list->getpanel(i)->children())
            if (auto image = std::dynamic_pointer_cast<platform::ImageView>(view)) shown += !image->bitmap().isNull();
    return shown;
}

// Iteration time: tap to last card. Counters: the fill (answer sent to last
// card) over the parse of the same answer, and the covers already shown
// when the last card shows (0: the list did not wait for the pictures).
void BM_PageEventsOf50WithLateCovers(benchmark::State& state) {
    testsupport::TestServer server;
    const std::string body = eventsAnswer(server);
    std::atomic<std::int64_t> answeredAt{0};
    testsupport::answerStartFiles(server);
    server.on("/graph/v2.9/Comune.di.Orvenzo/events", [&](const testsupport::TestServer::Request&) {
        answeredAt = Clock::now().time_since_epoch().count();
        return testsupport::TestServer::Reply{200, body, "application/json; charset=utf-8", 0};
    });
    const std::string cover = picture();
    for (int i = 0; i < eventCount; ++i)
        server.on("/cdn/" + std::to_string(i) + ".png", testsupport::TestServer::Reply{200, cover, "image/png", coverDelayMs});
    const auto app = testsupport::startCivora(server);

    double fillSum = 0, parseSum = 0, shownSum = 0;
    for (auto _ : state) {
        const civora::customlistviewPtr earlier = civora::Main::instance()->clv;
        if (!platform::driver::openMenu("Comune di Orvenzo", 2))
            state.SkipWithError(platform::driver::lastError().c_str());
        const Clock::time_point openedAt = Clock::now();
        if (!platform::Runtime::runUntil(
                [&] { return shownCards(earlier) == cardCount && !civora::Main::instance()->hd->progressShown(); }, 60000))
            state.SkipWithError("the cards did not show");
        const Clock::time_point last = Clock::now();
        shownSum += coversShown();
        state.SetIterationTime(ms(openedAt, last) / 1000);
        const Clock::time_point answered{Clock::duration(answeredAt.load())};

        const Clock::time_point parseStart = Clock::now();
        benchmark::DoNotOptimize(platform::parseJson(body));
        parseSum += ms(parseStart, Clock::now());
        fillSum += ms(answered, last);
        app->waitIdle();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["answer_to_last_card_ms"] = fillSum / n;
    state.counters["json_parse_ms"] = parseSum / n;
    state.counters["fill_over_parse"] = fillSum / parseSum;
    state.counters["covers_shown_with_last_card"] = shownSum / n;
}
BENCHMARK(BM_PageEventsOf50WithLateCovers)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
