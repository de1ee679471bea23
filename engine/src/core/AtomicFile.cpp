// writeFileAtomically: temporary file, fsync, rename, folder fsync.
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

bool fail(std::string* why, const char* step, int err) {
    if (why) *why = step ? std::string(step) + ": " + std::strerror(err) : std::string(std::strerror(err));
    return false;
}

}  // namespace

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
    const std::string tmp = path + ".tmp";
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(why, nullptr, errno);
    const char* step = nullptr;
    int err = 0;
    if (!writeAll(fd, bytes)) {
        step = "write";
        err = errno;
    } else if (::fsync(fd) != 0) {
        step = "sync";
        err = errno;
    }
    if (::close(fd) != 0 && !step) {
        step = "close";
        err = errno;
    }
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) {
        step = "rename";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        return fail(why, step, err);
    }

    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0) {
        err = errno;
        if (dfd >= 0) ::close(dfd);
        return fail(why, "sync the folder", err);
    }
    ::close(dfd);
    return true;
}

}  // namespace engine
