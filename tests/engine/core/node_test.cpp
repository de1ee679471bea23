// Node: draw order, placement conventions, transforms, opacity and
// visibility, lookups and class names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/EngineTest.h"

using namespace engine;

namespace demo {
// Sits in a named namespace and derives from Layer, so the class name test can tell the short,
// most derived name from both "demo::CoverLayer" and "Layer".
class CoverLayer : public Layer {
public:
    // The caller gets a pointer it does not own: unless something retains the layer, such as a
    // parent it is added to, the pool frees it.
    static CoverLayer* create() {
        auto* l = new CoverLayer();
        l->init();
        l->autorelease();
        return l;
    }
};
}  // namespace demo

namespace {

class NodeTest : public EngineTest {};

// Tags in the order getChildren() holds the nodes, which lets a test compare the whole order at
// once.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
    return tags;
}

Node* tagged(int tag) {
    Node* n = Node::create();
    n->setTag(tag);
    return n;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenByInsertion) {
    Node* parent = Node::create();
    parent->addChild(tagged(1), 5);
    parent->addChild(tagged(2), -1);
    parent->addChild(tagged(3), 5);
    parent->addChild(tagged(4), 0);
    parent->addChild(tagged(5), -1);
    // By z: 2 and 5 at -1, 4 at 0, 1 and 3 at 5; ties stay in the order they were added.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 4, 1, 3}));
    parent->getChildByTag(1)->setLocalZOrder(6);
    parent->getChildByTag(3)->setLocalZOrder(-2);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{3, 2, 5, 4, 1}));
    // Equal z after a change keeps the original insertion order.
    parent->getChildByTag(3)->setLocalZOrder(0);
    // 3 now ties with 4 at z 0 and goes first because it was added first, although 4 reached that
    // z earlier.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 3, 4, 1}));
}

TEST_F(NodeTest, DefaultAnchorsAndPlacementByOrigin) {
    Node* plain = Node::create();
    EXPECT_EQ(plain->getAnchorPoint(), Vec2(0, 0));

    // A plain node is placed by its anchor.
    plain->setContentSize(Size(100, 50));
    plain->setAnchorPoint(Vec2(0.5f, 1.f));
    plain->setPosition(200, 300);
    // The anchor sits at half the width and the full height: 200 - 50 = 150 and 300 - 50 = 250.
    EXPECT_EQ(plain->getBoundingBox(), Rect(150, 250, 100, 50));

    // Layers and scenes are window-sized and placed by their origin.
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(750, 1334));
    EXPECT_EQ(scene()->getContentSize(), Size(750, 1334));
    layer->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->setPosition(750, 0);
    // The centre anchor is ignored for placement; a plain node of this size would start at (375,
    // -667).
    EXPECT_EQ(layer->getBoundingBox(), Rect(750, 0, 750, 1334));
}

TEST_F(NodeTest, WorldTransformComposesScaleRotationAndPosition) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setPosition(10, 10);
    parent->addChild(child);
    scene()->addChild(parent);
    EXPECT_THAT(child->convertToWorldSpace(Vec2(0, 0)), Vec2Near(Vec2(120, 120)));
    EXPECT_THAT(child->convertToWorldSpace(Vec2(5, 0)), Vec2Near(Vec2(130, 120)));
    EXPECT_THAT(child->convertToNodeSpace(Vec2(130, 120)), Vec2Near(Vec2(5, 0)));

    // Rotation is clockwise in degrees, about the anchor.
    Node* arm = Node::create();
    arm->setContentSize(Size(20, 20));
    arm->setAnchorPoint(Vec2(0.5f, 0.5f));
    arm->setPosition(50, 50);
    arm->setRotation(90.f);
    scene()->addChild(arm);
    // The anchor is local (10, 10), placed at (50, 50). The point lies 10 to its right, and a
    // clockwise quarter turn with y upwards puts it 10 below, at (50, 40).
    EXPECT_THAT(arm->convertToWorldSpace(Vec2(20, 10)), Vec2Near(Vec2(50, 40)));
    EXPECT_THAT(arm->getBoundingBox(), RectNear(Rect(40, 40, 20, 20)));
}

TEST_F(NodeTest, TransformFollowsLaterChanges) {
    Node* n = Node::create();
    scene()->addChild(n);
    // This first call matters: without a cached transform, the checks below could not catch a
    // setter that forgets to invalidate it.
    EXPECT_EQ(n->convertToWorldSpace(Vec2()), Vec2(0, 0));  // caches the transform
    n->setPosition(7, 8);
    EXPECT_EQ(n->convertToWorldSpace(Vec2()), Vec2(7, 8));
    n->setContentSize(Size(10, 10));
    n->setAnchorPoint(Vec2(1, 1));
    // The anchor is now the far corner, so the origin lies a full size back: 7 - 10 = -3 and 8 -
    // 10 = -2.
    EXPECT_EQ(n->convertToWorldSpace(Vec2()), Vec2(-3, -2));
    n->setScale(2.f, 3.f);
    // Scaling works about the anchor: the box is 20 x 30 and starts at 7 - 20 = -13 and 8 - 30 =
    // -22.
    EXPECT_EQ(n->getBoundingBox(), Rect(-13, -22, 20, 30));
}

TEST_F(NodeTest, OpacityCascadesAndVisibilityHidesTheSubtree) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    a->setOpacity(255);
    b->setOpacity(128);
    c->setOpacity(128);
    EXPECT_EQ(c->getOpacity(), 128);
    // 128 * 128 / 255 is about 64.25, given as 64; the opaque grandparent changes nothing, and the
    // node's own value stays 128.
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    a->setOpacity(0);
    EXPECT_EQ(c->getDisplayedOpacity(), 0);

    EXPECT_TRUE(c->isShown());
    a->setVisible(false);
    // isVisible() reports the node's own flag, while isShown() also needs its ancestors visible.
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isShown());
}

TEST_F(NodeTest, LookupsByTagAndNameAndRemoval) {
    Node* parent = Node::create();
    Node* named = Node::create();
    named->setName("badge");
    // The third argument is the tag, so this child can be found by tag and by name.
    parent->addChild(named, 0, 101);
    parent->addChild(tagged(102));
    EXPECT_EQ(parent->getChildByTag(101), named);
    EXPECT_EQ(parent->getChildByName("badge"), named);
    EXPECT_EQ(parent->getChildByTag(999), nullptr);
    EXPECT_EQ(named->getParent(), parent);
    parent->removeChildByTag(101);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RunningFollowsTheAttachmentToTheRunningScene) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getScene(), nullptr);
    scene()->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->getScene(), scene());
    // Removal drops the scene's reference; this one guarantees that parent and child are still
    // there to be asked, and the release at the end balances it.
    parent->retain();
    // Passing false skips the cleanup, but leaving the scene still stops the whole subtree from
    // running.
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
    parent->release();
}

TEST_F(NodeTest, MisuseOfAddChildIsRefusedWithOneLine) {
    LogCapture log;
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    {
        // Scoped to the three refused calls, so only they are expected as misuse.
        ExpectMisuse misuse;
        scene()->addChild(b);  // already has a parent
        b->addChild(a);        // would make a cycle
        a->addChild(nullptr);
        EXPECT_EQ(misuse.count(), 3u);
    }
    EXPECT_EQ(log.countContaining("NODE: "), 3u);
    // A refused call must change nothing: b keeps its parent, and a has not become a child of b.
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, ClassNameIsTheMostSpecificOneWithoutNamespace) {
    EXPECT_EQ(Node::create()->getClassName(), "Node");
    EXPECT_EQ(Layer::create()->getClassName(), "Layer");
    EXPECT_EQ(scene()->getClassName(), "Scene");
    // The namespace is dropped and the derived class wins over its base, Layer.
    EXPECT_EQ(demo::CoverLayer::create()->getClassName(), "CoverLayer");
}

}  // namespace
