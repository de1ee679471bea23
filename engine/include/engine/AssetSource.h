// AssetSource: where the packaged data is read from when it is not a folder
// on the disk (on a phone: the app's own archive).
//
// FileUtils hands every path under the source's root to the source and reads
// every other path (the writable folder's, say) from the disk. Names are
// relative to the root, "/"-separated, with no "." or ".." in them; "" names
// the root itself. A source is read on the main thread and on the picture
// decoders' threads: its functions must be safe to call at the same time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AssetSource {
public:
    enum class Kind {
        MISSING,
        FILE,       // a regular file
        DIRECTORY,  // a folder (an entry under it, or one of its own)
        OTHER,      // neither (a symbolic link, a device): never read
    };

    virtual ~AssetSource() = default;

    // The full path the source's names are under, with a trailing "/", as it
    // appears in FileUtils' full paths and in log lines.
    virtual const std::string& root() const = 0;
    // What `name` is; for a file also its size in bytes (for an archive's
    // entry, the size its header declares, known before anything is read).
    virtual Kind lookUp(const std::string& name, uint64_t* size = nullptr) const = 0;
    // The whole file. False with a one-line reason (naming the file) when it
    // is not a readable file; `out` is then empty.
    virtual bool read(const std::string& name, std::vector<uint8_t>& out, std::string& error) const = 0;
};

}  // namespace engine
