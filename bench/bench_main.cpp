// The main of the benchmarks: creates the runtime (the Qt application, which
// views need) once, then runs the selected benchmarks.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/runtime.h"

int main(int argc, char** argv) {
    // Benchmarks never open a window on a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    platform::Runtime runtime(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
