// Events delivered by name to a module with 50 subs.

#include <benchmark/benchmark.h>

#include "platform/module.h"

namespace {

// Each of the 50 subs adds its first argument to `handled`, which is declared before the module
// and so outlives the calls.
void BM_EventDeliveryByName(benchmark::State& state) {
    platform::Module module("main");
    std::int64_t handled = 0;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        names.push_back("Btn" + std::to_string(i) + "_Click");
        // The names raised below differ from these sub names only in letter case.
        module.sub("btn" + std::to_string(i) + "_click", 1, [&handled](const platform::Call& call) {
            handled += call.arg(0).rawInt();
            return platform::Value();
        });
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // `next` wraps at 50, so the raises cycle through every sub in turn.
        module.raise(names[next], nullptr, {1});
        next = (next + 1) % names.size();
    }
    // Keeps the handlers' running sum in use so the calls are not dropped as dead work.
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventDeliveryByName);

}  // namespace
