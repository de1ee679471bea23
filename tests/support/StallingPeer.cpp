/*
 * Runs a loopback TCP server on its own thread, so a test can see how a client copes with an
 * answer that stalls. The constructor binds and listens before it starts the thread, so the port
 * is known and connections queue as soon as it returns. One poll loop then handles the wake pipe,
 * new connections, client input and the byte timer. The client list is local to that loop; the
 * test thread reads only the atomic counters and the port.
 */
#include "support/StallingPeer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

StallingPeer::StallingPeer(Mode mode, double byteInterval) : mode_(mode), interval_(byteInterval) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the kernel picks a free one; getsockname then reads it back into
    // addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 64) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

StallingPeer::~StallingPeer() {
    // The byte makes the pipe readable, which ends a poll in progress. Join must come before the
    // closes, because the loop still uses these descriptors.
    if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) ADD_FAILURE() << "cannot stop the peer";
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

std::string StallingPeer::url(const std::string& path, const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
}

void StallingPeer::run() {
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000000\r\n\r\n" +
        std::string(1000000, 'x');
    struct Client {
        int fd;
        size_t next;
    };
    std::vector<Client> clients;
    using Steady = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(interval_));
    Steady::time_point nextByte = Steady::now() + tick;
    for (;;) {
        // Slots 0 and 1 are fixed, so clients[i] sits at fds[i + 2]. A client accepted below joins
        // the list only after that mapping has been used.
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        const auto untilByte =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextByte - Steady::now());
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(0, untilByte.count())));
        if (fds[0].revents) break;
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            char buf[4096];
            if (::read(fds[i].fd, buf, sizeof buf) <= 0) fds[i].revents = POLLHUP;  // closed by the client
        }
        // Drop the clients that went away (in order, so fds and clients line up).
        std::vector<Client> open;
        for (size_t i = 0; i < clients.size(); ++i) {
            if (fds[i + 2].revents & (POLLHUP | POLLERR))
                ::close(clients[i].fd);
            else
                open.push_back(clients[i]);
        }
        clients.swap(open);
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.push_back({fd, 0});
                ++connections_;
            }
        }
        if (Steady::now() >= nextByte) {
            // Advancing from the planned time rather than from now keeps late wake-ups from adding
            // up.
            nextByte += tick;
            if (mode_ == Mode::TRICKLE) {
                for (Client& c : clients) {
                    if (c.next < answer.size() &&
                        ::send(c.fd, answer.data() + c.next, 1, MSG_NOSIGNAL) == 1) {
                        ++c.next;
                        ++sent_;
                    }
                }
            }
        }
    }
    for (const Client& c : clients) ::close(c.fd);
}
