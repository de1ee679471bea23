// Texture2D: a picture and its pixels.
//
// A picture (PNG, JPEG) is read from its file's header when it is created,
// so that its size is known with or without a GPU; its pixels are decoded on
// the CPU into RGBA8 only when something needs them (a renderer's upload, or
// getPixels). TextureCache reads each file once per process. A renderer uploads a texture lazily and keeps
// its own handle in `backendHandle`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/TextureCache.h"
#include "engine/Types.h"

namespace engine {

class Texture2D : public Ref {
public:
    // A PNG or JPEG held in memory: reads its header and keeps the encoded
    // bytes to decode from later. Null and one "TEXTURE: " line when it is
    // not a picture, is cut short, or is larger than the engine allows.
    // `name` is the path used in log lines. With `why`, the reason goes
    // there instead of to the log.
    static Texture2D* createWithData(std::vector<uint8_t> bytes, const std::string& name,
                                     std::string* why = nullptr);
    // Wraps RGBA8 pixels, rows top-down.
    static Texture2D* createWithPixels(std::vector<uint8_t> rgba, int width, int height,
                                       const std::string& name);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points (pixels = points).
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // RGBA8, rows top-down, straight (not premultiplied) alpha. Decodes the
    // picture the first time and keeps the pixels from then on; empty (and
    // one "TEXTURE: " line, once) when the file's pixels do not decode.
    const std::vector<uint8_t>& getPixels() const;
    // Whether the pixels are held on the CPU (made from pixels, or read
    // through getPixels). A renderer decodes the others for each upload
    // and keeps no copy.
    bool hasPixels() const { return !pixels_.empty(); }
    // A fresh decode of the picture into `rgba` (straight alpha), kept by
    // nobody else. False, with one "TEXTURE: " line the first time, when the
    // pixels do not decode.
    bool decodePixels(std::vector<uint8_t>& rgba) const;
    const std::string& getPath() const { return path_; }
    // Renderer-owned handle (0: not uploaded yet) and a counter a renderer can
    // compare to know the pixels changed.
    uint32_t backendHandle = 0;
    uint32_t generation = 0;

    // How many times pictures' pixels were decoded in this process (tests
    // check what is decoded, and when).
    static size_t pixelDecodeCount();

    ~Texture2D() override;

private:
    Texture2D() = default;
    mutable std::vector<uint8_t> pixels_;
    std::vector<uint8_t> encoded_;
    mutable bool undecodable_ = false;
    int width_ = 0, height_ = 0;
    std::string path_;
};

}  // namespace engine
