// The main of the benchmarks: creates the runtime first, as the program does.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/runtime.h"
#include "shared_fixture.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The web engine's sandbox cannot run as root.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    platform::Runtime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::endSharedFixtures();
    benchmark::Shutdown();
    return 0;
}
