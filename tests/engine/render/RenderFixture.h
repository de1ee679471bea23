// RenderFixture: the real engine drawn off-screen, pixels read back.
//
// One EGL surface of 200 x 100 pixels serves the whole binary; the design is
// 100 x 100 points, so the exact fit stretches x by 2 and y by 1. Each test
// gets a fresh Director with an empty running scene; draw() runs one frame
// and reads the frame back, pixel() looks a design point up in it. The test
// pictures and colour checks are those of support/ColourPictures.h.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "support/ColourPictures.h"

namespace rendertest {

constexpr int kFrameW = 200, kFrameH = 100;
constexpr float kDesignW = 100, kDesignH = 100;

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
    // Each design point of the last frame in its colour (within 2 a channel).
    struct PixelAt {
        float x, y;
        engine::Color4B colour;
    };
    void expectPixels(std::initializer_list<PixelAt> expected) const;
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
