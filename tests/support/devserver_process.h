#pragma once
// civora-devserver started as a process on a data folder and a free port of
// the loopback interface, as scripts/run starts it; stopped with SIGTERM, as
// Ctrl-C or a script stops it. The test fails unless it then ends with status 0.

#include <sys/types.h>

#include <string>

#include "support/temp_dir.h"

namespace testsupport {

class DevserverProcess {
public:
    // Starts the server on dataDir with its {{today}} placeholders pinned to
    // today (yyyy-MM-dd) and waits until it answers a request (its log has
    // that one first); throws std::runtime_error, with the server's log, when
    // it does not start.
    DevserverProcess(const std::string& dataDir, const std::string& today);
    ~DevserverProcess();
    DevserverProcess(const DevserverProcess&) = delete;
    DevserverProcess& operator=(const DevserverProcess&) = delete;

    // Sends SIGTERM and waits for the process to end; later calls do nothing.
    void stop();

    int port() const { return port_; }
    // The deployment the server wrote for its port (--write-deployment).
    const std::string& deploymentFile() const { return deploymentFile_; }
    // What the server wrote to its standard error so far: one line per request.
    std::string log() const;
    // The status waitpid reported once stopped.
    int exitStatus() const { return exitStatus_; }

private:
    TempDir work_;
    std::string deploymentFile_;
    std::string logFile_;
    pid_t pid_ = 0;
    int port_ = 0;
    int exitStatus_ = 0;
};

}  // namespace testsupport
