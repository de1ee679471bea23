// File utilities: asset root, writable folder, whole-file reads, mkdir -p,
// and the rules every read follows (FileUtils.h).
//
// Plain POSIX calls (stat, open, mkdir) so that nothing here can throw.
// Property-list reading lives in FileUtilsPlist.cpp, the choice of a folder
// or an archive in FileUtilsAssets.cpp.
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/AssetSource.h"
#include "engine/Log.h"

namespace engine {

namespace {

std::string withTrailingSlash(const std::string& dir) {
    // An empty name must stay empty: it stands for the current folder as asset root and for "not
    // chosen" as writable folder. Adding a slash would turn it into the root of the file system.
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

// The user's home: $HOME, else the user database's entry (what a login
// shell would have set HOME to); "" when neither names one.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return home;
    // The strings that `found` points to live in this buffer, so it must outlast the copy made in
    // the return.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both have to be tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "";
    return (found->pw_dir && found->pw_dir[0] == '/') ? found->pw_dir : "";
}

// Default writable folder: $XDG_DATA_HOME/<app>/, else ~/.local/share/<app>/
// (an XDG_DATA_HOME that is not absolute is ignored, as the XDG rules ask);
// "" without a home. Never a folder that other users share, such as /tmp.
std::string defaultWritablePath(const std::string& app) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME=/data and the app "game" this gives "/data/game/".
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + app + "/";
    const std::string home = homeFolder();
    if (home.empty()) return "";
    return withTrailingSlash(home) + ".local/share/" + app + "/";
}

// mkdir -p; false with the reason in `why`.
bool makeDirectories(const std::string& full, std::string& why) {
    // Takes ever longer prefixes. "/a/b/" gives "/a", "/a/b" and last the whole string; searching
    // from pos + 1 steps over the leading slash.
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = full.find('/', pos + 1);
        const std::string part = full.substr(0, pos);
        if (part.empty()) continue;
        struct stat st;
        // Looks before creating, so parents that exist but that this user may not write to are
        // simply passed over.
        if (::stat(part.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            why = full + ": " + part + " is not a directory";
            return false;
        }
        // EEXIST means someone else made it since the stat() above. Whether it really is a folder
        // is settled by the next step or by the check at the end.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            why = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    why = full + ": " + std::strerror(errno);
    return false;
}

// What a file that is not a regular one is, for the refusal's line.
std::string notRegular(mode_t mode) {
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "not a file";
    return std::string("not a regular file (") + what + ")";
}

// The folder as the kernel resolves it, with a trailing "/"; "" when it
// cannot be resolved.
std::string realFolder(const std::string& dir) {
    // An empty folder name means the current one, which realpath() would not accept as "". The
    // result is malloc'ed, hence the free().
    char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
    if (!real) return std::string();
    std::string out = withTrailingSlash(real);
    std::free(real);
    return out;
}

// "" when `real` (a resolved path) lies in `folder`, else the reason.
std::string outsideReason(const std::string& real, const std::string& folder, const char* place) {
    // The trailing slash matters to the comparison: with "/data/pack/" a file in "/data/pack2/"
    // does not pass as being inside.
    const std::string inside = realFolder(folder);
    if (real.empty() || inside.empty() || real.compare(0, inside.size(), inside) == 0) return std::string();
    return std::string("it lies outside ") + place + " (it leads to " + real + ")";
}

// Uses MiB just for exact multiples, so a limit is never rounded: 8388608 gives "8 MiB", 8388609
// gives "8388609 bytes".
std::string sizeText(size_t bytes) {
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

// Works on the text alone, without touching the disk. "a/./b//../c" becomes "a/c"; "a/../../x" is
// refused, because its second ".." finds nothing left to remove. On refusal `normal` is empty.
bool FileUtils::normaliseInside(const std::string& relative, std::string& normal) {
    normal.clear();
    if (!relative.empty() && relative[0] == '/') return false;
    std::vector<std::string> parts;
    for (size_t pos = 0; pos <= relative.size();) {
        size_t end = relative.find('/', pos);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(pos, end - pos);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    // Joined without a trailing slash, so "img/" comes out as "img", the form in which an archive
    // keeps its folders.
    for (size_t i = 0; i < parts.size(); ++i) normal += (i ? "/" : "") + parts[i];
    return true;
}

// Returns the member itself, or null when the path is in neither folder; callers compare the
// address with &assetRoot_ to tell which one it is.
const std::string* FileUtils::folderOf(const std::string& full) const {
    const std::string* best = nullptr;
    for (const std::string* folder : {&assetRoot_, &writable_}) {
        // An empty asset root is the current folder: every relative path is in it.
        const bool matches = folder->empty() ? folder == &assetRoot_ && !isAbsolutePath(full)
                                             : full.compare(0, folder->size(), *folder) == 0;
        // The longer match wins. With the pack in "/srv/game/" and the writable folder
        // "/srv/game/save/", "/srv/game/save/a" belongs to the latter. If both are the same
        // folder, the asset root, tried first, keeps it.
        if (matches && (!best || folder->size() > best->size())) best = folder;
    }
    return best;
}

// Tells a file that is absent from one that is there but may not be read. `why` is written just
// for REFUSED.
FileUtils::Access FileUtils::access(const std::string& path, std::string* why) const {
    if (path.empty()) return Access::MISSING;
    const std::string full = fullPathForFilename(path);
    std::string entry;
    // Names under an archive's root are answered from its tables; such paths do not exist on disk,
    // so stat() would find nothing.
    if (inSource(full, entry)) {
        std::string normal, reason;
        if (!normaliseInside(entry, normal)) {
            reason = "it lies outside the pack (\"../\" climbs out of it)";
        } else {
            switch (source_->lookUp(normal)) {
                case AssetSource::Kind::MISSING:
                    return Access::MISSING;
                case AssetSource::Kind::FILE:
                    return Access::READABLE;
                case AssetSource::Kind::DIRECTORY:
                    reason = "not a regular file (a folder)";
                    break;
                case AssetSource::Kind::OTHER:
                    reason = "not a regular file (a link or a special entry of the archive)";
                    break;
            }
        }
        if (why) *why = reason;
        return Access::REFUSED;
    }
    const std::string* folder = folderOf(full);
    // Unused when `folder` is null: each message with it sits behind a test of `folder`. A path in
    // neither folder just has to be a regular file.
    const char* place = folder == &assetRoot_ ? "the pack" : "the writable folder";
    std::string reason, normal;
    struct stat st;
    // The order matters: a name that climbs out is refused from its text, before the disk is
    // asked, so it is reported as refused whether or not the file exists.
    if (folder && !normaliseInside(full.substr(folder->size()), normal)) {
        reason = std::string("it lies outside ") + place + " (\"../\" climbs out of it)";
    } else if (::stat(full.c_str(), &st) != 0) {
        return Access::MISSING;
    } else if (!S_ISREG(st.st_mode)) {
        reason = notRegular(st.st_mode);
    } else if (folder) {
        // The text check cannot see links. This follows them, so a link in the pack that leads to
        // a file elsewhere is refused.
        char* real = ::realpath(full.c_str(), nullptr);
        if (real) {
            reason = outsideReason(real, *folder, place);
            std::free(real);
        }
    }
    if (reason.empty()) return Access::READABLE;
    if (why) *why = reason;
    return Access::REFUSED;
}

// Returns a descriptor that the caller must close, or -1. An empty `why` after -1 means the path
// was empty or nothing is there; text in it means the file was refused or could not be opened.
int FileUtils::openFile(const std::string& path, int flags, std::string* why) const {
    std::string reason;
    if (why) why->clear();
    if (path.empty()) return -1;
    const std::string full = fullPathForFilename(path);
    std::string entry;
    if (inSource(full, entry)) {
        // An entry of an archive has no descriptor of its own.
        if (why) *why = "it is packed in the app's archive";
        return -1;
    }
    const std::string* folder = folderOf(full);
    const char* place = folder == &assetRoot_ ? "the pack" : "the writable folder";
    std::string normal;
    if (folder && !normaliseInside(full.substr(folder->size()), normal)) {
        if (why) *why = std::string("it lies outside ") + place + " (\"../\" climbs out of it)";
        return -1;
    }
    // Never block in open(): a FIFO is refused below instead of waited on.
    const int fd = ::open(full.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, as later calls may change errno.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return -1;  // errno kept for the caller
        // Opening a FIFO just for writing fails with ENXIO under O_NONBLOCK when it has no reader.
        // Opening one for reading succeeds and is caught by the fstat() below.
        reason = err == ENXIO ? "not a regular file (a FIFO)" : std::strerror(err);
    } else {
        struct stat st;
        // Asks the descriptor, not the path, so the file judged is the one opened even if the name
        // has since been given to another.
        if (::fstat(fd, &st) != 0) {
            reason = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode)) {
            reason = notRegular(st.st_mode);
        } else if (folder) {
            // Where the descriptor really leads, links and all.
            char real[4096];
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            // readlink() does not end its result with a NUL, so the length it returns is what
            // assign() goes by.
            const ssize_t n = ::readlink(self.c_str(), real, sizeof real - 1);
            std::string resolved;
            if (n > 0) {
                resolved.assign(real, size_t(n));
            } else if (char* r = ::realpath(full.c_str(), nullptr)) {
                // Fallback for a system where /proc cannot be read: resolves the name instead of
                // the descriptor.
                resolved = r;
                std::free(r);
            }
            reason = outsideReason(resolved, *folder, place);
        }
        if (reason.empty()) {
            // O_NONBLOCK was there for the open alone; the caller gets an ordinary blocking
            // descriptor.
            const int fl = ::fcntl(fd, F_GETFL);
            if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
            // Truncation was held back from open() until now, so that a file refused above keeps
            // its contents.
            if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) reason = std::strerror(errno);
        }
        // One place closes the descriptor for every failure after a successful open.
        if (!reason.empty()) ::close(fd);
    }
    if (reason.empty()) return fd;
    if (why) *why = reason;
    return -1;
}

FileUtils* FileUtils::getInstance() {
    // Built at the first call and shared by the whole program.
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() = default;

void FileUtils::setAssetRoot(const std::string& dir) {
    // A plain folder replaces an archive. Were the source kept, inSource() would go on matching
    // paths against it under the new root.
    source_.reset();
    assetRoot_ = withTrailingSlash(dir);
}

void FileUtils::setAssetSource(std::shared_ptr<const AssetSource> source) {
    if (!source) {
        // No source means plain files again, relative to the current folder.
        setAssetRoot("");
        return;
    }
    source_ = std::move(source);
    // Relative names now gain the archive's root in fullPathForFilename(), and inSource()
    // recognises them by it. Read through source_ because the parameter has been moved from.
    assetRoot_ = source_->root();
}

// `name` is the rest after the root, exactly as written, so it can still hold "../"; callers run
// it through normaliseInside() before asking the source.
bool FileUtils::inSource(const std::string& full, std::string& name) const {
    if (!source_) return false;
    if (full.compare(0, assetRoot_.size(), assetRoot_) == 0) {
        name = full.substr(assetRoot_.size());
        return true;
    }
    // The root itself, named without its trailing "/".
    if (full.size() + 1 == assetRoot_.size() && assetRoot_.compare(0, full.size(), full) == 0) {
        name.clear();
        return true;
    }
    return false;
}

void FileUtils::setAppName(const std::string& name) {
    appName_ = name;
    // A default folder already worked out was named after the old name.
    if (writableDefault_) setWritablePath("");
}

std::string FileUtils::getAppName() const {
    if (!appName_.empty()) return appName_;
    // glibc's basename of argv[0]; a name that would leave the data folder
    // ("", ".", "..") gives the generic "app".
    const std::string program = program_invocation_short_name ? program_invocation_short_name : "";
    return (program.empty() || program == "." || program == "..") ? "app" : program;
}

// An empty `dir` asks for the default folder, which getWritablePath() works out when it is next
// called.
void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withTrailingSlash(dir);
    // Stays true once the default has been filled in, which is how setAppName() tells a default
    // from a folder chosen by the caller.
    writableDefault_ = writable_.empty();
    // The new folder has not been made yet, and a failure with it deserves a log line of its own.
    writableReady_ = false;
    writableReported_ = false;
}

// Creates the folder as well as naming it. The path is returned even when creating it failed, so a
// caller must still expect its writes to fail; "" means there is no default to offer.
std::string FileUtils::getWritablePath() {
    if (writable_.empty()) writable_ = defaultWritablePath(getAppName());
    if (writable_.empty()) {
        if (!writableReported_)
            log("FILEIO: no default writable folder: XDG_DATA_HOME and HOME are not set and the user "
                "database has no home folder for this user");
        writableReported_ = true;
        return writable_;
    }
    if (!writableReady_) {
        // Retried at every call while it fails, so that a folder that appears
        // later (a mounted home) is still picked up; said once.
        std::string why;
        writableReady_ = makeDirectories(writable_, why);
        if (!writableReady_ && !writableReported_) log("FILEIO: cannot create directory %s", why.c_str());
        // Set by a failure so that the next one is silent.
        writableReported_ = !writableReady_;
    }
    return writable_;
}

// A plain join: the root is empty or ends in "/", and neither "../" nor links are looked at here.
// The checks are left to access() and openFile().
std::string FileUtils::fullPathForFilename(const std::string& path) const {
    if (path.empty() || isAbsolutePath(path)) return path;
    return assetRoot_ + path;
}

// False also for folders, devices and files that access() refuses, so true means that reading is
// allowed.
bool FileUtils::isFileExist(const std::string& path) const { return access(path) == Access::READABLE; }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    std::string entry, normal;
    if (inSource(fullPathForFilename(path), entry))
        return normaliseInside(entry, normal) && source_->lookUp(normal) == AssetSource::Kind::DIRECTORY;
    struct stat st;
    return ::stat(fullPathForFilename(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Goes through access() first, so a size is given just for files that the read methods would
// accept.
bool FileUtils::getFileSize(const std::string& path, uint64_t& size) const {
    if (path.empty() || access(path) != Access::READABLE) return false;
    const std::string full = fullPathForFilename(path);
    std::string entry, normal;
    if (inSource(full, entry))
        return normaliseInside(entry, normal) && source_->lookUp(normal, &size) == AssetSource::Kind::FILE;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = uint64_t(st.st_size);
    return true;
}

// Bytes is std::vector<uint8_t> or std::string, as used by the two public readers below.
template <class Bytes>
bool FileUtils::readFromSource(const std::string& full, const std::string& name, size_t maxBytes,
                               Bytes& out) const {
    std::string why;
    uint64_t size = 0;
    std::string normal;
    switch (access(full, &why)) {
        case Access::MISSING:
            return false;
        case Access::REFUSED:
            log("FILEIO: cannot read %s: %s", full.c_str(), why.c_str());
            return false;
        case Access::READABLE:
            break;
    }
    normaliseInside(name, normal);
    // Judged from the entry's header: nothing is inflated past the limit.
    source_->lookUp(normal, &size);
    // The limit is inclusive: a file of exactly maxBytes is read.
    if (size > maxBytes) {
        log("FILEIO: cannot read %s: %llu bytes, more than the %s it may have", full.c_str(),
            static_cast<unsigned long long>(size), sizeText(maxBytes).c_str());
        return false;
    }
    // The source fills a byte vector, while Bytes may be a string, so the data are copied over at
    // the end.
    std::vector<uint8_t> data;
    if (!source_->read(normal, data, why)) {
        log("FILEIO: cannot read %s", why.c_str());
        return false;
    }
    out.assign(data.begin(), data.end());
    return true;
}

template <class Bytes>
bool FileUtils::readWhole(const std::string& path, size_t maxBytes, Bytes& out) const {
    // Cleared first, so that each early return leaves the caller with nothing from before.
    out.clear();
    std::string entry;
    if (inSource(fullPathForFilename(path), entry))
        return readFromSource(fullPathForFilename(path), entry, maxBytes, out);
    std::string why;
    const int fd = openFile(path, O_RDONLY, &why);
    const std::string full = fullPathForFilename(path);
    if (fd < 0) {
        // A missing file is not logged, because openFile() leaves `why` empty for it; callers may
        // probe for optional files quietly.
        if (!why.empty()) log("FILEIO: cannot read %s: %s", full.c_str(), why.c_str());
        return false;
    }
    struct stat st;
    const bool sized = ::fstat(fd, &st) == 0;
    // Refuses a file that is already too large before any of it is read.
    if (sized && uint64_t(st.st_size) > maxBytes) {
        log("FILEIO: cannot read %s: %lld bytes, more than the %s it may have", full.c_str(),
            static_cast<long long>(st.st_size), sizeText(maxBytes).c_str());
        ::close(fd);
        return false;
    }
    if (sized) out.reserve(size_t(st.st_size));
    // Read to the end rather than trusting st_size: the file may change while
    // it is read. It may not grow past the limit meanwhile.
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any data came; nothing is lost by asking again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log("FILEIO: read error in %s: %s", full.c_str(), std::strerror(errno));
            ok = false;
            break;
        }
        if (n == 0) break;
        // Tested before the bytes are added, so `out` does not pass the limit. With maxBytes at
        // 100000, a first read of 65536 fits; a second one as large would make 131072 and ends the
        // read.
        if (out.size() + size_t(n) > maxBytes) {
            log("FILEIO: cannot read %s: it grew past the %s it may have while it was read", full.c_str(),
                sizeText(maxBytes).c_str());
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    // Half-read data are dropped, so a caller that ignores the result cannot take them for the
    // whole file.
    if (!ok) out = Bytes();
    return ok;
}

// An empty result stands for an empty file and for a failed read alike; isFileExist() or
// getFileSize() can help tell them apart.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& path, size_t maxBytes) const {
    std::vector<uint8_t> data;
    readWhole(path, maxBytes, data);
    return data;
}

// The bytes are taken as they are: no change of line ends or encoding, and NULs are kept.
std::string FileUtils::getStringFromFile(const std::string& path, size_t maxBytes) const {
    std::string text;
    readWhole(path, maxBytes, text);
    return text;
}

// A relative path is created under the asset root, not the writable folder. A folder that exists
// already counts as success.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string entry, normal;
    if (inSource(fullPathForFilename(path), entry)) {
        // Nothing can be added to an archive, but asking for a folder it already has succeeds,
        // just as on disk.
        if (normaliseInside(entry, normal) && source_->lookUp(normal) == AssetSource::Kind::DIRECTORY)
            return true;
        log("FILEIO: cannot create directory %s: the packaged data are read-only",
            fullPathForFilename(path).c_str());
        return false;
    }
    std::string why;
    if (makeDirectories(fullPathForFilename(path), why)) return true;
    log("FILEIO: cannot create directory %s", why.c_str());
    return false;
}

bool FileUtils::removeFile(const std::string& path) const {
    if (path.empty()) return false;
    const std::string full = fullPathForFilename(path);
    std::string entry;
    if (inSource(full, entry)) {
        log("FILEIO: cannot remove %s: the packaged data are read-only", full.c_str());
        return false;
    }
    struct stat st;
    // lstat() looks at the name itself, so a link to a folder is not taken for a folder and the
    // link is what gets removed.
    if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        log("FILEIO: cannot remove %s: it is a directory", full.c_str());
        return false;
    }
    if (::unlink(full.c_str()) != 0) {
        // A file that was not there gives false without a log line.
        if (errno != ENOENT) log("FILEIO: cannot remove %s: %s", full.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine
