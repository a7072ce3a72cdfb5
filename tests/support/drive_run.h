#pragma once
// civora-drive run as a process to its end: its exit status and the lines of
// its standard output (the dumps and an "error:" line). Its standard error,
// the application's log, is dropped.

#include <string>
#include <vector>

namespace testsupport {

struct DriveRun {
    int status = -1;  // the exit status; -1 when it did not start or end normally
    std::vector<std::string> lines;
};

// Runs the tool with these arguments (options, then commands) and waits for it to end.
DriveRun runDrive(const std::vector<std::string>& arguments);

}  // namespace testsupport
