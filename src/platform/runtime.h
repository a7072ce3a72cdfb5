#pragma once
// The runtime's process: creates the Qt application (before any view or job),
// runs the main loop, and lets tests pump it.

#include <functional>
#include <memory>

namespace platform {

class Runtime {
public:
    // Must be created once, first, on the main thread.
    Runtime(int& argc, char** argv);
    ~Runtime();
    int exec();
    void quit(int code = 0);

    // For tests and the drive tool: run the loop for ms milliseconds, or until
    // the predicate holds (true) or timeoutMs passes (false).
    static void processEvents(int ms);
    static bool runUntil(const std::function<bool()>& done, int timeoutMs);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
