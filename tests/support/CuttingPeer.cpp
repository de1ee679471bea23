/*
 * Serves connections one at a time on its own thread: the constructor listens and starts run(),
 * which reads a request's head, sends the fixed reply and closes. A pipe carries the stop signal,
 * because run() waits on it and the listening socket together. The destructor writes to the pipe,
 * joins the thread and only then closes the descriptors the thread was using.
 */
#include "support/CuttingPeer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CuttingPeer::CuttingPeer(std::string reply) : reply_(std::move(reply)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // sin_port is still 0 here, so the system picks a free port, and getsockname() reads it back
    // for url().
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

CuttingPeer::~CuttingPeer() {
    if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) ADD_FAILURE() << "cannot stop the peer";
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

std::string CuttingPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void CuttingPeer::run() {
    for (;;) {
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[0].revents) return;
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // The request's head, then the reply, then the end of the connection.
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        for (size_t sent = 0; sent < reply_.size();) {
            // MSG_NOSIGNAL turns a client that has already gone into an error return instead of a
            // SIGPIPE that would end the test program.
            const ssize_t n = ::send(client, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        // Counted before the close, so a client that has seen the connection end finds itself in
        // requests().
        ++requests_;
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}
