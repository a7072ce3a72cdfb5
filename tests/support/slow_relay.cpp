/*
 * An acceptor thread takes clients on the relay's own listener. For each client it connects to the
 * far port and starts two copy threads: client to far in 64 KiB pieces with no pause, and far to
 * client in pieceBytes pieces with pauseMs after each. The sockets and threads are kept under
 * mutex_ so the destructor can end them in order: it sets ending_, shuts the listener to wake
 * accept4, joins the acceptor, shuts every relayed socket to wake blocked recv calls, joins the
 * copies, and only then closes the descriptors.
 */
#include "support/slow_relay.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/loopback.h"

namespace testsupport {

namespace {

// Writes all of `bytes`; false when the other side is gone.
bool writeAll(int socket, const char* bytes, ssize_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a vanished peer an error return instead of a SIGPIPE that would end
        // the test process.
        const ssize_t written = send(socket, bytes, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (written <= 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// Copies from `from` to `to` in pieces of at most `pieceBytes`, pausing `pauseMs` after each,
// until `from` ends; then tells `to` that nothing more comes.
void copy(int from, int to, int pieceBytes, int pauseMs) {
    std::vector<char> piece(static_cast<std::size_t>(pieceBytes));
    for (;;) {
        const ssize_t got = recv(from, piece.data(), piece.size(), 0);
        if (got <= 0 || !writeAll(to, piece.data(), got)) break;
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    // Only the write side is shut, so the peer sees end of stream while the other direction keeps
    // flowing.
    shutdown(to, SHUT_WR);
}

}  // namespace

SlowRelay::SlowRelay(int port, int pieceBytes, int pauseMs) : farPort_(port), pieceBytes_(pieceBytes), pauseMs_(pauseMs) {
    const LoopbackListener listener = listenOnLoopback(16);
    listener_ = listener.socket;
    port_ = listener.port;
    acceptor_ = std::thread([this] { accept(); });
}

SlowRelay::~SlowRelay() {
    ending_ = true;
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        for (const int socket : sockets_) shutdown(socket, SHUT_RDWR);  // wakes the copies
    }
    for (auto& thread : threads_) thread.join();
    // Closed only after every copy thread has joined, so no thread can use a descriptor number
    // that has already been reused.
    for (const int socket : sockets_) close(socket);
    close(listener_);
}

std::string SlowRelay::address() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

void SlowRelay::accept() {
    while (!ending_) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // A signal, or a client that left before it was accepted, is retried; any other error,
            // such as the one after the destructor's shutdown, ends the loop.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        relay(client);
    }
}

void SlowRelay::relay(int client) {
    const int far = connectToLoopback(farPort_);
    std::lock_guard lock(mutex_);
    sockets_.push_back(client);
    // The client is recorded even when the far port refuses, so the destructor closes it; shutting
    // it down tells the client at once.
    if (far < 0) {
        shutdown(client, SHUT_RDWR);
        return;
    }
    sockets_.push_back(far);
    threads_.emplace_back([client, far] { copy(client, far, 64 * 1024, 0); });
    threads_.emplace_back([this, client, far] { copy(far, client, pieceBytes_, pauseMs_); });
}

}  // namespace testsupport
