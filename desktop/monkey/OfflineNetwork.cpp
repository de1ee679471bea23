// OfflineNetwork: the proxy variables aimed at a loopback port nobody
// listens on.
#include "monkey/OfflineNetwork.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace desktop {

namespace {
// The constructor records these variables before changing them, then reserves a loopback port and
// writes its address into them; the destructor puts the records back. The socket stays open in
// between, so no other program can take the port and answer.
const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY",
                                       "all_proxy",  "no_proxy",    "NO_PROXY"};
}  // namespace

OfflineNetwork::OfflineNetwork() {
    for (const char* var : kProxyVariables) {
        const char* v = std::getenv(var);
        // nullopt marks a variable that was not set, which the destructor unsets instead of
        // leaving it empty.
        saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    const std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    for (const char* var : kProxyVariables) {
        // Hosts on an exception list would bypass the proxy, so both spellings are cleared.
        if (std::string(var) == "no_proxy" || std::string(var) == "NO_PROXY")
            unsetenv(var);
        else
            setenv(var, proxy.c_str(), 1);
    }
}

OfflineNetwork::~OfflineNetwork() {
    for (const auto& kv : saved_) {
        if (kv.second)
            setenv(kv.first.c_str(), kv.second->c_str(), 1);
        else
            unsetenv(kv.first.c_str());
    }
    if (fd_ >= 0) close(fd_);
}

}  // namespace desktop
