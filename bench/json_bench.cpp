// JSON to Value on a 5 MB array of news-like objects, against nlohmann-json's
// own document parse of the same text in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/json.h"

namespace {

using Clock = std::chrono::steady_clock;

// About 5 MB of rows shaped like the news service's answer.
const std::string& newsJson() {
    // Built once, on the first call, and shared by every iteration that follows.
    static const std::string text = [] {
        std::string out = "[";
        // Whole objects are appended until the text reaches 5 MiB, so the final size goes over 5
        // MiB by at most one object plus the closing bracket.
        for (int i = 0; out.size() < 5 * 1024 * 1024; ++i) {
            if (i > 0) out += ',';
            std::string n = std::to_string(i);
            out += R"({"ID":)" + n + R"(,"Titolo":"Avviso n. )" + n +
                   R"( - Lavori in via della Libert\u00e0","DescrizioneBreve":"Chiusura al traffico dal 5 marzo)"
                   R"( per lavori di manutenzione della rete idrica.","Descrizione":"<p>Si comunica che \"via della)"
                   R"( Libert\u00e0\" sar\u00e0 chiusa.<br/>Per informazioni: ufficio tecnico, tel. 0763 000000.</p>)"
                   R"(<p>Il sindaco</p>","Data":"2018-03-05T10:30:00","IMG":"news)" +
                   n + R"(.jpg","Priorita":)" + std::to_string(i % 5) + R"(,"Lat":42.71)" + std::to_string(i % 97) +
                   R"(,"Visibile":true,"Allegati":[{"Nome":"ordinanza.pdf","Dimensione":)" + std::to_string(1000 + i) +
                   R"(},{"Nome":"mappa.png","Dimensione":null}]})";
        }
        out += "]";
        return out;
    }();
    return text;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_JsonToValue(benchmark::State& state) {
    const std::string& text = newsJson();
    double valueSeconds = 0, domSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        platform::Value value = platform::parseJson(text);
        auto parsed = Clock::now();
        benchmark::DoNotOptimize(value);
        // Only the platform parse sets the iteration time; the nlohmann parse is summed separately
        // for the counters.
        state.SetIterationTime(seconds(parsed - start));
        valueSeconds += seconds(parsed - start);

        auto domStart = Clock::now();
        auto dom = nlohmann::json::parse(text.data(), text.data() + text.size());
        domSeconds += seconds(Clock::now() - domStart);
        benchmark::DoNotOptimize(dom);
    }
    // Total MiB parsed: for example, 5 MiB times 10 iterations gives 50, which each counter
    // divides by its own summed seconds.
    double megabytes = static_cast<double>(text.size()) / (1024 * 1024) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    state.counters["MB/s"] = megabytes / valueSeconds;
    state.counters["dom_MB/s"] = megabytes / domSeconds;
    // Above 1: faster than nlohmann's document parse.
    state.counters["speed_vs_dom"] = domSeconds / valueSeconds;
}
// Runs repeat until at least 2 s of manually set time have built up.
BENCHMARK(BM_JsonToValue)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
