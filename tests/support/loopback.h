#pragma once
// TCP on 127.0.0.1 for the tests' own listeners, relays and probes.

#include <netinet/in.h>

namespace testsupport {

// The address of `port` on 127.0.0.1; port 0 lets the system pick a free one.
sockaddr_in loopbackAddress(int port);

// A socket listening on a port of 127.0.0.1 that the system picked.
struct LoopbackListener {
    int socket = -1;
    int port = 0;
};
// Listens with room for `backlog` connections not yet accepted; throws
// std::runtime_error when it cannot.
LoopbackListener listenOnLoopback(int backlog);

// A new socket connected to `port` of 127.0.0.1, or -1 when the port takes
// no connection.
int connectToLoopback(int port);

// The port of 127.0.0.1 that a socket is bound to, or 0 when it is not.
int localPort(int socket);

}  // namespace testsupport
