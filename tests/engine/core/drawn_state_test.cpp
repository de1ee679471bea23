// The drawn-state generation: every change of what a renderer would draw
// moves it on, and nothing else does, so a window can skip unchanged frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Checks the process-wide generation counter that tells a window whether anything drawn has
// changed. The fixture builds one tree with a sprite, a label, a shape, a clipping node and a
// scroll view, and moves() compares the counter before and after a change. One table lists changes
// that must move it and another lists repeated values that must not. The frame tests then apply
// the same rule over time to a poll, a move and a fade. Small plain textures made in memory serve
// as the sprite's pictures.
Texture2D* picture(int w, int h) {
    return Texture2D::createWithPixels(std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 200), w, h, "p");
}

class DrawnStateTest : public EngineTest {
protected:
    void SetUp() override {
        // The base comes first because scene(), used at the end, needs its director.
        EngineTest::SetUp();
        // The sample pack's font and menu button.
        savedRoot_ = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(STORYHUB_ASSETS_DIR);
        sprite = Sprite::createWithTexture(picture(4, 4));
        label = Label::createWithTTF("Story", "fonts/BALONEY_.TTF", 20);
        shape = DrawNode::create();
        clip = ClippingNode::create(DrawNode::create());
        parent = Node::create();
        container = Node::create();
        // Wider than the 100 point view, so there is room to scroll and the offset of -50 used
        // later is a real change.
        container->setContentSize(Size(400, 100));
        scroll = ScrollView::create(Size(100, 100), container);
        // The label depends on a font file, so a failed load stops here, before a null pointer is
        // added to the tree.
        ASSERT_TRUE(sprite && label && shape && clip && scroll);
        for (Node* n : {static_cast<Node*>(sprite), static_cast<Node*>(label), static_cast<Node*>(shape),
                        static_cast<Node*>(clip), static_cast<Node*>(scroll)})
            parent->addChild(n);
        scene()->addChild(parent);
    }
    void TearDown() override {
        // The base tears the scene down first; only then does the asset root, a setting of the
        // shared FileUtils, go back for later tests.
        EngineTest::TearDown();
        FileUtils::getInstance()->setAssetRoot(savedRoot_);
    }
    // Runs `change` and tells whether the generation moved on.
    bool moves(const std::function<void()>& change) {
        // Only a difference is tested, so a change may move the counter by more than one.
        const uint64_t before = Node::getDrawnStateGeneration();
        change();
        return Node::getDrawnStateGeneration() != before;
    }

    // Plain pointers without a retain: the nodes are held by the tree and, until a frame runs, by
    // the autorelease pool.
    Sprite* sprite = nullptr;
    Label* label = nullptr;
    DrawNode* shape = nullptr;
    ClippingNode* clip = nullptr;
    ScrollView* scroll = nullptr;
    Node* parent = nullptr;
    Node* container = nullptr;
    std::string savedRoot_;
};

TEST_F(DrawnStateTest, EveryDrawnChangeMovesTheGenerationOn) {
    const Vec2 corner[3] = {Vec2(0, 0), Vec2(10, 0), Vec2(0, 10)};
    // The entries run from top to bottom on the same nodes, so each value must differ from what
    // the entries before it left. The scene is replaced last because that takes the whole tree
    // out.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"position", [&] { sprite->setPosition(Vec2(3, 4)); }},
        {"anchor", [&] { sprite->setAnchorPoint(Vec2(0, 0)); }},
        {"content size", [&] { parent->setContentSize(Size(7, 7)); }},
        {"scale", [&] { sprite->setScale(2.f); }},
        {"scale y", [&] { sprite->setScaleY(3.f); }},
        {"rotation", [&] { sprite->setRotation(30.f); }},
        {"visibility", [&] { sprite->setVisible(false); }},
        {"opacity", [&] { parent->setOpacity(100); }},
        {"z order", [&] { sprite->setLocalZOrder(5); }},
        {"child added", [&] { parent->addChild(Node::create()); }},
        {"child removed", [&] { sprite->removeFromParent(); }},
        {"all children removed", [&] { clip->addChild(Node::create()), clip->removeAllChildren(); }},
        {"picture", [&] { sprite->setTexture(picture(4, 4)); }},
        {"tint", [&] { sprite->setColor(Color3B(10, 20, 30)); }},
        {"flip", [&] { sprite->setFlippedX(true); }},
        {"text", [&] { label->setString("Other"); }},
        {"text colour", [&] { label->setTextColor(Color4B(1, 2, 3, 255)); }},
        {"alignment", [&] { label->setAlignment(TextHAlignment::RIGHT); }},
        {"line width", [&] { label->setMaxLineWidth(30.f); }},
        {"polygon", [&] { shape->drawPolygon(corner, 3, Color4F(1, 0, 0, 1), 0.f, Color4F(0, 0, 0, 0)); }},
        {"stencil", [&] { clip->setStencil(DrawNode::create()); }},
        {"inverted clip", [&] { clip->setInverted(true); }},
        {"alpha threshold", [&] { clip->setAlphaThreshold(0.5f); }},
        {"scroll offset", [&] { scroll->setContentOffset(Vec2(-50, 0)); }},
        {"scene replaced", [&] { director()->replaceScene(Scene::create()); }},
    };
    // The sprite has left its parent by the time its picture, tint and flip change. It is still
    // valid because no frame has drained the pool, and the counter moves even for a node outside
    // the scene.
    for (const auto& c : changes) EXPECT_TRUE(moves(c.second)) << c.first;
    // Drawn outside the measured call, so that clear() has something to remove; clearing an empty
    // shape does not move the counter.
    shape->drawPolygon(corner, 3, Color4F(1, 0, 0, 1), 0.f, Color4F(0, 0, 0, 0));
    EXPECT_TRUE(moves([&] { shape->clear(); })) << "shape cleared";
}

TEST_F(DrawnStateTest, SettingWhatIsAlreadyThereDoesNotMoveIt) {
    // These three get values of their own first. The scale, rotation and visibility below are
    // compared with the defaults, and the text with the one given in SetUp.
    sprite->setPosition(Vec2(3, 4));
    sprite->setOpacity(100);
    sprite->setColor(Color3B(10, 20, 30));
    const std::vector<std::pair<std::string, std::function<void()>>> same = {
        {"position", [&] { sprite->setPosition(Vec2(3, 4)); }},
        {"scale", [&] { sprite->setScale(1.f); }},
        {"rotation", [&] { sprite->setRotation(0.f); }},
        {"visibility", [&] { sprite->setVisible(true); }},
        {"opacity", [&] { sprite->setOpacity(100); }},
        {"tint", [&] { sprite->setColor(Color3B(10, 20, 30)); }},
        {"picture", [&] { sprite->setTexture(sprite->getTexture()); }},
        {"text", [&] { label->setString("Story"); }},
        {"z order", [&] { sprite->setLocalZOrder(sprite->getLocalZOrder()); }},
        {"empty shape cleared", [&] { shape->clear(); }},
    };
    for (const auto& c : same) EXPECT_FALSE(moves(c.second)) << c.first;
}

TEST_F(DrawnStateTest, FramesAtRestLeaveItAndMovingOnesMoveItEveryFrame) {
    int ticks = 0;
    // A poll that changes nothing drawn, as the screens' repeating timers do.
    parent->schedule([&](float) { ++ticks, sprite->setVisible(true); }, "poll", 0.1f, Node::REPEAT_FOREVER,
                     0.f);
    // Lets the changes of the setup and the first frames pass before the resting value is read.
    frames(2);
    uint64_t g = Node::getDrawnStateGeneration();
    step(1.0);
    // About ten runs are due in a second. The loose bound only makes sure that the poll really ran
    // while the counter stood still.
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(Node::getDrawnStateGeneration(), g);

    sprite->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    // Ten frames lie well inside the half second move, so the sprite has a new position in each of
    // them.
    for (int i = 0; i < 10; ++i) {
        g = Node::getDrawnStateGeneration();
        frames(1);
        EXPECT_NE(Node::getDrawnStateGeneration(), g) << "frame " << i << " of the move";
    }
    // Longer than what is left of the move, so the action is over before the counter is read
    // again.
    step(1.0);
    g = Node::getDrawnStateGeneration();
    frames(3);
    EXPECT_EQ(Node::getDrawnStateGeneration(), g) << "after the move";

    // A fading replace changes the veil every frame until it is over.
    director()->replaceScene(Scene::create(), 0.5f);
    // The count stays just short of the end of the half second fade, so every frame still changes
    // the veil.
    for (int i = 0; i < 29; ++i) {
        g = Node::getDrawnStateGeneration();
        frames(1);
        EXPECT_NE(Node::getDrawnStateGeneration(), g) << "frame " << i << " of the fade";
    }
    // Runs past the end of the fade, after which the counter must rest again.
    step(0.5);
    g = Node::getDrawnStateGeneration();
    frames(3);
    EXPECT_EQ(Node::getDrawnStateGeneration(), g) << "after the fade";
}

TEST_F(DrawnStateTest, AMenuItemPressedShowsItsOtherPicture) {
    MenuItemImage* item = MenuItemImage::create("kiv/res/language/english/ui/menu.png",
                                                "kiv/res/language/english/ui/menu_click.png");
    ASSERT_TRUE(item);
    // Each call swaps the picture shown, so pressing and letting go both count as drawn changes.
    EXPECT_TRUE(moves([&] { item->selected(); }));
    EXPECT_TRUE(moves([&] { item->unselected(); }));
    // The cache is shared by the process, so the pictures loaded here are dropped instead of
    // staying for later tests.
    TextureCache::getInstance()->removeAllTextures();
}

}  // namespace
