#include "support/mosquitto_broker.h"

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"
#include "support/loopback.h"

namespace testsupport {

namespace {

constexpr const char* kBroker = "/usr/sbin/mosquitto";
// The client id prefix of publish()'s connections, so they are told apart from the app's.
constexpr const char* kPublisherPrefix = "civora-test-publisher-";

std::string fileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("MosquittoBroker: cannot write " + file);
}

std::string currentUser() {
    const passwd* entry = getpwuid(geteuid());
    if (!entry) throw std::runtime_error("MosquittoBroker: who runs the tests is unknown");
    return entry->pw_name;
}

// The connection a line of the log reports: "New client connected from A:P as ID (p5, c0, k30).",
// where c0 asks for the session kept under that id and c1 for a clean one.
std::optional<MosquittoBroker::Connection> connectionIn(const std::string& line) {
    if (line.rfind("New client connected from ", 0) != 0) return std::nullopt;
    const auto as = line.find(" as ");
    const auto end = line.find(" (", as);
    if (as == std::string::npos || end == std::string::npos) return std::nullopt;
    return MosquittoBroker::Connection{line.substr(as + 4, end - as - 4), line.find(", c0,", end) == std::string::npos};
}

// A port of 127.0.0.1 that was free a moment ago (the system picks it).
int freePort() {
    const LoopbackListener listener = listenOnLoopback(1);
    close(listener.socket);
    return listener.port;
}

// Runs a program with its standard input from `input` (none when empty) and its output going to
// `output`; returns its exit status, or -1 when it cannot start.
int runProgram(const std::vector<std::string>& args, const std::string& input, const std::string& output) {
    ChildStreams streams;
    streams.input = input;
    streams.output = output;
    streams.errorToOutput = true;
    try {
        return awaitExit(spawnChild(args, streams));
    } catch (const std::runtime_error&) {
        return -1;
    }
}

// Connects to a port of 127.0.0.1 and hangs up at once, speaking no MQTT;
// returns the connection's own port, or nothing when the port took none.
std::optional<int> connectedPort(int port) {
    const int fd = connectToLoopback(port);
    if (fd < 0) return std::nullopt;
    const int own = localPort(fd);
    close(fd);
    if (own == 0) return std::nullopt;
    return own;
}

}  // namespace

MosquittoBroker::MosquittoBroker() : MosquittoBroker(Login{}) {}

MosquittoBroker::MosquittoBroker(const Login& login)
    : configFile_(folder_.file("mosquitto.conf")), logFile_(folder_.file("mosquitto.log")), port_(freePort()) {
    std::string config = "listener " + std::to_string(port_) + " 127.0.0.1\n" +
                         "persistence true\n"
                         "persistence_location " + folder_.path() + "/\n" +
                         // Started as root it would run as the mosquitto user, who may not write the
                         // private folder: it stays the user who started it.
                         "user " + currentUser() + "\n" +
                         "max_queued_messages 100\n"
                         "log_dest stderr\n"
                         "log_timestamp false\n"
                         "log_type error\nlog_type warning\nlog_type notice\nlog_type information\nlog_type subscribe\n";
    if (login.user.empty()) {
        config += "allow_anonymous true\n";
    } else {
        const std::string passwords = folder_.file("passwords");
        writeFile(passwords, "");
        if (runProgram({"mosquitto_passwd", "-b", passwords, login.user, login.password}, "",
                       folder_.file("mosquitto_passwd.out")) != 0)
            throw std::runtime_error("MosquittoBroker: mosquitto_passwd failed: " +
                                     fileText(folder_.file("mosquitto_passwd.out")));
        config += "allow_anonymous false\npassword_file " + passwords + "\n";
    }
    writeFile(configFile_, config);
    start();
}

MosquittoBroker::~MosquittoBroker() { stop(); }

std::string MosquittoBroker::address() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

void MosquittoBroker::start() {
    if (pid_ > 0) return;
    // The broker's report that it listens is looked for past the log's length
    // before it starts (the log is appended to): read after the start, that
    // length could already hold the report.
    const auto already = fileText(logFile_).size();
    ChildStreams streams;
    streams.error = logFile_;
    streams.errorAppends = true;
    try {
        pid_ = spawnChild({kBroker, "-c", configFile_}, streams);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("MosquittoBroker: ") + e.what());
    }
    // Waits until the broker serves: its report that it listens (this run's),
    // then a connection taken in its loop. Only from then on does a SIGTERM
    // stop it: one that comes while it starts up can be lost.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto fail = [&] {
        // A broker that never served has no session to save.
        endChild(pid_, SIGKILL);
        pid_ = 0;
        throw std::runtime_error("MosquittoBroker: the broker did not start: " + log());
    };
    const auto awaitLogged = [&](const std::string& text) {
        while (fileText(logFile_).find(text, already) == std::string::npos) {
            int status = 0;
            if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, &status, WNOHANG) != 0) fail();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    awaitLogged(" running");
    const std::optional<int> probePort = connectedPort(port_);
    if (!probePort) fail();
    awaitLogged("New connection from 127.0.0.1:" + std::to_string(*probePort) + " ");
}

void MosquittoBroker::stop() {
    if (pid_ <= 0) return;
    endChild(pid_);
    pid_ = 0;
}

void MosquittoBroker::publishInOrder(const std::string& topic, const std::vector<std::string>& payloads, Qos qos,
                                     bool retained) {
    const std::string output = folder_.file("mosquitto_pub.out");
    const std::string messages = folder_.file("messages");
    std::vector<std::string> args = {"mosquitto_pub", "-h",     "127.0.0.1", "-p", std::to_string(port_), "-q", std::to_string(static_cast<int>(qos)),
                                     "-i", kPublisherPrefix + std::to_string(++published_), "-t", topic};
    if (retained) args.push_back("-r");
    if (payloads.size() == 1) {
        // From a file: a payload may be larger than a command-line argument may be.
        writeFile(messages, payloads[0]);
        args.insert(args.end(), {"-f", messages});
    } else {
        // One message per line over one connection, so they arrive in this order.
        std::string lines;
        for (const auto& payload : payloads) {
            if (payload.find('\n') != std::string::npos)
                throw std::runtime_error("MosquittoBroker: messages sent together are one line each");
            lines += payload + "\n";
        }
        writeFile(messages, lines);
        args.insert(args.end(), {"-l"});
    }
    if (runProgram(args, payloads.size() == 1 ? "" : messages, output) != 0)
        throw std::runtime_error("MosquittoBroker: mosquitto_pub failed: " + fileText(output));
}

int MosquittoBroker::subscriptions(const std::string& topic) const {
    // The broker logs each subscription as "<client id> <QoS> <topic>".
    std::istringstream lines(log());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        for (const char* qos : {"0", "1", "2"}) {
            const std::string suffix = std::string(" ") + qos + " " + topic;
            if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                line.find(' ') == line.size() - suffix.size())
                ++count;
        }
    }
    return count;
}

int MosquittoBroker::connectedClients() const {
    // A client's connection is logged, then, when it goes (or another takes its id over), "Client ID ...".
    std::istringstream lines(log());
    std::set<std::string> connected;
    for (std::string line; std::getline(lines, line);) {
        if (const auto connection = connectionIn(line)) {
            connected.insert(connection->clientId);
        } else if (line.rfind("Client ", 0) == 0) {
            connected.erase(line.substr(7, line.find(' ', 7) - 7));
        } else if (line.find(" terminating") != std::string::npos) {
            connected.clear();
        }
    }
    int count = 0;
    for (const auto& id : connected) count += id.rfind(kPublisherPrefix, 0) != 0;
    return count;
}

std::vector<MosquittoBroker::Connection> MosquittoBroker::connections() const {
    std::istringstream lines(log());
    std::vector<Connection> all;
    for (std::string line; std::getline(lines, line);) {
        auto connection = connectionIn(line);
        if (connection && connection->clientId.rfind(kPublisherPrefix, 0) != 0) all.push_back(std::move(*connection));
    }
    return all;
}

std::string MosquittoBroker::log() const { return fileText(logFile_); }

}  // namespace testsupport
