#include "support/loopback.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace testsupport {

sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is cast to 16 bits and put in network byte order; a value outside 0..65535 wraps.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

LoopbackListener listenOnLoopback(int backlog) {
    LoopbackListener listener;
    listener.socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(0);
    // The chain stops at the first failing step, and a port of 0 counts as a failure too; the
    // socket is closed before throwing so it does not leak.
    if (listener.socket < 0 || bind(listener.socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.socket, backlog) != 0 || (listener.port = localPort(listener.socket)) == 0) {
        if (listener.socket >= 0) close(listener.socket);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    return listener;
}

int connectToLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

int localPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    // Converted back to host byte order; 0 when getsockname fails.
    return ntohs(address.sin_port);
}

}  // namespace testsupport
