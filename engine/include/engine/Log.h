// The console log: printf-style, one line per call.
//
// Each call writes exactly one line (a trailing "\n" in the format is not
// doubled; embedded line feeds are kept as they are) to stderr and, when set,
// to a log file. Tests capture lines with LogCapture. Engine lines start with
// a short tag ("SETTINGS: ", "HTTP: ", "JNI: ", "TEXTURE: ", "SCRIPT: ", ...);
// the app's own lines are written exactly as the app formats them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    // Also append every line to this file ("" stops). Returns false (and logs
    // one line) when the file cannot be opened.
    static bool setFile(const std::string& path);
    // Silences stderr (the file and captures still receive lines).
    static void setQuiet(bool quiet);
    // Writes a line that is already formatted.
    static void write(const std::string& line);
};

// Collects every line logged while it lives (main thread).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Number of lines equal to `line`, or containing `part` for countContaining.
    size_t count(const std::string& line) const;
    size_t countContaining(const std::string& part) const;
    bool contains(const std::string& line) const { return count(line) > 0; }
    void clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<std::string> lines_;
};

}  // namespace engine
