// Start-up as a resident meets it: the time from starting the program to its
// window being mapped on the X display, for civora on the demo town against
// a minimal Qt Widgets window, each started as a process in turn.
// Needs an X display: xvfb-run -a env QT_QPA_PLATFORM=xcb build/civora_bench --benchmark_filter=Startup

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/devserver_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Watches the X display for top-level windows being mapped.
class MapWatcher {
public:
    MapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        ok_ = true;
    }
    ~MapWatcher() { xcb_disconnect(connection_); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool ok() const { return ok_; }

    // Milliseconds from starting argv to its first top-level window being
    // mapped, or a negative number when none is mapped within timeoutMs.
    // The process is ended afterwards.
    double timeToMap(const std::vector<std::string>& argv, int timeoutMs = 20000) {
        drain();
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
        double mapped = -1;
        while (mapped < 0) {
            const auto left = timeoutMs - std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (left <= 0) break;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (!map->override_redirect && mapped < 0)
                        mapped = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                }
                std::free(event);
            }
            if (xcb_connection_has_error(connection_)) break;
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        return mapped;
    }

private:
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    bool ok_ = false;
};

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

// Iteration time: civora's start to its window mapped. Counters: the minimal
// window's time in the same iteration, and the ratio of the two.
void BM_StartupToWindowMapped(benchmark::State& state) {
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    if (!std::getenv("DISPLAY") || !platformName || std::strcmp(platformName, "xcb") != 0) {
        state.SkipWithError("needs an X display: xvfb-run -a env QT_QPA_PLATFORM=xcb build/civora_bench");
        return;
    }
    MapWatcher watcher;
    if (!watcher.ok()) {
        state.SkipWithError("cannot connect to the X display");
        return;
    }
    testsupport::DevserverProcess server(CIVORA_SOURCE_DIR "/demo", today());
    const std::vector<std::string> civora{CIVORA_BINARY_DIR "/civora", "--deployment", server.deploymentFile()};
    const std::vector<std::string> minimal{CIVORA_BINARY_DIR "/civora-minimal-window"};
    // One start of each first: the disk cache holds both programs afterwards.
    watcher.timeToMap(civora);
    watcher.timeToMap(minimal);

    double civoraSum = 0, minimalSum = 0;
    for (auto _ : state) {
        const double app = watcher.timeToMap(civora);
        const double baseline = watcher.timeToMap(minimal);
        if (app < 0 || baseline < 0) {
            state.SkipWithError("a window was not mapped within 20 s");
            return;
        }
        state.SetIterationTime(app / 1000);
        civoraSum += app;
        minimalSum += baseline;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["civora_ms"] = civoraSum / n;
    state.counters["minimal_window_ms"] = minimalSum / n;
    state.counters["civora_over_minimal"] = civoraSum / minimalSum;
}
BENCHMARK(BM_StartupToWindowMapped)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
