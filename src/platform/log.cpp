#include "log.h"

#include <iostream>
#include <mutex>

namespace platform {

namespace {

// The in-memory record of the log, shared by every thread that logs.
struct LogRecord {
    std::mutex mutex;
    std::vector<std::string> lines;
};

LogRecord& record() {
    static LogRecord instance;
    return instance;
}

}  // namespace

void log(const std::string& line) {
    auto& r = record();
    std::lock_guard lock(r.mutex);
    r.lines.push_back(line);
    std::cerr << line << '\n';
}

std::vector<std::string> logLines() {
    auto& r = record();
    std::lock_guard lock(r.mutex);
    return r.lines;
}

void clearLog() {
    auto& r = record();
    std::lock_guard lock(r.mutex);
    r.lines.clear();
}

}  // namespace platform
