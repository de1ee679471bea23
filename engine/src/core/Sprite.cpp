// Sprite: one picture at its real size.
#include "engine/Sprite.h"

#include "engine/Log.h"

namespace engine {

// Shows one texture, centred on its anchor, with the content size taken from that texture. The
// factories run an init method and return an autoreleased sprite, or release it and return null on
// failure. Loading by path goes through the shared TextureCache, and every texture change ends in
// the pointer overload of setTexture, which keeps size and picture name in step.
Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() {
    auto* s = new Sprite();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& path) {
    auto* s = new Sprite();
    if (!s->initWithFile(path)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    if (!s->initWithTexture(texture)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Sprite::initWithFile(const std::string& path) {
    if (!Node::init()) return false;
    // The cache writes the one console line when the picture is unusable.
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (!texture) return false;
    setTexture(texture);
    // Must follow setTexture, which stores the texture's own path; this puts back the path as the
    // caller wrote it.
    picture_ = path;
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!Node::init()) return false;
    if (!texture) {
        log("TEXTURE: sprite created without a texture");
        return false;
    }
    setTexture(texture);
    return true;
}

bool Sprite::setTexture(const std::string& path) {
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    // A failed load leaves the current texture, size and name unchanged.
    if (!texture) return false;
    setTexture(texture);
    picture_ = path;
    return true;
}

// Null is accepted and leaves an empty name and a default size. The comparison comes before the
// assignment, since afterwards the old texture could not be told from the new one.
void Sprite::setTexture(Texture2D* texture) {
    if (texture != texture_.get()) markDrawnStateChanged();
    texture_ = texture;
    picture_ = texture ? texture->getPath() : std::string();
    setContentSize(texture ? texture->getContentSize() : Size());
}

void Sprite::setColor(const Color3B& c) {
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b) return;
    color_ = c;
    markDrawnStateChanged();
}

void Sprite::setFlippedX(bool f) {
    if (f == flippedX_) return;
    flippedX_ = f;
    markDrawnStateChanged();
}

std::string Sprite::getDescriptionPicture() const { return picture_; }

}  // namespace engine
