// The console log: one line per call to stderr, an optional file and captures.
#include "engine/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// Turns a printf-style message into one line and hands it to stderr, an append-mode file and each
// registered capture. Log::write is the common exit: log formats and then calls it, and setFile
// uses it to report a failed open. The outputs live in one shared state guarded by its mutex. That
// mutex is not recursive, so code holding it must not call write.
struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    bool quiet = false;
    std::vector<LogCapture*> captures;
};
LogState& state() {
    // Never destroyed: worker threads may still log during process exit.
    static LogState* s = new LogState();
    return *s;
}
}  // namespace

void log(const char* format, ...) {
    if (!format) return;
    char small[1024];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (size_t(n) < sizeof small) {
        line.assign(small, size_t(n));
    } else {
        // 1023 characters still fit the stack buffer; 1024 come here, get 1025 bytes to hold the
        // terminator, and are trimmed back to 1024.
        line.resize(size_t(n) + 1);
        std::vsnprintf(&line[0], line.size(), format, copy);
        line.resize(size_t(n));
    }
    va_end(copy);
    Log::write(line);
}

bool Log::setFile(const std::string& path) {
    LogState& s = state();
    FILE* f = nullptr;
    if (!path.empty()) {
        f = std::fopen(path.c_str(), "a");
        if (!f) {
            write("LOG: cannot open the log file " + path);
            return false;
        }
    }
    // Locked only now because the failure branch calls write, which takes the same mutex. A failed
    // open leaves the current file in use.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = f;
    return true;
}

void Log::setQuiet(bool quiet) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quiet = quiet;
}

void Log::write(const std::string& text) {
    // One trailing line feed belongs to the format, not to the line.
    std::string line = text;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Quiet silences stderr alone; the file and the captures still get the line.
    if (!s.quiet) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    for (LogCapture* c : s.captures) c->lines_.push_back(line);
}

LogCapture::LogCapture() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

size_t LogCapture::count(const std::string& line) const {
    return size_t(std::count(lines_.begin(), lines_.end(), line));
}

size_t LogCapture::countContaining(const std::string& part) const {
    return size_t(std::count_if(lines_.begin(), lines_.end(),
                                [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

}  // namespace engine
