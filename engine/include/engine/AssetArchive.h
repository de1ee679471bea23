// AssetArchive: the packaged data read from a zip archive laid out as an
// Android app's archive: the pack (kiv/, fonts/, ...) under "assets/".
//
// The archive is judged whole when it is opened, from its central directory
// and local headers (libzip, with its consistency checks), and refused with
// one reason when:
//  - it is not a zip archive, or is cut short or damaged;
//  - an entry's name is absolute or has a "." or ".." part (it would name a
//    file outside the pack), or two entries have the same name;
//  - an entry is encrypted or compressed other than stored or deflated;
//  - an entry declares more bytes than its compressed data can hold
//    (deflate gives at most 1032 bytes a byte), or the entries' data would
//    overlap (their compressed sizes add up to more than the file): the
//    shapes of a zip bomb;
//  - nothing lies under "assets/".
// Entries outside "assets/" (a manifest, code) are checked and then ignored.
// A file is read whole only when its header declares at most kMaxEntryBytes,
// and is refused when its data inflates to more or fewer bytes than that, or
// fails its CRC.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetSource.h"
#include "engine/FileUtils.h"

namespace engine {

class AssetArchive : public AssetSource {
public:
    // The folder of the pack inside the archive.
    static constexpr const char* kAssetsFolder = "assets/";
    // Largest entry read whole: a folder's file limit (FileUtils reads with
    // its caller's limit, judged from the header first).
    static constexpr uint64_t kMaxEntryBytes = FileUtils::kMaxFileBytes;
    // Most bytes deflate can make of one compressed byte.
    static constexpr uint64_t kMaxDeflateRatio = 1032;

    // Opens the archive file; null with a one-line reason (naming it) when it
    // is refused. Its full paths are "<path>!/assets/<name>".
    static std::shared_ptr<AssetArchive> open(const std::string& path, std::string& error);
    // The same for an archive held in memory (tests, the fuzz target); `name`
    // stands for its path.
    static std::shared_ptr<AssetArchive> openBytes(std::vector<uint8_t> bytes, const std::string& name,
                                                   std::string& error);

    ~AssetArchive() override;
    AssetArchive(const AssetArchive&) = delete;
    AssetArchive& operator=(const AssetArchive&) = delete;

    const std::string& root() const override { return root_; }
    Kind lookUp(const std::string& name, uint64_t* size = nullptr) const override;
    bool read(const std::string& name, std::vector<uint8_t>& out, std::string& error) const override;

    // The names of the regular files under assets/, relative to it, sorted.
    std::vector<std::string> fileNames() const;

    struct Impl;

private:
    AssetArchive();
    std::unique_ptr<Impl> impl_;
    std::string root_;
};

}  // namespace engine
