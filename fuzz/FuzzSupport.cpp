/*
 * Gives the fuzz targets a scratch folder, file helpers, a UTF-8 check and a way to stop on a
 * broken property. The first scratchDir call clears out folders left by dead processes, makes a
 * new one and registers its removal at exit. The UTF-8 check shares no code with the engine's
 * decoder. A failed check aborts, which skips the exit handler, so that folder waits for a later
 * run to remove it.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace fuzz {

namespace {

// makeScratch puts the pid and a dash right after this prefix, and removeStale parses names by
// that layout, so the two must change together.
const char* const kPrefix = "storyhub-fuzz-";

// Folders of processes that ended without their exit handler (a crash, or
// libFuzzer's fork mode ending a child) are named by their pid: removed
// once that process is gone.
void removeStale(const std::string& base) {
    std::error_code ec;
    // With ec passed, a base that cannot be opened gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        // Takes what lies between the prefix and the next dash: 1234 from a name ending in
        // "1234-Ab12Cd". Without a second dash it takes the rest of the name.
        const std::string pid =
            name.substr(std::strlen(kPrefix), name.find('-', std::strlen(kPrefix)) - std::strlen(kPrefix));
        // An empty pid would test "/proc/" itself, and other text is not a name made here.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A live process may still be using its folder. A pid that has been reused keeps the old
        // folder until a later run.
        if (std::filesystem::exists("/proc/" + pid, ec)) continue;
        std::filesystem::remove_all(entry.path(), ec);
    }
}

std::string makeScratch() {
    std::string base = "/dev/shm";
    std::error_code ec;
    if (!std::filesystem::is_directory(base, ec)) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    removeStale(base);
    std::string pattern = base + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(&pattern[0])) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    return pattern + "/";
}

void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDir(), ignored);
}

}  // namespace

const std::string& scratchDir() {
    // Never destroyed, so the exit handler can still read it.
    static const std::string* dir = [] {
        auto* d = new std::string(makeScratch());
        // Registered only after the folder exists; the static's initializer runs once, so the
        // handler is added once.
        std::atexit(removeScratch);
        return d;
    }();
    return *dir;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Flushing before the result is taken lets a write error, such as a full disk, show up as
    // false.
    return static_cast<bool>(out.flush());
}

// A missing folder is left as it is. Symbolic links inside are removed without touching their
// targets.
void clearFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

bool isUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned long cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Leads C0 and C1 are refused because they could only start overlong forms.
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i is below the size, so the subtraction cannot wrap. E2 82 at the end leaves 2 bytes
        // where 3 are needed and fails.
        if (text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The lead ranges still let some bad values through: E0 80 80 gives 0, ED A0 80 gives D800
        // and F4 90 80 80 gives 0x110000.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string sampleAssets() { return std::string(STORYHUB_ASSETS_DIR) + "/"; }

void quietLog() { engine::Log::setQuiet(true); }

}  // namespace fuzz

// Defaults for running a target by hand: any undefined behaviour stops the
// run like a crash, except what fuzz/ubsan.supp names.
extern "C" const char* __ubsan_default_options() {
    // The sanitizer runtime looks this function up by name, hence the C linkage.
    return "halt_on_error=1:print_stacktrace=1:suppressions=" STORYHUB_FUZZ_DIR "/ubsan.supp";
}

namespace fuzz {

// Prints before aborting, so the condition and its place are on stderr when the process dies.
void checkFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz
