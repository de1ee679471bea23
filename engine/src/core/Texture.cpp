// Texture2D: a picture known by its header, decoded when its pixels are needed.
#include "engine/Texture.h"

#include <atomic>

#include "core/detail/ImageDecode.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Counts decode attempts: it goes up before decodeImage runs, so a failed decode counts too, while
// copying pixels already held does not.
std::atomic<size_t> s_pixelDecodes{0};
}

// Checks the header only and keeps the encoded bytes for a later decode. A failure's reason goes
// to `why` if given, otherwise to the log. The result is autoreleased, so a caller that keeps it
// must retain it, as TextureCache::addImage does.
Texture2D* Texture2D::createWithData(std::vector<uint8_t> bytes, const std::string& name, std::string* why) {
    detail::ImageHeader header;
    std::string error;
    if (!detail::readImageHeader(bytes.data(), bytes.size(), header, error)) {
        if (why)
            *why = error;
        else
            log("TEXTURE: cannot decode %s: %s", name.c_str(), error.c_str());
        return nullptr;
    }
    auto* t = new Texture2D();
    t->encoded_ = std::move(bytes);
    t->width_ = header.width;
    t->height_ = header.height;
    t->path_ = name;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithPixels(std::vector<uint8_t> rgba, int width, int height,
                                       const std::string& name) {
    // The sign tests come first because a negative side cast to size_t would become huge. A 2 x 3
    // picture needs exactly 24 bytes.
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

// Writes `rgba` only on success. A decoded result is not stored here, so until getPixels has
// filled pixels_, each successful call decodes again.
bool Texture2D::decodePixels(std::vector<uint8_t>& rgba) const {
    if (!pixels_.empty()) {
        rgba = pixels_;
        return true;
    }
    if (undecodable_ || encoded_.empty()) return false;
    detail::DecodedImage image;
    std::string error;
    ++s_pixelDecodes;
    if (detail::decodeImage(encoded_.data(), encoded_.size(), image, error)) {
        if (image.width == width_ && image.height == height_) {
            rgba = std::move(image.rgba);
            return true;
        }
        error = "its pixels do not match its header's size";
    }
    // Only the first failure is worth a line; the picture stays empty.
    undecodable_ = true;
    log("TEXTURE: cannot decode %s: %s", path_.c_str(), error.c_str());
    return false;
}

const std::vector<uint8_t>& Texture2D::getPixels() const {
    // Passing pixels_ itself as the output is what caches the result; after a failure it stays
    // empty and undecodable_ stops further attempts.
    if (pixels_.empty()) decodePixels(pixels_);
    return pixels_;
}

size_t Texture2D::pixelDecodeCount() { return s_pixelDecodes.load(); }

Texture2D::~Texture2D() = default;

}  // namespace engine
