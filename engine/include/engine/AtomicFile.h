// writeFileAtomically: replaces a whole file so that a reader, or the next
// launch after a crash or a power cut at any moment, finds either the old
// file or the new one, never a torn or empty one.
//
// The bytes go to PATH.tmp in the same folder (one file system, so the
// rename is atomic), which is synced, renamed over PATH, and the folder is
// synced so that the rename itself is durable.
#pragma once

#include <string>

namespace engine {

// Returns false on failure and sets `why` (when given) to the reason for one
// log line of the caller's: the system's message ("No such file or
// directory") when the temporary file cannot be created, else the step and
// the message ("write: File too large", "rename: Is a directory"). Up to the
// rename the old file is untouched and no temporary file is left behind;
// only a failure to sync the folder comes after the new file is in place.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why = nullptr);

// Writes all of `data` to an open descriptor, again after an interruption;
// false (errno set) on an error.
bool writeAll(int fd, const std::string& data);

}  // namespace engine
