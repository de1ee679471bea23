// The settings store: a JSON file in the writable folder, replaced
// atomically on every flush so that a crash never leaves it torn or empty.
#include "engine/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/AtomicFile.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "services/SettingsJson.h"
#include "services/Utf8.h"

namespace engine {

namespace {

UserDefault* s_instance = nullptr;

constexpr const char* kFileName = "settings.json";

bool readWholeFile(int fd, std::string& out) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
    }
}

// Renames path to the first free path.corrupt-<n>, never replacing an older
// moved-aside file. Returns the new name, or "" (errno set) on failure.
std::string moveAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        std::string target = path + ".corrupt-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return std::string();
        // The file system cannot refuse to replace: check first instead.
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) return target;
        return std::string();
    }
    errno = EEXIST;
    return std::string();
}

// A key as the log shows it: quoted, escaped, and cut when long.
std::string logKey(const std::string& key) {
    std::string out;
    appendJsonString(out, key);
    constexpr size_t kMax = 64;
    if (out.size() <= kMax) return out;
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    return out.substr(0, cut) + "...";
}

// The first dropped keys are named one by one; a file with thousands of bad
// members gets one more line for the rest.
constexpr size_t kNamedDrops = 20;

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!s_instance) s_instance = new UserDefault();
    return s_instance;
}

void UserDefault::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

UserDefault::UserDefault() { load(); }

void UserDefault::load() {
    FileUtils* files = FileUtils::getInstance();
    path_ = files->getWritablePath() + kFileName;
    values_.clear();
    dirty_ = true;
    held_.clear();

    // Saves an earlier process was killed in the middle of. Complete copies
    // have their final names and are never among these.
    for (const std::string& name : removeStaleTemporaries(path_))
        log("SETTINGS: removed %s, left half written by an earlier launch", name.c_str());

    std::string fault;
    // Never a blocking open: a FIFO in the file's place is refused at once.
    const int fd = files->openFile(path_, O_RDONLY, &fault);
    // First launch, or a writable folder that is missing (flush reports that).
    if (fd < 0 && fault.empty()) return;
    std::string text;
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) > FileUtils::kMaxFileBytes)
            fault = "larger than " + std::to_string(FileUtils::kMaxFileBytes >> 20) + " MiB";
        else if (!readWholeFile(fd, text))
            fault = std::string("cannot read: ") + std::strerror(errno);
        ::close(fd);
    }

    if (fault.empty()) {
        detail::SettingsParse parsed = detail::parseSettingsJson(text);
        if (parsed.usable) {
            dirty_ = false;
            keepUsable(parsed.members, text);
            return;
        }
        fault = parsed.fault;
    }

    // Keep the bad file for people to look at, and start afresh.
    values_.clear();
    std::string aside = moveAside(path_);
    if (!aside.empty())
        log("SETTINGS: %s is unusable (%s); moved aside to %s, starting empty", path_.c_str(), fault.c_str(),
            aside.c_str());
    else
        log("SETTINGS: %s is unusable (%s) and cannot be moved aside (%s); starting empty", path_.c_str(),
            fault.c_str(), std::strerror(errno));
}

void UserDefault::keepUsable(const std::vector<detail::SettingsMember>& members,
                             const std::string& original) {
    size_t dropped = 0;
    const auto drop = [&](const std::string& key, const std::string& why) {
        if (++dropped <= kNamedDrops)
            log("SETTINGS: %s: %s dropped: %s", path_.c_str(), logKey(key).c_str(), why.c_str());
    };
    for (const detail::SettingsMember& m : members) {
        if (m.kind == detail::SettingsMember::Kind::DROPPED) {
            drop(m.key, m.why);
            continue;
        }
        if (values_.count(m.key))
            drop(m.key, "it appears again later in the file, and the later value is kept");
        Entry e;
        e.isInt = m.kind == detail::SettingsMember::Kind::INTEGER;
        e.i = m.integer;
        e.s = m.text;
        values_[m.key] = std::move(e);
    }
    if (dropped == 0) return;
    dirty_ = true;
    if (dropped > kNamedDrops) log("SETTINGS: %s: %zu more dropped", path_.c_str(), dropped - kNamedDrops);

    // The untouched original goes aside before the kept values replace it.
    // Without that copy the file is left as it is for the whole launch: a
    // save would drop the values this launch could not read.
    std::string why;
    const std::string copy = writeNewFileAtomically(path_, ".corrupt-", original, &why);
    if (copy.empty()) {
        held_ = why;
        log("SETTINGS: %s: the original cannot be kept aside (%s); the file is left as it is", path_.c_str(),
            why.c_str());
        return;
    }
    log("SETTINGS: %s: %zu kept, %zu dropped; the original is kept as %s", path_.c_str(), values_.size(),
        dropped, copy.c_str());
    flush();
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    long long v = it->second.i;
    if (!it->second.isInt) {
        // A hand-written "100" still reads as the number.
        const std::string& s = it->second.s;
        char* end = nullptr;
        errno = 0;
        v = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno == ERANGE) return defaultValue;
    }
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.isInt && it->second.i == value) return;
    dirty_ = true;
    Entry e;
    e.isInt = true;
    e.i = value;
    values_[key] = e;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    return it->second.isInt ? std::to_string(it->second.i) : it->second.s;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end() && !it->second.isInt && it->second.s == value) return;
    dirty_ = true;
    Entry e;
    e.s = value;
    values_[key] = e;
}

bool UserDefault::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void UserDefault::deleteValueForKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

bool UserDefault::flush() {
    // The file already holds every value: writing it again would cost a
    // write and two fsyncs at every launch for nothing.
    if (!dirty_) return true;
    if (!held_.empty()) {
        if (!heldReported_)
            log("SETTINGS: %s is not saved in this launch: its original could not be kept aside (%s); the "
                "values stay in memory",
                path_.c_str(), held_.c_str());
        heldReported_ = true;
        return false;
    }
    std::string text = "{";
    bool invalidText = false;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        text += it == values_.begin() ? "\n  " : ",\n  ";
        appendJsonString(text, it->first);
        text += ": ";
        if (it->second.isInt) {
            text += std::to_string(it->second.i);
        } else {
            appendJsonString(text, it->second.s);
            invalidText = invalidText || !detail::isValidUtf8(it->second.s);
        }
        invalidText = invalidText || !detail::isValidUtf8(it->first);
    }
    text += values_.empty() ? "}\n" : "\n}\n";
    if (invalidText) log("SETTINGS: text that is not UTF-8 is saved with U+FFFD in place of the bad bytes");

    std::string why;
    if (!writeFileAtomically(path_, text, &why)) {
        log("SETTINGS: cannot save %s (%s); the values stay in memory", path_.c_str(), why.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
