// DrawNode and ClippingNode keep the geometry a renderer draws.
#include <gtest/gtest.h>

#include "engine/DrawNode.h"
#include "engine/Ref.h"

using namespace engine;

namespace {

// Checks that the two node types store what a renderer later reads: DrawNode its list of polygons,
// ClippingNode its stencil and clipping settings. No renderer, director or scene takes part, so
// nodes are created directly and enter or leave by explicit calls. Objects from create() wait in
// the autorelease pool, which the teardown drains after each test, and the reference counts in the
// stencil test depend on that.
class MediaDrawNodeTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::drain(); }
};

TEST_F(MediaDrawNodeTest, KeepsPolygonsAsGiven) {
    DrawNode* d = DrawNode::create();
    ASSERT_NE(d, nullptr);
    const Vec2 tri[3] = {{0, 0}, {10, 0}, {5, 8}};
    d->drawPolygon(tri, 3, Color4F(1, 0, 0, 1), 2.f, Color4F(0, 0, 1, 0.5f));
    d->drawSolidRect(Vec2(-5, -3), Vec2(5, 3), Color4F(0, 1, 0, 1));
    ASSERT_EQ(d->getPolygons().size(), 2u);

    const DrawNode::Polygon& p = d->getPolygons()[0];
    // The stored vertices are compared by value with the array that was passed in.
    EXPECT_EQ(p.vertices, std::vector<Vec2>(tri, tri + 3));
    EXPECT_EQ(p.fill, Color4F(1, 0, 0, 1));
    EXPECT_EQ(p.borderWidth, 2.f);
    EXPECT_EQ(p.border, Color4F(0, 0, 1, 0.5f));

    const DrawNode::Polygon& r = d->getPolygons()[1];
    // Two opposite corners become four vertices, counter-clockwise from the bottom left: (-5, -3)
    // and (5, 3) add (5, -3) and (-5, 3).
    EXPECT_EQ(r.vertices, (std::vector<Vec2>{{-5, -3}, {5, -3}, {5, 3}, {-5, 3}}));
    EXPECT_EQ(r.fill, Color4F(0, 1, 0, 1));
    EXPECT_EQ(r.borderWidth, 0.f);

    d->clear();
    EXPECT_TRUE(d->getPolygons().empty());
}

TEST_F(MediaDrawNodeTest, IgnoresPolygonsThatEncloseNothing) {
    DrawNode* d = DrawNode::create();
    const Vec2 two[2] = {{0, 0}, {1, 1}};
    d->drawPolygon(two, 2, Color4F(), 1.f, Color4F());
    // A null pointer is ignored even though the count claims three points.
    d->drawPolygon(nullptr, 3, Color4F(), 1.f, Color4F());
    EXPECT_TRUE(d->getPolygons().empty());
    const Vec2 tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    // A negative border width does not reject the polygon; it is kept with a width of 0.
    d->drawPolygon(tri, 3, Color4F(), -4.f, Color4F());
    ASSERT_EQ(d->getPolygons().size(), 1u);
    EXPECT_EQ(d->getPolygons()[0].borderWidth, 0.f);
}

TEST_F(MediaDrawNodeTest, ClippingNodeRetainsItsStencilWithoutMakingItAChild) {
    DrawNode* stencil = DrawNode::create();
    // Measured before the clipping node exists, so the checks below see only the reference it adds
    // and later gives back.
    const uint32_t refs = stencil->getReferenceCount();
    ClippingNode* clip = ClippingNode::create(stencil);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getStencil(), stencil);
    EXPECT_EQ(stencil->getReferenceCount(), refs + 1);
    EXPECT_EQ(clip->getChildrenCount(), 0u);
    EXPECT_EQ(stencil->getParent(), nullptr);
    EXPECT_FALSE(clip->isInverted());
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 1.f);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.05f);
    EXPECT_TRUE(clip->isInverted());
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.05f);

    DrawNode* other = DrawNode::create();
    clip->setStencil(other);
    EXPECT_EQ(stencil->getReferenceCount(), refs);
    EXPECT_EQ(clip->getStencil(), other);

    // The stencil outlives the frame's pool through the clipping node alone.
    clip->retain();
    // The drain drops the reference each node had from create(). The clipping node survives
    // through the retain above, and the stencil is left with that node's single reference.
    PoolManager::drain();
    EXPECT_EQ(other->getReferenceCount(), 1u);
    clip->release();
}

TEST_F(MediaDrawNodeTest, StencilFollowsTheClippingNodeInAndOutOfTheScene) {
    DrawNode* stencil = DrawNode::create();
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    DrawNode* replacement = DrawNode::create();
    // Swapping while the clipping node runs must take the old stencil out and bring the new one
    // in, or one would stay running and the other never start.
    clip->setStencil(replacement);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(replacement->isRunning());
    clip->onExit();
    EXPECT_FALSE(replacement->isRunning());
}

}  // namespace
