// The privacy page of the side menu's web view, served on 127.0.0.1 by a
// local HTTP server that can fail its first requests; and a port nothing
// listens on, for the offline cases.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace screentest {

// The privacy page, served on 127.0.0.1. Until `failures` requests have been
// answered with 503, then 200 with a small page.
class PrivacyServer {
public:
    explicit PrivacyServer(int failures = 0) : failures_(failures) {
        // One request per connection: an idle kept-alive connection would hold stop() for seconds.
        server_.set_keep_alive_max_count(1);
        server_.Get("/privacy", [this](const httplib::Request&, httplib::Response& res) {
            const int n = ++hits_;
            if (n <= failures_) {
                res.status = 503;
                res.set_content("busy", "text/plain");
            } else {
                res.set_content("<html><body>Privacy</body></html>", "text/html");
            }
        });
    }
    ~PrivacyServer() { stop(); }

    // On a free port (0 when binding fails), or on the given one.
    int start(int port = 0) {
        if (port == 0) {
            port_ = server_.bind_to_any_port("127.0.0.1");
        } else {
            port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
        }
        if (port_ <= 0) return 0;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a loop that is already running.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    int hits() const { return hits_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/privacy"; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<int> hits_{0};
    int failures_;
    int port_ = 0;
};

// A port on 127.0.0.1 that was free a moment ago and that nothing listens on.
inline int unusedPort() {
    PrivacyServer probe;
    const int port = probe.start();
    probe.stop();
    return port;
}

}  // namespace screentest
