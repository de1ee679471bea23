// LogCapture: collects every line logged while it lives.
//
// For tests and the host's checks, on the main thread. Captures nest: every
// live capture receives every line, and the lines still go to stderr and the
// log file as usual.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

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
