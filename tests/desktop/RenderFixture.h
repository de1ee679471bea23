// RenderFixture: the real engine drawn off-screen, pixels read back.
//
// One EGL surface of 200 x 100 pixels serves the whole binary; the design is
// 100 x 100 points, so the exact fit stretches x by 2 and y by 1. Each test
// gets a fresh Director with an empty running scene; draw() runs one frame
// and reads the frame back, pixel() looks a design point up in it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace engine

namespace rendertest {

constexpr int kFrameW = 200, kFrameH = 100;
constexpr float kDesignW = 100, kDesignH = 100;

// Channels within `tolerance` of each other (alpha ignored: frames are opaque).
inline ::testing::AssertionResult coloursNear(const char* actualText, const char* expectedText,
                                              const char* toleranceText, const engine::Color4B& a,
                                              const engine::Color4B& b, int tolerance) {
    (void)toleranceText;
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
        std::abs(a.b - b.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " is " << a << ", not " << expectedText << " " << b;
}
#define EXPECT_COLOUR_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::rendertest::coloursNear, actual, expected, tolerance)
#define EXPECT_COLOUR(actual, expected) EXPECT_COLOUR_NEAR(actual, expected, 2)

// A picture of one colour, or of two colours side by side (left, right).
inline engine::Texture2D* solidTexture(int w, int h, engine::Color4B c, engine::Color4B right = {0, 0, 0, 0},
                                       bool split = false) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color4B& k = split && x >= w / 2 ? right : c;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = k.r;
            p[1] = k.g;
            p[2] = k.b;
            p[3] = k.a;
        }
    return engine::Texture2D::createWithPixels(std::move(px), w, h, "test-solid");
}

inline engine::Sprite* solidSprite(float w, float h, engine::Color4B c) {
    return engine::Sprite::createWithTexture(solidTexture(int(w), int(h), c));
}

const engine::Color4B kBlack(0, 0, 0, 255);
const engine::Color4B kRed(255, 0, 0, 255);
const engine::Color4B kGreen(0, 255, 0, 255);
const engine::Color4B kBlue(0, 0, 255, 255);
const engine::Color4B kWhite(255, 255, 255, 255);

class RenderFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    engine::Director* director() const { return engine::Director::getInstance(); }
    engine::Scene* scene() const { return director()->getRunningScene(); }
    engine::GLRenderer& renderer() const { return *renderer_; }

    // One frame drawn and read back.
    void draw();
    // Colour of the frame pixel under a design point.
    engine::Color4B pixel(float x, float y) const;
    // How many pixels inside / outside a design rectangle are not background.
    int inkInside(const engine::Rect& r) const;
    int inkOutside(const engine::Rect& r, float margin) const;
    const std::vector<uint8_t>& frame() const { return frame_; }

    static std::unique_ptr<engine::Surface> surface_;
    static std::unique_ptr<engine::GLRenderer> renderer_;
    std::vector<uint8_t> frame_;
    int width_ = 0, height_ = 0;
};

}  // namespace rendertest
