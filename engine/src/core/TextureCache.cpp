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

Texture2D* TextureCache::readPicture(const std::string& path, std::string& why) {
    why.clear();
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(path);
    std::string reason;
    switch (fu->access(full, &reason)) {
        case FileUtils::Access::MISSING:
            return nullptr;
        case FileUtils::Access::REFUSED:
            why = "cannot read " + full + ": " + reason;
            return nullptr;
        case FileUtils::Access::READABLE:
            break;
    }
    struct stat st;
    if (::stat(full.c_str(), &st) == 0 && uint64_t(st.st_size) > detail::kMaxImageFileBytes) {
        why = "cannot decode " + full + ": file too large (" + std::to_string(st.st_size) +
              " bytes, at most " + std::to_string(detail::kMaxImageFileBytes >> 20) + " MiB)";
        return nullptr;
    }
    std::vector<uint8_t> bytes = fu->getDataFromFile(full, detail::kMaxImageFileBytes);
    if (bytes.empty()) {
        why = "cannot decode " + full + ": empty or unreadable file";
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithData(std::move(bytes), full, &reason);
    if (!texture) why = "cannot decode " + full + ": " + reason;
    return texture;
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

    struct stat st;
    const bool known = ::stat(full.c_str(), &st) == 0;
    const FileStamp stamp = known ? FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                                              int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                              int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec}
                                  : FileStamp{};
    if (known) {
        auto refused = refused_.find(full);
        if (refused != refused_.end() && refused->second == stamp) return nullptr;
    }
    std::string why;
    Texture2D* texture = readPicture(full, why);
    if (!texture && why.empty()) {
        // Not remembered: it may appear later.
        log("TEXTURE: missing picture %s", full.c_str());
        return nullptr;
    }
    if (!texture) {
        log("TEXTURE: %s", why.c_str());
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
