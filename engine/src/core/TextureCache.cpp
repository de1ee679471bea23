// TextureCache: reads each picture file once per process.
//
// A missing picture is not remembered, so one that appears later (written to
// the writable folder, say) is picked up on the next request. A file refused
// for what is in it is remembered by its identity, size and times: asked for
// again unchanged, it is neither read nor reported again; changed, it is.
#include <sys/stat.h>

#include "core/detail/ImageDecode.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    // Never destroyed (like the Director): the textures live until the
    // process ends, and stay reachable for the leak checker.
    static TextureCache* instance = new TextureCache();
    return instance;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TEXTURE: empty picture path");
        return nullptr;
    }
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(path);
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;

    if (!fu->isFileExist(full)) {
        log("TEXTURE: missing picture %s", full.c_str());
        return nullptr;
    }
    // An archive's entry cannot change while it is open: its size is its stamp.
    uint64_t bytes = 0;
    const bool sized = fu->getFileSize(full, bytes);
    const bool archived = fu->isInAssetSource(full);
    struct stat st;
    const bool known = archived || ::stat(full.c_str(), &st) == 0;
    const FileStamp stamp = archived ? FileStamp{0, 0, int64_t(bytes), 0, 0}
                            : known ? FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                                                int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                                int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec}
                                    : FileStamp{};
    if (known) {
        auto refused = refused_.find(full);
        if (refused != refused_.end() && refused->second == stamp) return nullptr;
    }
    Texture2D* texture = nullptr;
    // Judged from the size the file system or the entry's header gives,
    // before anything is read.
    if (sized && bytes > detail::kMaxImageFileBytes) {
        log("TEXTURE: cannot decode %s: file too large (%llu bytes, at most %zu MiB)", full.c_str(),
            (unsigned long long)bytes, detail::kMaxImageFileBytes >> 20);
    } else if (std::vector<uint8_t> bytes = fu->getDataFromFile(full); bytes.empty()) {
        log("TEXTURE: cannot decode %s: empty or unreadable file", full.c_str());
    } else {
        texture = Texture2D::createWithData(std::move(bytes), full);  // logs the reason when it refuses
    }
    if (!texture) {
        if (known) refused_[full] = stamp;
        return nullptr;
    }
    refused_.erase(full);
    ++decodes_;
    texture->retain();
    textures_.emplace(full, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& fullPath) const {
    auto it = textures_.find(fullPath);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    // Sprites that still show a texture keep it alive through their own
    // reference.
    auto textures = std::move(textures_);
    textures_.clear();
    refused_.clear();
    for (auto& kv : textures) kv.second->release();
}

}  // namespace engine
