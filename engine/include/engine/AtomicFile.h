// writeFileAtomically: replaces a whole file so that a reader, or the next
// launch after a crash or a power cut at any moment, finds either the old
// file or the new one, never a torn or empty one.
//
// The bytes go to a temporary file in the same folder (one file system, so
// the rename is atomic), which is synced, renamed over PATH, and the folder
// is synced so that the rename itself is durable. The temporary's name,
// PATH.tmp-<pid>-<n>, is the process's and the save's own: processes that
// share a folder never write or rename each other's temporary, and the last
// rename wins.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Returns false on failure and sets `why` (when given) to the reason for one
// log line of the caller's: the system's message ("No such file or
// directory") when the temporary file cannot be created, else the step and
// the message ("write: File too large", "rename: Is a directory"). Up to the
// rename the old file is untouched and no temporary file is left behind;
// only a failure to sync the folder comes after the new file is in place.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why = nullptr);

// Writes `bytes` as a new file PATH<suffix><n>, for the first n from 1 that
// no file has, never replacing one, and as crash-safely as above: until the
// copy is whole and synced it exists only under a temporary name. Returns
// the new name, or "" with `why` set.
std::string writeNewFileAtomically(const std::string& path, const std::string& suffix,
                                   const std::string& bytes, std::string* why = nullptr);

// Removes what saves of PATH left half done: temporaries of processes that
// are gone (killed inside a save), and the PATH.tmp of older versions. A
// living process's temporary is never touched. Returns the names removed.
std::vector<std::string> removeStaleTemporaries(const std::string& path);

// Writes all of `data` to an open descriptor, again after an interruption;
// false (errno set) on an error.
bool writeAll(int fd, const std::string& data);

}  // namespace engine
