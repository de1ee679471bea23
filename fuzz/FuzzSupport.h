// Shared by the fuzz targets: a scratch folder of the process's own and
// file writing, for readers that only take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A folder private to this process, with a trailing "/", under /dev/shm when
// there is one (no disk traffic per input), else $TMPDIR or /tmp. Created on
// the first call, removed with its contents at exit.
const std::string& scratchDir();

// Writes the bytes to path, replacing it. False when it cannot.
bool writeFile(const std::string& path, const uint8_t* data, size_t size);

// Removes everything inside folder (not folder itself).
void clearFolder(const std::string& folder);

// The sample pack the project ships, with a trailing "/".
std::string sampleAssets();

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, at
// most U+10FFFF).
bool isUtf8(const std::string& text);

// Silences the console log: readers log every fault they meet, and a line
// per input on stderr would drown libFuzzer's own output.
void quietLog();

}  // namespace fuzz

// A property every input must keep; a breach aborts, so libFuzzer keeps the
// input as a crash.
#define FUZZ_CHECK(cond)                                             \
    do {                                                             \
        if (!(cond)) ::fuzz::checkFailed(#cond, __FILE__, __LINE__); \
    } while (0)

namespace fuzz {
[[noreturn]] void checkFailed(const char* what, const char* file, int line);
}  // namespace fuzz
