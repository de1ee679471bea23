// Misuse reports: one log line, then an abort where assertions are on.
#include "engine/Check.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace engine {

namespace {

#ifdef NDEBUG
std::atomic<bool> g_fatal{false};
#else
std::atomic<bool> g_fatal{true};
#endif
std::atomic<int> g_expected{0};
std::atomic<unsigned long> g_reports{0};

// The tags of every misuse report in the engine.
constexpr const char* kTags[] = {
    "NODE: ", "ACTION: ", "MENU: ", "EVENT: ", "DIRECTOR: ", "SCHEDULER: ", "SCROLLVIEW: "};

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

void setMisuseFatal(bool fatal) { g_fatal = fatal; }

bool isMisuseFatal() { return g_fatal; }

void beginExpectedMisuse() { ++g_expected; }

void endExpectedMisuse() {
    if (g_expected > 0) --g_expected;
}

unsigned long misuseReportCount() { return g_reports; }

bool isMisuseLine(const std::string& line) {
    for (const char* tag : kTags)
        if (line.compare(0, std::strlen(tag), tag) == 0) return true;
    return false;
}

namespace detail {

bool reportMisuse(const char* file, int line, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ++g_reports;
    log("%s", text);
    if (g_fatal && g_expected == 0) {
        // Straight to stderr: the log may be quiet in tests.
        std::fprintf(stderr, "engine misuse at %s:%d: %s\n", baseName(file), line, text);
        std::fflush(stderr);
        std::abort();
    }
    return false;
}

}  // namespace detail

}  // namespace engine
