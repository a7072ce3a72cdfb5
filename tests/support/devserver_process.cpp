#include "support/devserver_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string fileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

DevserverProcess::DevserverProcess(const std::string& dataDir, const std::string& today)
    : deploymentFile_(work_.file("deployment.json")), logFile_(work_.file("devserver.log")) {
    const std::string binary = CIVORA_BINARY_DIR "/civora-devserver";
    std::vector<std::string> args = {binary, "--data",  dataDir, "--port", "0", "--today", today,
                                     "--write-deployment", deploymentFile_};
    ChildStreams streams;
    streams.error = logFile_;
    pid_ = spawnChild(args, streams);
    // Waits for the deployment file, which the server renames into place once its port is bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(deploymentFile_)) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, &exitStatus_, WNOHANG) != 0) {
            stop();
            throw std::runtime_error("the devserver did not start: " + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string deployment = fileText(deploymentFile_);
    std::smatch port;
    if (!std::regex_search(deployment, port, std::regex(R"("rawFilesBase": *"http://127\.0\.0\.1:(\d+)/)"))) {
        stop();
        throw std::runtime_error("no port in the devserver's deployment: " + deployment);
    }
    port_ = std::stoi(port[1]);
    // Waits until the server answers a request: its port is bound before the
    // file is written, but only once it serves does a SIGTERM stop it (one
    // that comes earlier is lost and leaves it serving).
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::seconds(10));
    client.set_read_timeout(std::chrono::seconds(10));
    if (!client.Get("/")) {
        kill(pid_, SIGKILL);
        stop();
        throw std::runtime_error("the devserver did not answer: " + log());
    }
}

DevserverProcess::~DevserverProcess() {
    stop();
    // SIGTERM ends the server with status 0, as scripts/run expects; a crash
    // or a sanitizer's report (in its log) ends it otherwise.
    if (!WIFEXITED(exitStatus_) || WEXITSTATUS(exitStatus_) != 0)
        ADD_FAILURE() << "the devserver did not end cleanly (wait status " << exitStatus_ << "):\n" << log();
}

void DevserverProcess::stop() {
    if (pid_ <= 0) return;
    // A process that already ended (and was reaped above) gets no signal.
    if (const auto status = endChild(pid_)) exitStatus_ = *status;
    pid_ = 0;
}

std::string DevserverProcess::log() const { return fileText(logFile_); }

}  // namespace testsupport
