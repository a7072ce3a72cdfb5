/*
 * Starts and ends child processes with posix_spawn and waitpid. spawnChild sets up the three
 * standard streams as file actions and starts the program with this process's environment;
 * endChild and awaitExit reap it, one by a signal and one by waiting.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>

// The current environment, handed unchanged to each child.
extern char** environ;

namespace testsupport {
namespace {

// An empty name sends the stream to /dev/null; the returned pointer lives only as long as `file`.
const char* fileOrNull(const std::string& file) { return file.empty() ? "/dev/null" : file.c_str(); }

}  // namespace

pid_t spawnChild(std::vector<std::string> args, const ChildStreams& streams) {
    std::vector<char*> argv;
    // args is taken by value so its strings can lend writable buffers to argv, which posix_spawnp
    // needs ended by a null pointer.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, fileOrNull(streams.input), O_RDONLY, 0);
    if (streams.outputDescriptor >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.outputDescriptor, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, fileOrNull(streams.output), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so duplicating 1 onto 2 after descriptor 1 is set makes
    // the error follow the output.
    if (streams.errorToOutput)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, fileOrNull(streams.error),
                                         O_WRONLY | O_CREAT | (streams.errorAppends ? O_APPEND : O_TRUNC), 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number rather than setting errno; the file actions are
    // destroyed before the throw.
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

std::optional<int> endChild(pid_t pid, int signal) {
    int status = 0;
    // With WNOHANG, 0 means still running, so it is signalled and then waited for, retrying on
    // interruption; a negative result means the pid is no longer a child to reap.
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended < 0) return std::nullopt;
    if (ended == 0) {
        kill(pid, signal);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return status;
}

int awaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A death by signal returns -1, the same as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
