// Sprite: shows one picture at its real size (before scale).
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

class Sprite : public Node {
public:
    // Null, with one "TEXTURE: " console line, when the picture is missing or
    // cannot be decoded. The path is resolved by FileUtils (relative to the
    // asset root, or absolute).
    static Sprite* create(const std::string& path);
    static Sprite* createWithTexture(Texture2D* texture);
    // A sprite without a picture (content size 0 x 0).
    static Sprite* create();

    bool initWithFile(const std::string& path);
    bool initWithTexture(Texture2D* texture);

    // Replaces the picture; the content size becomes the new picture's size.
    // Returns false (and keeps the old picture) when it cannot be loaded.
    bool setTexture(const std::string& path);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }

    // Tint multiplied into the picture (white = unchanged).
    void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    void setFlippedX(bool f);
    bool isFlippedX() const { return flippedX_; }

    // The picture's path as it was passed in (the texture's full path for a
    // sprite made from a texture); "" without a picture.
    std::string getDescriptionPicture() const override;

protected:
    Sprite();

private:
    RefPtr<Texture2D> texture_;
    std::string picture_;
    Color3B color_;
    bool flippedX_ = false;
};

}  // namespace engine
