#pragma once
// Programs a test runs as processes of their own: started with their
// standard streams where the test reads them, and ended by a signal or
// awaited to their exit.

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Where a child's standard streams come from and go: files, an empty name
// being /dev/null, or for the output a descriptor of the test's own.
struct ChildStreams {
    std::string input;
    std::string output;
    int outputDescriptor = -1;   // when set, the output goes here, not to `output`
    std::string error;
    bool errorAppends = false;   // the error's file is added to, not emptied first
    bool errorToOutput = false;  // the error goes where the output goes
};

// Starts args[0], looked for on PATH when its name has no slash, with these
// arguments and streams; returns its process id. Throws when it cannot start.
pid_t spawnChild(std::vector<std::string> args, const ChildStreams& streams = {});

// Sends `signal` to a child that still runs, then waits for it to end; a
// child that ended already is only reaped. Returns its wait status, or
// nothing when it had been reaped before.
std::optional<int> endChild(pid_t pid, int signal = SIGTERM);

// Waits for a child to end by itself; returns its exit status, or -1 when
// it did not exit normally.
int awaitExit(pid_t pid);

}  // namespace testsupport
