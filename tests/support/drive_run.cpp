/*
 * Runs the built civora-drive as a child through spawnChild, either to its end (runDrive) or for
 * as long as a DriveProcess lives, when endChild ends it. runDrive gives the tool a pipe for its
 * standard output, reads it to end of file, then reaps the child and splits the text into lines. A
 * pipe or spawn failure returns the default DriveRun, with status -1 and no lines.
 */
#include "support/drive_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "support/child_process.h"

namespace testsupport {
namespace {

std::vector<std::string> driveCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), CIVORA_BINARY_DIR "/civora-drive");
    return args;
}

}  // namespace

DriveRun runDrive(const std::vector<std::string>& arguments) {
    DriveRun run;
    int out[2];
    // Only the duplicate on the tool's standard output survives its exec.
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    ChildStreams streams;
    streams.outputDescriptor = out[1];
    pid_t pid = 0;
    try {
        pid = spawnChild(driveCommand(arguments), streams);
    } catch (const std::runtime_error&) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    // The parent's copy of the write end must close here: while it stays open, read never returns
    // 0 and the loop below would wait after the tool has ended.
    close(out[1]);

    std::string text;
    char buffer[4096];
    // Reads until end of file; a read cut short by a signal is retried, and any other error stops
    // with what was read so far.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    close(out[0]);
    // Reaped only after the pipe is drained, so a tool that writes more than the pipe holds is not
    // left blocked on a full pipe.
    run.status = awaitExit(pid);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    return run;
}

DriveProcess::DriveProcess(const std::vector<std::string>& arguments) : pid_(spawnChild(driveCommand(arguments))) {}

DriveProcess::~DriveProcess() { endChild(pid_); }

}  // namespace testsupport
