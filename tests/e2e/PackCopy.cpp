/*
 * Prepares what end-to-end tests need around hub: an asset folder with one configuration value
 * changed, and a loopback port without a listener. The folder is linked from the packaged assets,
 * and only its property list is written anew, from the source's text.
 */
#include "e2e/PackCopy.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "support/HubProcess.h"

namespace fs = std::filesystem;

std::string packWithConfig(const TempDir& dir, const std::string& folder, const std::string& key,
                           const std::string& value) {
    const std::string source = STORYHUB_ASSETS_DIR;
    // Hard links: the app refuses symbolic links out of its pack.
    std::string root = dir.linkTree(folder, source);
    if (root.empty()) return "";
    std::error_code ec;
    // The linked list shares its data with the packaged one, so writing through it would change
    // the source assets. Removing the link first makes the later write create a separate file.
    fs::remove(fs::path(root) / "kiv/AppConfigs.plist", ec);
    std::string plist = readFile(source + "/kiv/AppConfigs.plist");
    const std::string tag = "<key>" + key + "</key>";
    size_t at = plist.find(tag);
    // A failed search passes npos on, so the single check of `close` covers all three.
    size_t open = at == std::string::npos ? at : plist.find("<string>", at);
    size_t close = open == std::string::npos ? open : plist.find("</string>", open);
    if (close == std::string::npos) {
        ADD_FAILURE() << "AppConfigs.plist has no string " << key;
        return "";
    }
    open += std::string("<string>").size();
    plist.replace(open, close - open, value);
    dir.writeText(folder + "/kiv/AppConfigs.plist", plist);
    return root;
}

int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back. The socket
    // never listens, and -1 is returned if either call fails.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}
