// The news list's fill through the whole application, on the application's
// window: a news answer of 1,000 (and 20,000) items, from the answer's
// arrival to the last row shown, against building the same rows into a list
// outside the window in one go (no loop turn, no painting) in the same run.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "platform/driver.h"
#include "platform/hud.h"
#include "platform/json.h"
#include "platform/module.h"
#include "platform/richtext.h"
#include "platform/runtime.h"
#include "news/news_row.h"
#include "shared_fixture.h"
#include "shell/main.h"
#include "support/app_harness.h"
#include "support/list_probe.h"
#include "support/test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A news answer of `count` items shaped like the service's.
std::string newsAnswer(int count) {
    std::string body = R"({"NewDataSet": {"Table": [)";
    for (int i = 0; i < count; ++i) {
        if (i) body += ",";
        body += R"({"Titolo": "Avviso n. )" + std::to_string(i) +
                R"(: lavori in via Roma", "DescrizioneBreve": "Dal 12 marzo chiuso il parcheggio di piazza )"
                R"(Garibaldi per lavori di rifacimento della pavimentazione.", "Descrizione": "<p>Testo completo )"
                R"(dell'avviso.</p>", "IMG": "avviso.jpg"})";
    }
    return body + "]}}";
}

// The whole application on a test server whose news answer has as many items as asked.
struct NewsApp {
    testsupport::TestServer server;
    std::unique_ptr<testsupport::AppHarness> app;
    std::map<int, std::string> answers;
    std::atomic<int> count{0};
    std::atomic<std::int64_t> answeredAt{0};

    NewsApp() {
        testsupport::answerStartFiles(server);
        server.on("/news/orvenzo/newsorvenzo", [this](const testsupport::TestServer::Request&) {
            testsupport::TestServer::Reply reply{200, answers.at(count), "application/json; charset=utf-8", 0};
            answeredAt = Clock::now().time_since_epoch().count();
            return reply;
        });
        app = testsupport::startCivora(server);
    }
    const std::string& answer(int items) {
        if (!answers.count(items)) answers[items] = newsAnswer(items);
        return answers[items];
    }
};

// One harness per process: the benchmarks share it.
NewsApp& newsApp() { return benchsupport::sharedFixture<NewsApp>(); }

// Rows of the content list, unless it is still the list of an earlier opening.
int shownRows(const civora::customlistviewPtr& earlier) {
    const auto& list = civora::Main::instance()->clv;
    return list && list != earlier ? list->getsize() : 0;
}

struct Fill {
    double tapToFirstRow = 0;
    double answerToFirstRow = 0;
    double answerToLastRow = 0;
    std::int64_t frames = 0;
    bool ok = true;
};

// Opens the news menu on an answer of `items` items and waits for its last row.
Fill fillNews(int items) {
    NewsApp& news = newsApp();
    news.answer(items);
    news.count = items;
    Fill fill;
    const civora::customlistviewPtr earlier = civora::Main::instance()->clv;
    const std::int64_t framesBefore = platform::driver::framesPainted();
    fill.ok = platform::driver::openMenu("Comune di Orvenzo");
    const Clock::time_point openedAt = Clock::now();  // the entry has just been tapped
    fill.ok = fill.ok && platform::Runtime::runUntil([&] { return shownRows(earlier) > 0; }, 60000);
    const Clock::time_point first = Clock::now();
    fill.ok = fill.ok && platform::Runtime::runUntil([&] {
        return shownRows(earlier) == items && !civora::Main::instance()->hd->progressShown();
    }, 600000);
    const Clock::time_point last = Clock::now();
    const Clock::time_point answered{Clock::duration(news.answeredAt.load())};
    fill.tapToFirstRow = ms(openedAt, first);
    fill.answerToFirstRow = ms(answered, first);
    fill.answerToLastRow = ms(answered, last);
    fill.frames = platform::driver::framesPainted() - framesBefore;
    news.app->waitIdle();
    return fill;
}

// The same work without the application's loop and window: parse the answer
// and build every row into a list outside the window, in one go.
double buildRowsAtOnce(int items) {
    const std::string& body = newsApp().answer(items);
    auto owner = std::make_shared<platform::Module>("bench");
    listprobe::ListSettings settings;
    settings.width = 375;
    settings.height = 623;
    auto probe = listprobe::makeList(*owner, "clv", settings);
    const Clock::time_point start = Clock::now();
    const platform::List rows = platform::parseJson(body)["NewDataSet"]["Table"].asList();
    for (std::size_t i = 0; i < rows.size(); ++i) probe.list->addtextitemcs(civora::newsRow(rows.get(i).asMap()), rows.get(i));
    return ms(start, Clock::now());
}

// Iteration time: the fill, from the answer's arrival to the last row. Its
// goal: within 2x of building the same rows at once (fill_over_build).
void BM_NewsListOf1000Items(benchmark::State& state) {
    constexpr int items = 1000;
    double tapToFirst = 0, answerToFirst = 0, fillSum = 0, buildSum = 0, frames = 0;
    for (auto _ : state) {
        const Fill fill = fillNews(items);
        if (!fill.ok) state.SkipWithError("the list did not fill");
        state.SetIterationTime(fill.answerToLastRow / 1000);
        tapToFirst += fill.tapToFirstRow;
        answerToFirst += fill.answerToFirstRow;
        fillSum += fill.answerToLastRow;
        frames += static_cast<double>(fill.frames);
        buildSum += buildRowsAtOnce(items);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tap_to_first_row_ms"] = tapToFirst / n;
    state.counters["answer_to_first_row_ms"] = answerToFirst / n;
    state.counters["build_at_once_ms"] = buildSum / n;
    state.counters["frames"] = frames / n;
    state.counters["fill_over_build"] = fillSum / buildSum;
}
BENCHMARK(BM_NewsListOf1000Items)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Iteration time: the fill of 20,000 rows. Its goal: linear, within 25x the
// fill of 1,000 rows measured in the same iteration (over_1000_rows).
void BM_NewsListOf20000Items(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        const Fill fill1000 = fillNews(1000);
        const Fill fill20000 = fillNews(20000);
        if (!fill1000.ok || !fill20000.ok) state.SkipWithError("the list did not fill");
        state.SetIterationTime(fill20000.answerToLastRow / 1000);
        small += fill1000.answerToLastRow;
        large += fill20000.answerToLastRow;
    }
    state.counters["fill_1000_ms"] = small / static_cast<double>(state.iterations());
    state.counters["over_1000_rows"] = large / small;
}
BENCHMARK(BM_NewsListOf20000Items)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The mean time of one scroll step (a wheel notch, 60 dip) down the filled news list.
double scrollStepMs() {
    constexpr int steps = 200;
    const auto& list = civora::Main::instance()->clv;
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= steps; ++i) list->setscrollviewoffset(i * 60.0);
    const double mean = ms(start, Clock::now()) / steps;
    list->setscrollviewoffset(0);
    return mean;
}

// Iteration time: one scroll step down a list of 20,000 rows (the offset, the
// rows brought near and those sent away; the paint follows at the next frame).
// Its goal: as cheap as on a list of 1,000 rows (over_1000_rows near 1).
void BM_ScrollStepOn20000Rows(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        if (!fillNews(1000).ok) state.SkipWithError("the list did not fill");
        const double step1000 = scrollStepMs();
        if (!fillNews(20000).ok) state.SkipWithError("the list did not fill");
        const double step20000 = scrollStepMs();
        state.SetIterationTime(step20000 / 1000);
        small += step1000;
        large += step20000;
    }
    state.counters["step_1000_rows_ms"] = small / static_cast<double>(state.iterations());
    state.counters["over_1000_rows"] = large / small;
}
BENCHMARK(BM_ScrollStepOn20000Rows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
