// OfflineNetwork: keeps a run of this process off the network.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// While it lives, every HTTP request of this process goes to a proxy at a
// bound, never listening loopback port and is refused at once: a run never
// leaves the machine and gives the same results everywhere. The proxy
// variables are put back as they were on destruction.
class OfflineNetwork {
public:
    OfflineNetwork();
    ~OfflineNetwork();
    OfflineNetwork(const OfflineNetwork&) = delete;
    OfflineNetwork& operator=(const OfflineNetwork&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace desktop
