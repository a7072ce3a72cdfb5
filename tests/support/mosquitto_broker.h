#pragma once
// A private Mosquitto broker for tests: a process of its own listening on a
// free port of 127.0.0.1 only, with its configuration, log and saved sessions
// in a temporary folder; no system service is involved. It keeps sessions as
// a deployed broker does: on disk when it stops, read back when it starts
// again. Messages are published with mosquitto_pub, as an operator would
// send them. What the broker did is read back from its log:
// connections and subscriptions.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testsupport {

class MosquittoBroker {
public:
    // With a user name, only that user with that password may connect.
    struct Login {
        std::string user;
        std::string password;
    };

    // Starts the broker and waits until it serves; throws std::runtime_error with its log when it does not.
    MosquittoBroker();
    explicit MosquittoBroker(const Login& login);
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // How a message is published: at QoS 0 it reaches only the clients
    // connected then; at QoS 1 it also waits for a subscriber whose session
    // the broker keeps while it is away.
    enum class Qos { atMostOnce = 0, atLeastOnce = 1 };

    // A client's connection, as the broker logged it.
    struct Connection {
        std::string clientId;
        bool cleanStart = true;
    };

    // "mqtt://127.0.0.1:<port>": the deployment's messagingBroker.
    std::string address() const;
    // The port of 127.0.0.1 it listens on, the same after a restart.
    int port() const { return port_; }

    // Publishes the payload on the topic; returns when the broker has it.
    // Throws std::runtime_error when mosquitto_pub fails.
    void publish(const std::string& topic, const std::string& payload, Qos qos = Qos::atMostOnce) {
        publishInOrder(topic, {payload}, qos);
    }
    // The same for several payloads of one line each, in this order, over one
    // connection; `retained`: as the topic's retained message (`mosquitto_pub -r`).
    void publishInOrder(const std::string& topic, const std::vector<std::string>& payloads,
                        Qos qos = Qos::atMostOnce, bool retained = false);
    // Publishes the payload as the topic's retained message, which the broker
    // keeps and may also send to a client when it subscribes later.
    void publishRetained(const std::string& topic, const std::string& payload, Qos qos) {
        publishInOrder(topic, {payload}, qos, true);
    }

    // Subscriptions to the topic that the broker has taken so far (one per SUBSCRIBE), at any QoS.
    int subscriptions(const std::string& topic) const;
    // Clients connected now, the publishers of publish() left out.
    int connectedClients() const;
    // Every connection of a client so far, in order, the publishers of publish() left out.
    std::vector<Connection> connections() const;
    // What the broker has logged so far.
    std::string log() const;

    // Stops the broker (SIGTERM, then waits), which saves its sessions;
    // start() brings it back on the same port with them.
    void stop();
    void start();

private:
    TempDir folder_;
    std::string configFile_;
    std::string logFile_;
    int port_ = 0;
    pid_t pid_ = 0;
    int published_ = 0;
};

}  // namespace testsupport
