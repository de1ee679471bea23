// The native half of the activity in this process: the launch at the first
// size, the context made again after a pause, one finger followed among
// several, a cancelled touch that fires nothing, and Android's key codes.
#include <gtest/gtest.h>

#include <vector>

#include "ActivityHost.h"
#include "app/support/ScreenFixture.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "scene/SceneQuery.h"
#include "support/ReadFile.h"

namespace {

using phone::ActivityHost;

class ActivityHostTest : public screentest::ScreenFixture {
protected:
    // The desktop's order: no context on this thread, so the host makes its own.
    void launch() {
        host_.useVirtualTime();
        host_.surfaceCreated();
        host_.surfaceChanged(270, 480);
        ASSERT_TRUE(host_.launched());
        ASSERT_NE(host_.ownSurface(), nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(host_.drawFrame());
    }
    engine::Vec2 pixel(engine::Vec2 design) {
        engine::Vec2 p;
        EXPECT_TRUE(host_.pixelFor(design, p));
        return p;
    }
    engine::Vec2 centreOf(const std::string& picture) {
        engine::Node* node = desktop::findShownNode({false, picture});
        EXPECT_NE(node, nullptr) << picture;
        return node ? desktop::nodeCentre(node) : engine::Vec2();
    }
    int storyPages() {
        int open = 0;
        for (engine::Node* n : screentest::allNodes(engine::Director::getInstance()->getRunningScene()))
            if (n->getClassName() == "IntroduceLayer" && n->getChildrenCount() > 0) ++open;
        return open;
    }
    void TearDown() override {
        host_.destroy();
        ScreenFixture::TearDown();
    }
    ActivityHost host_;
};

TEST_F(ActivityHostTest, APauseLosesTheContextAndTheNewOneShowsTheSamePixels) {
    launch();
    frames(90);
    const std::string before = writableDir() + "before.png", after = writableDir() + "after.png";
    ASSERT_EQ(host_.screenshot(before), "");
    host_.pause();
    EXPECT_FALSE(host_.ownSurface()->hasContext());
    EXPECT_EQ(host_.screenshot(after), "screenshot: the app is in the background (its GL context is gone)");
    // While paused a frame changes nothing and draws nothing.
    const double time = engine::Director::getInstance()->getTotalTime();
    frames(5);
    EXPECT_EQ(engine::Director::getInstance()->getTotalTime(), time);
    host_.resume();
    host_.surfaceCreated();
    host_.surfaceChanged(270, 480);
    EXPECT_TRUE(host_.ownSurface()->hasContext());
    EXPECT_TRUE(logs().contains("ACTIVITY: a new GL context; pictures, labels and programs are made again"));
    ASSERT_EQ(host_.screenshot(after), "");
    EXPECT_GT(host_.renderer()->getLastFrameStats().uploads, 0u);
    EXPECT_TRUE(readFile(before) == readFile(after)) << "the frame changed across the new context";

    // Without a screenshot, the first frame on a new surface is drawn whole,
    // changed or not; the next, unchanged, is not drawn.
    host_.pause();
    host_.resume();
    host_.surfaceCreated();
    host_.surfaceChanged(270, 480);
    const unsigned long drawn = host_.renderer()->getFramesDrawn();
    frames(1);
    EXPECT_EQ(host_.renderer()->getFramesDrawn(), drawn + 1);
}

TEST_F(ActivityHostTest, PixelsStandForTheirDesignPoints) {
    launch();
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Origin at the top left in pixels, at the bottom left in points (to a
    // rounding: some targets fuse the multiply and the subtraction).
    for (const auto& corner : {std::make_pair(engine::Vec2(0, 0), engine::Vec2(0, 480)),
                               std::make_pair(engine::Vec2(750, 1334), engine::Vec2(270, 0))}) {
        const engine::Vec2 p = pixel(corner.first);
        EXPECT_NEAR(p.x, corner.second.x, 1e-3);
        EXPECT_NEAR(p.y, corner.second.y, 1e-3);
    }
    for (float x : {1.f, 123.456f, 375.f, 749.9f})
        for (float y : {2.5f, 600.125f, 1333.f}) {
            const engine::Vec2 back = view->windowToDesign(pixel(engine::Vec2(x, y)));
            EXPECT_NEAR(back.x, x, 1e-4);
            EXPECT_NEAR(back.y, y, 1e-4);
        }
    // Where the pixels are fine enough, exactly.
    EXPECT_EQ(view->windowToDesign(pixel(engine::Vec2(375, 600.125f))), engine::Vec2(375, 600.125f));
}

TEST_F(ActivityHostTest, TheAppFollowsTheFirstFingerAndACancelledTouchFiresNothing) {
    launch();
    frames(90);
    const engine::Vec2 cover = pixel(centreOf("crimoath_cover.png"));
    const engine::Vec2 other = pixel(centreOf("jadepala_cover.png"));

    // A cancelled touch on a cover opens nothing.
    host_.touchesBegin(3, cover.x, cover.y);
    frames(1);
    host_.touchesCancel({{3, cover.x, cover.y}});
    frames(30);
    EXPECT_EQ(storyPages(), 0);

    // A second finger comes down, moves and lifts elsewhere: only the first
    // one's tap counts, and it opens its own story.
    host_.touchesBegin(1, cover.x, cover.y);
    frames(1);
    host_.touchesBegin(2, other.x, other.y);
    host_.touchesMove({{2, other.x + 300, other.y}, {1, cover.x, cover.y}});
    frames(1);
    host_.touchesEnd(2, other.x + 300, other.y);
    frames(1);
    EXPECT_EQ(storyPages(), 0);
    host_.touchesEnd(1, cover.x, cover.y);
    frames(30);
    EXPECT_EQ(storyPages(), 1);
}

TEST_F(ActivityHostTest, AndroidKeyCodesReachTheAppAndOnlyItsOwnAreKeptFromTheSystem) {
    launch();
    frames(90);
    EXPECT_FALSE(host_.keyEvent(phone::KEYCODE_VOLUME_UP, true));
    EXPECT_FALSE(host_.keyEvent(phone::KEYCODE_VOLUME_UP, false));
    EXPECT_FALSE(host_.keyEvent(999, true));
    EXPECT_TRUE(host_.keyEvent(phone::KEYCODE_BACK, true));
    EXPECT_TRUE(host_.keyEvent(phone::KEYCODE_BACK, false));
    frames(30);
    // The back key on the home raises the exit prompt.
    EXPECT_NE(desktop::findShownNode({false, "yes_btn.png"}), nullptr);
}

}  // namespace
