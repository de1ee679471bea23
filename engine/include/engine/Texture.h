// Decoded pictures and the texture cache.
//
// Pictures (PNG, JPEG) are decoded on the CPU into RGBA8 so that sizes are
// known with or without a GPU. The cache decodes each file once per process
// and keys it by its full path. A renderer uploads a texture lazily and keeps
// its own handle in `backendHandle`.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Decodes a PNG or JPEG held in memory; null and one "TEXTURE: " line on
    // failure. `name` is only used in the log line.
    static Texture2D* createWithData(const std::vector<uint8_t>& bytes, const std::string& name);
    // Wraps RGBA8 pixels, rows top-down.
    static Texture2D* createWithPixels(std::vector<uint8_t> rgba, int width, int height,
                                       const std::string& name);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points (pixels = points).
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // RGBA8, rows top-down, straight (not premultiplied) alpha.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    const std::string& getPath() const { return path_; }
    // Renderer-owned handle (0: not uploaded yet) and a counter a renderer can
    // compare to know the pixels changed.
    uint32_t backendHandle = 0;
    uint32_t generation = 0;

    ~Texture2D() override;

private:
    Texture2D() = default;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    std::string path_;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    // Resolves `path` through FileUtils::fullPathForFilename, decodes it the
    // first time and returns the cached texture afterwards. Null (and one
    // "TEXTURE: " line per call) when the file is missing or undecodable.
    Texture2D* addImage(const std::string& path);
    // Cached texture for the full path, or null, without decoding.
    Texture2D* getTextureForKey(const std::string& fullPath) const;
    // How many files were decoded since start (tests check decode-once).
    size_t decodeCount() const { return decodes_; }
    // Drops every texture (tests).
    void removeAllTextures();
    // Lets a renderer forget its handles (for example a lost context).
    template <class F>
    void forEach(F f) const {
        for (auto& kv : textures_) f(kv.second);
    }

private:
    std::unordered_map<std::string, Texture2D*> textures_;
    size_t decodes_ = 0;
};

}  // namespace engine
