// What is drawn at a point: the renderer's order, what hides a node, and the
// scroll view's clip.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "scene/SceneQuery.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class DrawnNodeAtTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        previousRoot_ = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir_.path());
        dir_.writePng("square.png", 100, 100);
    }
    void TearDown() override {
        FileUtils::getInstance()->setAssetRoot(previousRoot_);
        EngineTest::TearDown();
    }

    // A 100 x 100 picture centred at (x, y) in its parent.
    Sprite* square(Node* parent, float x, float y, int z = 0) {
        Sprite* s = Sprite::create("square.png");
        EXPECT_NE(s, nullptr);
        s->setPosition(x, y);
        parent->addChild(s, z);
        return s;
    }

    TempDir dir_;
    std::string previousRoot_;
};

TEST_F(DrawnNodeAtTest, TheNodeDrawnLastWinsAsTheRendererOrdersThem) {
    // The parent covers 150-250 across; its children are placed in its box.
    Sprite* parent = square(scene(), 200, 200);
    // Behind its parent: drawn first, seen only where the parent is not.
    Sprite* behind = square(parent, 0, 50, -1);
    // Over its parent, and a later sibling over an earlier one.
    Sprite* over = square(parent, 100, 50);
    Sprite* later = square(parent, 120, 50);
    Node* plain = Node::create();
    plain->setContentSize(Size(800, 800));
    scene()->addChild(plain, 5);  // draws nothing itself: never the answer

    const struct {
        Vec2 point;
        const Node* expected;
    } cases[] = {
        {Vec2(175, 200), parent}, {Vec2(120, 200), behind},  {Vec2(210, 200), over},
        {Vec2(260, 200), later},  {Vec2(400, 400), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::drawnNodeAt(scene(), c.point), c.expected) << c.point.x << ", " << c.point.y;
}

TEST_F(DrawnNodeAtTest, HiddenTransparentAndSkippedSubtreesDrawNothing) {
    Sprite* under = square(scene(), 200, 200);
    Sprite* top = square(scene(), 200, 200);
    Label* label = Label::createWithSystemFont("Rate Us", "", 20);
    ASSERT_NE(label, nullptr);
    label->setPosition(50, 50);
    top->addChild(label);
    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(200, 200)), label);

    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(200, 200), {label}), top);
    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(200, 200), {top}), under);
    top->setOpacity(0);
    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(200, 200)), under);
    top->setOpacity(255);
    top->setVisible(false);
    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(200, 200)), under);
}

TEST_F(DrawnNodeAtTest, AScrollViewShowsItsContentOnlyInsideItsView) {
    // Beneath the view, and reaching out of it on the right.
    Sprite* backdrop = square(scene(), 320, 150);
    Node* content = Node::create();
    content->setContentSize(Size(400, 100));
    ScrollView* view = ScrollView::create(Size(100, 100), content);
    ASSERT_NE(view, nullptr);
    view->setPosition(200, 100);
    scene()->addChild(view);
    // The content's picture reaches out of the view on the right.
    Sprite* wide = square(content, 100, 50);
    wide->setScaleX(2);

    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(250, 150)), wide);
    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(290, 190)), wide);
    // Past the view's right edge the content is clipped away: what lies
    // beneath shows, and beyond that nothing.
    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(310, 150)), backdrop);
    EXPECT_EQ(desktop::drawnNodeAt(scene(), Vec2(380, 150)), nullptr);
}

}  // namespace
