// The host's frame driver over the off-screen renderer: frames stepped by a
// script are not drawn, and its screenshot shows the pixels a window would.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "RenderFixture.h"
#include "engine/Action.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "session/FrameDriver.h"
#include "support/TempDir.h"

using namespace engine;
using namespace rendertest;

namespace {

const std::string kFont = std::string(STORYHUB_SOURCE_DIR) + "/assets/fonts/Roboto-Light.ttf";

using FrameDriverTest = RenderFixture;

// A scene with something of everything moving: a sliding picture, a fading
// label, a scroll view scrolling its content.
void buildMovingScene(Scene* scene) {
    Sprite* back = solidSprite(100, 100, kBlue);
    back->setAnchorPoint(Vec2(0, 0));
    scene->addChild(back);
    Sprite* red = solidSprite(20, 20, kRed);
    red->setPosition(10, 50);
    red->runAction(MoveBy::create(2.f, Vec2(80, 0)));
    scene->addChild(red);
    Label* text = Label::createWithTTF("Frames", kFont, 14);
    text->setPosition(50, 80);
    text->runAction(RotateTo::create(1.5f, 40.f));
    scene->addChild(text);
    Node* content = Node::create();
    content->setContentSize(Size(200, 30));
    Sprite* green = solidSprite(30, 30, kGreen);
    green->setAnchorPoint(Vec2(0, 0));
    green->setPosition(40, 0);
    content->addChild(green);
    ScrollView* view = ScrollView::create(Size(60, 30), content);
    view->setPosition(20, 5);
    view->setContentOffsetInDuration(Vec2(-90, 0), 1.2f);
    scene->addChild(view);
}

TEST_F(FrameDriverTest, FramesNobodySeesAreNotDrawnAndTheScreenshotShowsTheSamePixels) {
    // Drawn every frame, as a window would: the last frame's pixels.
    buildMovingScene(scene());
    const unsigned long before = renderer().getFramesDrawn();
    for (int i = 0; i < 60; ++i) director()->step(1.0 / 60.0);
    EXPECT_EQ(renderer().getFramesDrawn(), before + 60);
    std::vector<uint8_t> everyFrame;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer().readPixels(everyFrame, w, h));

    // The same second stepped by the script driver: nothing drawn until the
    // screenshot, which shows exactly those pixels.
    director()->setRenderer(nullptr);
    Director::reset();
    GLView* view = GLView::create("render-test", Size(kFrameW, kFrameH));
    view->setDesignResolutionSize(kDesignW, kDesignH, ResolutionPolicy::EXACT_FIT);
    director()->setOpenGLView(view);
    director()->runWithScene(Scene::create());
    buildMovingScene(scene());
    desktop::FrameDriver driver(surface_.get(), renderer_.get());
    const unsigned long drawn = renderer().getFramesDrawn();
    driver.stepFrames(60);
    EXPECT_EQ(renderer().getFramesDrawn(), drawn);
    TempDir dir;
    std::string error;
    ASSERT_TRUE(driver.screenshot(dir.file("shot.png"), error)) << error;
    EXPECT_EQ(renderer().getFramesDrawn(), drawn + 1);
    std::ifstream in(dir.file("shot.png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D* shot = Texture2D::createWithData(bytes, "shot.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->getPixels() == everyFrame) << "the screenshot differs from the frame drawn every frame";
}

}  // namespace
