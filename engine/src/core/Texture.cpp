// Texture2D: a decoded picture held on the CPU.
#include "engine/Texture.h"

#include "core/detail/ImageDecode.h"
#include "engine/Log.h"

namespace engine {

Texture2D* Texture2D::createWithData(const std::vector<uint8_t>& bytes, const std::string& name) {
    detail::DecodedImage image;
    std::string error;
    if (!detail::decodeImage(bytes.data(), bytes.size(), image, error)) {
        log("TEXTURE: cannot decode %s: %s", name.c_str(), error.c_str());
        return nullptr;
    }
    return createWithPixels(std::move(image.rgba), image.width, image.height, name);
}

Texture2D* Texture2D::createWithPixels(std::vector<uint8_t> rgba, int width, int height,
                                       const std::string& name) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        log("TEXTURE: bad pixel buffer for %s (%d x %d, %zu bytes)", name.c_str(), width, height,
            rgba.size());
        return nullptr;
    }
    auto* t = new Texture2D();
    t->pixels_ = std::move(rgba);
    t->width_ = width;
    t->height_ = height;
    t->path_ = name;
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() = default;

}  // namespace engine
