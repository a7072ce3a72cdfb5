#pragma once
// civora-drive run as a process to its end: its exit status and the lines of
// its standard output (the dumps and an "error:" line). Its standard error,
// the application's log, is dropped.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct DriveRun {
    int status = -1;  // the exit status; -1 when it did not start or end normally
    std::vector<std::string> lines;
};

// Runs the tool with these arguments (options, then commands) and waits for it to end.
DriveRun runDrive(const std::vector<std::string>& arguments);

// The tool run with these arguments while a test needs it: a second copy of
// the application beside one in the test's process. It is ended (SIGTERM)
// when this goes, whatever its commands had still to do.
class DriveProcess {
public:
    explicit DriveProcess(const std::vector<std::string>& arguments);
    ~DriveProcess();
    DriveProcess(const DriveProcess&) = delete;
    DriveProcess& operator=(const DriveProcess&) = delete;

private:
    pid_t pid_ = 0;
};

}  // namespace testsupport
