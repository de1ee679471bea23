// writeFileAtomically: temporary file, fsync, rename, folder fsync.
#include "engine/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

std::atomic<unsigned long> s_saves{0};

bool fail(std::string* why, const char* step, int err) {
    if (why) *why = step ? std::string(step) + ": " + std::strerror(err) : std::string(std::strerror(err));
    return false;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string temporaryPrefix(const std::string& path) { return path + ".tmp-"; }

// A new temporary of `path`, created exclusively; -1 (errno set) on failure.
int createTemporary(const std::string& path, std::string& tmp) {
    const std::string prefix = temporaryPrefix(path) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 64; ++attempt) {
        tmp = prefix + std::to_string(s_saves++);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // A name taken: a file left by a dead process that had our pid.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes and syncs the temporary; the failing step (null on success).
const char* fill(int fd, const std::string& bytes, int& err) {
    const char* step = nullptr;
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
    return step;
}

bool syncFolder(const std::string& dir, std::string* why) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0) {
        const int err = errno;
        if (dfd >= 0) ::close(dfd);
        return fail(why, "sync the folder", err);
    }
    ::close(dfd);
    return true;
}

// Gives `tmp` the name `target` unless a file has it: 0, or an errno.
int publish(const std::string& tmp, const std::string& target) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot refuse to replace: a hard link can.
    if (::link(tmp.c_str(), target.c_str()) == 0) {
        ::unlink(tmp.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // Nor link: look first (a race with another process remains).
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) return EEXIST;
    return ::rename(tmp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// The pid in "<pid>-<n>", or 0 when the text is not of that form.
long pidOf(const std::string& rest) {
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
    return dash > 9 ? 0 : std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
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
    std::string tmp;
    const int fd = createTemporary(path, tmp);
    if (fd < 0) return fail(why, nullptr, errno);
    int err = 0;
    const char* step = fill(fd, bytes, err);
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) {
        step = "rename";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        return fail(why, step, err);
    }
    return syncFolder(folderOf(path), why);
}

std::string writeNewFileAtomically(const std::string& path, const std::string& suffix,
                                   const std::string& bytes, std::string* why) {
    std::string tmp;
    const int fd = createTemporary(path, tmp);
    if (fd < 0) {
        fail(why, nullptr, errno);
        return std::string();
    }
    int err = 0;
    if (const char* step = fill(fd, bytes, err)) {
        ::unlink(tmp.c_str());
        fail(why, step, err);
        return std::string();
    }
    for (int n = 1; n < 10000; ++n) {
        const std::string target = path + suffix + std::to_string(n);
        err = publish(tmp, target);
        if (err == EEXIST) continue;
        if (err != 0) break;
        if (!syncFolder(folderOf(path), why)) return std::string();
        return target;
    }
    ::unlink(tmp.c_str());
    fail(why, "name the copy", err ? err : EEXIST);
    return std::string();
}

std::vector<std::string> removeStaleTemporaries(const std::string& path) {
    std::vector<std::string> removed;
    const std::string dir = folderOf(path);
    const std::string base =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::string older = base + ".tmp";
    const std::string prefix = older + "-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return removed;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        bool stale = name == older;
        if (!stale && name.compare(0, prefix.size(), prefix) == 0) {
            const long pid = pidOf(name.substr(prefix.size()));
            // kill(pid, 0) fails with ESRCH only when no such process lives.
            stale = pid > 0 && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        }
        const std::string full = (dir == "." ? std::string() : dir) + name;
        if (stale && ::unlink(full.c_str()) == 0) removed.push_back(full);
    }
    ::closedir(d);
    return removed;
}

}  // namespace engine
