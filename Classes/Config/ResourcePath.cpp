#include "Config/ResourcePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "engine/FileUtils.h"

namespace {
const char* const kCommonFolder = PackDescription::kCommonFolder;
const char* const kEnglishFolder = PackDescription::kLanguageFolder;

std::string overridden(const std::string& path) {
    return FileManagement::GetInstance()->isUserDocumentsRes(path);
}

// Answers "surely not in the writable folder" without touching the disk.
//
// Every picture lookup probes the writable folder, where nearly always
// nothing is. The names in each folder looked in are listed once, and
// inotify watches every folder from the writable root down to it (or down to
// the first one missing), so that a file or folder that appears, goes or is
// renamed anywhere on the way is noticed at the very next lookup, whoever
// made it: the event is queued before the creating call returns. A relevant
// event drops the whole cache. A name that the listing has is probed on the
// disk as before; when inotify is unavailable every lookup is.
class ProbeCache {
public:
    ~ProbeCache() { reset(); }

    // True when `relative` is surely absent from `root` (a folder path
    // ending in "/"); false when it may be there.
    bool surelyAbsent(const std::string& root, const std::string& relative) {
        if (root != root_) {
            reset();
            root_ = root;
        }
        drainEvents();
        if (fd_ < 0 && !failed_) {
            fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            failed_ = fd_ < 0;
        }
        if (fd_ < 0 || root_.empty() || root_.back() != '/') return false;
        const size_t slash = relative.find_last_of('/');
        const std::string dir = slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
        const std::string name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
        auto it = folders_.find(dir);
        if (it == folders_.end()) {
            Folder f;
            if (!look(dir, f)) return false;
            it = folders_.emplace(dir, std::move(f)).first;
        }
        return !it->second.exists || it->second.names.count(name) == 0;
    }

private:
    struct Folder {
        bool exists = false;
        std::unordered_set<std::string> names;
    };
    struct Watch {
        bool listed = false;                   // its entries are cached
        std::unordered_set<std::string> next;  // entries cached paths go through
    };
    static constexpr uint32_t kMask =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        folders_.clear();
        watches_.clear();
    }

    // Watches root/ and each folder of `dir` that exists, then lists the
    // last one. False when a watch cannot be set (the probe goes to disk).
    bool look(const std::string& dir, Folder& out) {
        std::string path = root_;
        size_t pos = 0;
        for (;;) {
            const int wd = ::inotify_add_watch(fd_, path.c_str(), kMask);
            // Below the root, a folder that went away since it was seen is
            // missing, and its parent's watch has the event already.
            if (wd < 0) return pos > 0 && (errno == ENOENT || errno == ENOTDIR) ? missing(out) : false;
            if (pos == dir.size()) {
                watches_[wd].listed = true;
                return list(path, out);
            }
            const size_t end = dir.find('/', pos);
            const std::string part = dir.substr(pos, end - pos);
            // Odd paths are left to the disk.
            if (part.empty() || part == "." || part == "..") return false;
            watches_[wd].next.insert(part);
            path += part + "/";
            pos = end + 1;
            struct stat st;
            if (::stat(path.c_str(), &st) != 0)
                return errno == ENOENT || errno == ENOTDIR ? missing(out) : false;
            if (!S_ISDIR(st.st_mode)) return missing(out);
        }
    }

    static bool missing(Folder& out) {
        out.exists = false;
        return true;
    }

    static bool list(const std::string& path, Folder& out) {
        DIR* d = ::opendir(path.c_str());
        if (!d) return false;
        out.exists = true;
        while (dirent* e = ::readdir(d)) out.names.insert(e->d_name);
        ::closedir(d);
        return true;
    }

    void drainEvents() {
        if (fd_ < 0) return;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN && errno != EINTR) reset();
                return;
            }
            for (ssize_t off = 0; off < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
                off += ssize_t(sizeof(inotify_event) + e->len);
                if (relevant(*e)) {
                    // Whatever else is queued is moot: start again.
                    reset();
                    return;
                }
            }
        }
    }

    bool relevant(const inotify_event& e) const {
        if (e.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) return true;
        auto it = watches_.find(e.wd);
        if (it == watches_.end()) return false;
        if (it->second.listed) return true;
        return e.len > 0 && it->second.next.count(e.name) != 0;
    }

    std::string root_;
    int fd_ = -1;
    bool failed_ = false;
    std::unordered_map<std::string, Folder> folders_;
    std::unordered_map<int, Watch> watches_;
};

ProbeCache& probeCache() {
    static ProbeCache cache;
    return cache;
}
}  // namespace

namespace ResourcePath {

std::string screen(const std::string& name) {
    ManagementCenter* config = ManagementCenter::GetInstance();
    const std::string res = config->getResPath();
    return overridden(res + config->getUiPath() + name);
}

std::string common(const std::string& name) {
    return overridden(kCommonFolder + ManagementCenter::GetInstance()->getUiPath() + name);
}

std::string commonUI(const std::string& name) {
    return overridden(std::string(kCommonFolder) + PackDescription::kPhone.uiFolder + name);
}

std::string english(const std::string& name) {
    return overridden(kEnglishFolder + ManagementCenter::GetInstance()->getUiPath() + name);
}

std::string writableOverride(const std::string& path) {
    const std::string& root = engine::FileUtils::getInstance()->getWritablePath();
    if (probeCache().surelyAbsent(root, path)) return path;
    const std::string candidate = root + path;
    // The engine's rules: a folder, a FIFO (whose open would block) or a file
    // outside the writable folder is no override.
    std::string why;
    const int fd = engine::FileUtils::getInstance()->openFile(candidate, O_RDONLY, &why);
    if (fd < 0) return path;
    ::close(fd);
    return candidate;
}

}  // namespace ResourcePath
