// Pictures of one or two colours made in memory, and colour checks for the
// pixels a frame reads back: the renderer's tests and the window's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace engine

namespace rendertest {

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

}  // namespace rendertest
