// File utilities: asset root, writable folder, whole-file reads, mkdir -p.
//
// Plain POSIX calls (stat, mkdir, fopen) so that nothing here can throw.
// Property-list reading lives in services/FileUtilsPlist.cpp, the choice
// of a folder or an archive in services/FileUtilsAssets.cpp.
#include "engine/FileUtils.h"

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
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

// The user's home: $HOME, else the user database's entry (what a login
// shell would have set HOME to); "" when neither names one.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "";
    return (found->pw_dir && found->pw_dir[0] == '/') ? found->pw_dir : "";
}

// Default writable folder: $XDG_DATA_HOME/<app>/, else ~/.local/share/<app>/
// (an XDG_DATA_HOME that is not absolute is ignored, as the XDG rules ask);
// "" without a home. Never a folder that other users share, such as /tmp.
std::string defaultWritablePath(const std::string& app) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + app + "/";
    const std::string home = homeFolder();
    if (home.empty()) return "";
    return withTrailingSlash(home) + ".local/share/" + app + "/";
}

// mkdir -p; false with the reason in `why`.
bool makeDirectories(const std::string& full, std::string& why) {
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = full.find('/', pos + 1);
        const std::string part = full.substr(0, pos);
        if (part.empty()) continue;
        struct stat st;
        if (::stat(part.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            why = full + ": " + part + " is not a directory";
            return false;
        }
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

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() = default;

void FileUtils::setAssetRoot(const std::string& dir) {
    source_.reset();
    assetRoot_ = withTrailingSlash(dir);
}

void FileUtils::setAssetSource(std::shared_ptr<const AssetSource> source) {
    if (!source) {
        setAssetRoot("");
        return;
    }
    source_ = std::move(source);
    assetRoot_ = source_->root();
}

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

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withTrailingSlash(dir);
    writableDefault_ = writable_.empty();
    writableReady_ = false;
    writableReported_ = false;
}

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
        writableReported_ = !writableReady_;
    }
    return writable_;
}

std::string FileUtils::fullPathForFilename(const std::string& path) const {
    if (path.empty() || isAbsolutePath(path)) return path;
    return assetRoot_ + path;
}

bool FileUtils::isFileExist(const std::string& path) const {
    if (path.empty()) return false;
    std::string name;
    if (inSource(fullPathForFilename(path), name)) return source_->lookUp(name) == AssetSource::Kind::FILE;
    struct stat st;
    return ::stat(fullPathForFilename(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    std::string name;
    if (inSource(fullPathForFilename(path), name))
        return source_->lookUp(name) == AssetSource::Kind::DIRECTORY;
    struct stat st;
    return ::stat(fullPathForFilename(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::getFileSize(const std::string& path, uint64_t& size) const {
    if (path.empty()) return false;
    const std::string full = fullPathForFilename(path);
    std::string name;
    if (inSource(full, name)) return source_->lookUp(name, &size) == AssetSource::Kind::FILE;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = uint64_t(st.st_size);
    return true;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& path) const {
    std::vector<uint8_t> data;
    if (path.empty()) return data;
    const std::string full = fullPathForFilename(path);
    std::string name;
    if (inSource(full, name)) {
        if (source_->lookUp(name) != AssetSource::Kind::FILE) return data;
        std::string error;
        if (!source_->read(name, data, error)) log("FILEIO: cannot read %s", error.c_str());
        return data;
    }
    struct stat st;
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return data;
    FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) {
        log("FILEIO: cannot open %s: %s", full.c_str(), std::strerror(errno));
        return data;
    }
    // Read in chunks rather than trusting st_size: the file may change while
    // it is read.
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        log("FILEIO: read error in %s", full.c_str());
        data.clear();
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::vector<uint8_t> data = getDataFromFile(path);
    return std::string(data.begin(), data.end());
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string name;
    if (inSource(fullPathForFilename(path), name)) {
        if (source_->lookUp(name) == AssetSource::Kind::DIRECTORY) return true;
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
    std::string name;
    if (inSource(full, name)) {
        log("FILEIO: cannot remove %s: the packaged data are read-only", full.c_str());
        return false;
    }
    struct stat st;
    if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        log("FILEIO: cannot remove %s: it is a directory", full.c_str());
        return false;
    }
    if (::unlink(full.c_str()) != 0) {
        if (errno != ENOENT) log("FILEIO: cannot remove %s: %s", full.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine
