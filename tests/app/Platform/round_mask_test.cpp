// The rounded picture mask: outline geometry and the clipping node's make-up.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PicTool.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

using engine::Vec2;

namespace {

// An opaque white picture, four bytes per pixel. The width is cast first so that the product is
// computed in size_t.
engine::Sprite* makePicture(int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    engine::Texture2D* texture = engine::Texture2D::createWithPixels(pixels, w, h, "mask-test");
    return engine::Sprite::createWithTexture(texture);
}

// Needs a non-null clip, which the callers assert first. A stencil of another type, or one without
// exactly one polygon, gives an empty outline and so fails the caller's size check instead of
// crashing.
std::vector<Vec2> stencilOutline(engine::ClippingNode* clip) {
    auto* stencil = dynamic_cast<engine::DrawNode*>(clip->getStencil());
    if (!stencil || stencil->getPolygons().size() != 1) return {};
    return stencil->getPolygons()[0].vertices;
}

class RoundMaskTest : public ::testing::Test {
protected:
    // The tests keep raw pointers and release nothing themselves; the pool is emptied here, so no
    // node may be used beyond its test.
    void TearDown() override { engine::PoolManager::drain(); }
};

}  // namespace

// Four segments split the quarter circle into steps of 22.5 degrees. The second point is 20 * cos
// = 18.48 and 20 * sin = 7.65, cut to (18, 7); from the centre (-80, 30) that gives (-98, 37).
TEST_F(RoundMaskTest, OutlineOfTheTestLayerPicture) {
    // A 200 x 100 picture centred on (0, 0), radius 20, 4 segments.
    engine::ClippingNode* clip =
        PicTool::GetInstance()->ccDrawRoundRect(makePicture(200, 100), Vec2(-100, -50), Vec2(100, 50), 20, 4);
    ASSERT_NE(clip, nullptr);
    const std::vector<Vec2> outline = stencilOutline(clip);
    // Five points for each of four corners. Fatal, because the loop below indexes all twenty.
    ASSERT_EQ(outline.size(), 20u);

    // Corner offsets truncated to whole points: (20,0) (18,7) (14,14) (7,18) (0,20).
    const std::vector<Vec2> expected = {
        // top left, centre (-80, 30), i = 0..4
        {-100, 30},
        {-98, 37},
        {-94, 44},
        {-87, 48},
        {-80, 50},
        // top right, centre (80, 30), i = 4..0
        {80, 50},
        {87, 48},
        {94, 44},
        {98, 37},
        {100, 30},
        // bottom right, centre (80, -30), i = 0..4
        {100, -30},
        {98, -37},
        {94, -44},
        {87, -48},
        {80, -50},
        // bottom left, centre (-80, -30), i = 4..0
        {-80, -50},
        {-87, -48},
        {-94, -44},
        {-98, -37},
        {-100, -30},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(outline[i].x, expected[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(outline[i].y, expected[i].y) << "vertex " << i;
    }
}

// Any two opposite corners describe the same rectangle. The outline must match vertex by vertex,
// so the starting point and the direction may not change either.
TEST_F(RoundMaskTest, CornerOrderDoesNotMatter) {
    const std::vector<std::pair<Vec2, Vec2>> swaps = {
        {Vec2(100, 50), Vec2(-100, -50)},  // both swapped
        {Vec2(-100, 50), Vec2(100, -50)},  // y swapped
        {Vec2(100, -50), Vec2(-100, 50)},  // x swapped
    };
    const std::vector<Vec2> reference = PicTool::roundRectOutline(Vec2(-100, -50), Vec2(100, 50), 20, 4);
    for (const auto& corners : swaps) {
        engine::ClippingNode* clip = PicTool::GetInstance()->ccDrawRoundRect(
            makePicture(200, 100), corners.first, corners.second, 20, 4);
        ASSERT_NE(clip, nullptr);
        const std::vector<Vec2> outline = stencilOutline(clip);
        ASSERT_EQ(outline.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i) EXPECT_EQ(outline[i], reference[i]) << "vertex " << i;
    }
}

// Each corner has both its end points, hence segments + 1 vertices: 8, 12 and 32 in all for 1, 2
// and 7 segments.
TEST_F(RoundMaskTest, VertexCountFollowsSegments) {
    for (unsigned int segments : {1u, 2u, 7u}) {
        const std::vector<Vec2> outline = PicTool::roundRectOutline(Vec2(0, 0), Vec2(50, 40), 10, segments);
        ASSERT_EQ(outline.size(), 4u * (segments + 1)) << segments;
        // Starts on the left edge at the top and ends on it at the bottom.
        EXPECT_EQ(outline.front(), Vec2(0, 30)) << segments;
        EXPECT_EQ(outline.back(), Vec2(0, 10)) << segments;
    }
}

TEST_F(RoundMaskTest, ClippingNodeHoldsStencilAndPicture) {
    engine::Sprite* picture = makePicture(120, 80);
    // A position away from the origin, so that a reset by the mask would be noticed below.
    picture->setPosition(Vec2(3, 4));
    engine::ClippingNode* clip =
        PicTool::GetInstance()->ccDrawRoundRect(picture, Vec2(-60, -40), Vec2(60, 40), 20, 4);
    ASSERT_NE(clip, nullptr);

    EXPECT_FALSE(clip->isInverted());
    EXPECT_EQ(clip->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(clip->getPosition(), Vec2(-7, -7));
    EXPECT_EQ(clip->getContentSize(), engine::Size(120, 80));

    ASSERT_EQ(clip->getChildrenCount(), 1u);
    EXPECT_EQ(clip->getChildren()[0], picture);
    EXPECT_EQ(picture->getLocalZOrder(), 1);
    // The picture keeps its own anchor and position.
    EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(picture->getPosition(), Vec2(3, 4));

    auto* stencil = dynamic_cast<engine::DrawNode*>(clip->getStencil());
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->getPosition(), Vec2(0, 0));
    ASSERT_EQ(stencil->getPolygons().size(), 1u);
    const engine::DrawNode::Polygon& polygon = stencil->getPolygons()[0];
    // The colour is never seen, since a stencil only marks where the picture may be drawn.
    EXPECT_EQ(polygon.fill, engine::Color4F(1, 0, 0, 1));
    EXPECT_EQ(polygon.border, engine::Color4F(1, 0, 0, 1));
    // A border with a width would let the mask reach beyond the outline.
    EXPECT_EQ(polygon.borderWidth, 0.f);
}

// The corner angle is divided by the segment count, so 0 has to be replaced before the division.
TEST_F(RoundMaskTest, ZeroSegmentsIsTakenAsOneInsteadOfNaN) {
    engine::LogCapture log;
    const std::vector<Vec2> outline = PicTool::roundRectOutline(Vec2(0, 0), Vec2(50, 40), 10, 0);
    // NaN equals nothing, not even itself, so this comparison would also fail if one had slipped
    // in.
    EXPECT_EQ(outline, PicTool::roundRectOutline(Vec2(0, 0), Vec2(50, 40), 10, 1));
    EXPECT_TRUE(log.contains("PicTool: 0 segments per corner, using 1"));
}

// A null picture still gives a usable node with its stencil but no child, so callers need no null
// check on the result.
TEST_F(RoundMaskTest, MissingPictureGivesAnEmptyMask) {
    engine::LogCapture log;
    engine::ClippingNode* clip =
        PicTool::GetInstance()->ccDrawRoundRect(nullptr, Vec2(0, 0), Vec2(10, 10), 2, 2);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getChildrenCount(), 0u);
    // Two segments give three points per corner, 12 in all: the outline depends on the corners
    // alone, not on the picture.
    EXPECT_EQ(stencilOutline(clip).size(), 12u);
    EXPECT_TRUE(log.contains("PicTool: no picture to clip"));
}
