// TextureCache: decodes each picture file once per process.
//
// Failures are not remembered, so a picture that appears later (written to
// the writable folder, say) is picked up on the next request.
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
    std::vector<uint8_t> bytes = fu->getDataFromFile(full);
    if (bytes.empty()) {
        log("TEXTURE: cannot decode %s: empty or unreadable file", full.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithData(bytes, full);
    if (!texture) return nullptr;  // createWithData logged the reason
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
    for (auto& kv : textures) kv.second->release();
}

}  // namespace engine
