// The console log: printf-style, one line per call.
//
// Each call writes exactly one line (a trailing "\n" in the format is not
// doubled; embedded line feeds are kept as they are) to stderr and, when set,
// to a log file. Tests capture lines with LogCapture. Engine lines start with
// a short tag ("SETTINGS: ", "HTTP: ", "JNI: ", "TEXTURE: ", "SCRIPT: ", ...);
// the app's own lines are written exactly as the app formats them.
#pragma once

#include <string>

// LogCapture, so that every user of the log can capture it too.
#include "engine/LogCapture.h"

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
    static void write(const std::string& text);
};

}  // namespace engine
