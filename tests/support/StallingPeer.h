// StallingPeer: a TCP peer on 127.0.0.1 that accepts every connection and
// then never finishes an answer. SILENT sends nothing at all (for https it
// never answers the TLS greeting either); TRICKLE sends an HTTP response one
// byte per `byteInterval` seconds, a body far too long to ever complete.
// Whatever the client sends is read and ignored. Connections stay open
// until the peer goes away.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class StallingPeer {
public:
    enum class Mode { SILENT, TRICKLE };

    explicit StallingPeer(Mode mode, double byteInterval = 1.0);
    ~StallingPeer();
    StallingPeer(const StallingPeer&) = delete;
    StallingPeer& operator=(const StallingPeer&) = delete;

    int port() const { return port_; }
    // scheme://127.0.0.1:port + path ("/privacy").
    std::string url(const std::string& path, const std::string& scheme = "http") const;
    int connections() const { return connections_; }
    long bytesSent() const { return sent_; }

private:
    void run();

    Mode mode_;
    double interval_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<long> sent_{0};
    std::thread thread_;
};
