// CuttingPeer: a TCP peer on 127.0.0.1 that answers every request with a
// fixed run of bytes and then closes the connection: a reply cut short
// wherever the test likes (inside the status line, the headers, the body),
// or a whole close-delimited one.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class CuttingPeer {
public:
    explicit CuttingPeer(std::string reply);
    ~CuttingPeer();
    CuttingPeer(const CuttingPeer&) = delete;
    CuttingPeer& operator=(const CuttingPeer&) = delete;

    // http://127.0.0.1:port + path.
    std::string url(const std::string& path) const;
    // Requests answered so far.
    int requests() const { return requests_; }

private:
    void run();

    std::string reply_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};
