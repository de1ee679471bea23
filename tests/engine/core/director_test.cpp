// Director: frame order, stopping the animation, scene replacement with and
// without a fade, reset; the GL view's mapping; the application's launch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Drives the director through whole frames and checks what each one does and in which order, using
// lambdas and a recording renderer that append to one shared list. The director tests start from
// the fixture's view and running scene; frames() and step() move time on, and queued input or
// functions wait until then. Scene replacement is tried at once, from inside a timer and with a
// fade. The GL view tests need no director and check the mapping between pixels and design points,
// and the application tests record the launch callbacks of a small subclass.
class DirectorTest : public EngineTest {};

// Writes into a list it does not own, so the list must outlive it. Sharing that list with the
// other callbacks places the draw among them.
class RecordingRenderer : public Renderer {
public:
    explicit RecordingRenderer(std::vector<std::string>* log) : log_(log) {}
    void drawScene(Scene* scene, const GLView&) override {
        log_->push_back("draw");
        drawn = scene;
    }
    Scene* drawn = nullptr;

private:
    std::vector<std::string>* log_;
};

TEST_F(DirectorTest, AFrameRunsQueuedFunctionsInputTimersActionsDrawThenDrainsThePool) {
    std::vector<std::string> order;
    RecordingRenderer renderer(&order);
    director()->setRenderer(&renderer);
    Node* n = Node::create();
    scene()->addChild(n);
    // The four callbacks are set up as timer, action, input, queued, yet the frame runs them as
    // queued, input, timer, action. The order therefore comes from the frame and not from
    // registration.
    n->scheduleOnce([&](float) { order.push_back("timer"); }, "t", 0.f);
    n->runAction(CallFunc::create([&]() { order.push_back("action"); }));
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        order.push_back("input");
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    director()->getScheduler()->runOnMainThread([&]() { order.push_back("queued"); });
    // Only queues the touch; the listener hears of it when the next frame runs.
    director()->queueTouchBegan(Vec2(1, 1));
    Node::create();  // autoreleased: gone after the frame
    // Shows that the pool has something to drain, otherwise the zero after the frame would prove
    // nothing.
    EXPECT_GT(PoolManager::pendingCount(), 0u);
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "input", "timer", "action", "draw"}));
    EXPECT_EQ(renderer.drawn, scene());
    EXPECT_EQ(PoolManager::pendingCount(), 0u);
    // The renderer is a local of this test while the director lives on into the teardown, so the
    // pointer has to be taken back first.
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, WhileStoppedAFrameDoesNothingAtAll) {
    int runs = 0;
    Node* n = Node::create();
    scene()->addChild(n);
    n->schedule([&](float) { ++runs; }, "poll", 0.1f);
    step(0.1);
    EXPECT_EQ(runs, 1);
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimating());
    double t = director()->getTotalTime();
    bool queuedRan = false;
    director()->getScheduler()->runOnMainThread([&]() { queuedRan = true; });
    // Ten seconds would be about a hundred runs of the 0.1 second poll if stopped time counted.
    step(10.0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(director()->getTotalTime(), t);
    director()->startAnimation();
    // Only one more run follows, so the stopped seconds are not made up. The function queued
    // meanwhile was kept and runs now.
    step(0.1);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(queuedRan);
}

TEST_F(DirectorTest, AReplaceWithoutFadeIsImmediateAndEndsTheOldScene) {
    Scene* old = scene();
    // Keeps the old scene alive so that it can still be examined after the director lets go of it.
    old->retain();
    int oldRuns = 0;
    // An interval of 0 would fire in every frame, so no runs in three frames means the replacement
    // removed the timer.
    old->schedule([&](float) { ++oldRuns; }, "poll", 0.f, Node::REPEAT_FOREVER, 0.f);
    Scene* next = Scene::create();
    director()->replaceScene(next);
    EXPECT_EQ(scene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(old->isRunning());
    frames(3);
    EXPECT_EQ(oldRuns, 0);                    // cleaned up
    EXPECT_EQ(old->getReferenceCount(), 1u);  // only our own hold is left
    old->release();
}

TEST_F(DirectorTest, AReplaceFromInsideTheOldScenesTimerIsSafe) {
    Scene* next = Scene::create();
    // The timer fires some frames later, and each frame drains the pool. Without this reference
    // the new scene could be freed before the callback uses it.
    next->retain();
    int runs = 0;
    scene()->scheduleOnce(
        [&](float) {
            ++runs;
            director()->replaceScene(next);
            // The swap has happened by the time replaceScene returns, even though the old scene's
            // own callback is still on the stack.
            EXPECT_EQ(scene(), next);
        },
        "go", 0.1f);
    step(0.5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scene(), next);
    next->release();
}

TEST_F(DirectorTest, AFadingReplaceSwapsAtBlackHalfWay) {
    Scene* old = scene();
    Scene* next = Scene::create();
    // Half of the second darkens the old scene and half uncovers the new one. After 0.25 s the
    // veil is half way, 255 * 0.5 = 127.5, hence 128 with a tolerance of 2; at 0.5 s it is 255 and
    // the scenes swap.
    director()->replaceScene(next, 1.0f);
    EXPECT_TRUE(director()->isTransitioning());
    EXPECT_EQ(scene(), old);
    EXPECT_EQ(director()->getFadeOverlayOpacity(), 0);
    step(0.25);
    EXPECT_EQ(scene(), old);
    EXPECT_NEAR(director()->getFadeOverlayOpacity(), 128, 2);
    step(0.25);
    EXPECT_EQ(scene(), next);
    EXPECT_EQ(director()->getFadeOverlayOpacity(), 255);
    step(0.25);
    EXPECT_NEAR(director()->getFadeOverlayOpacity(), 128, 2);
    step(0.25);
    // The fade ends with the veil fully gone, and the new scene stays in place.
    EXPECT_FALSE(director()->isTransitioning());
    EXPECT_EQ(director()->getFadeOverlayOpacity(), 0);
    EXPECT_EQ(scene(), next);
}

TEST_F(DirectorTest, ResetDropsTimersActionsListenersAndQueuedInput) {
    int touches = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene());
    // No frame runs between this and the reset, so the touch is still waiting in the queue when
    // everything is dropped.
    director()->queueTouchBegan(Vec2(1, 1));
    // Stopped on purpose, so that the reset has to bring the animation back to running.
    director()->stopAnimation();
    Director::reset();
    EXPECT_EQ(scene(), nullptr);
    EXPECT_EQ(director()->getOpenGLView(), nullptr);
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    // The reset left no scene, so a new one is started before the frame that would deliver a
    // surviving touch.
    director()->runWithScene(Scene::create());
    frames(1);
    EXPECT_EQ(touches, 0);
}

TEST_F(DirectorTest, EndAsksTheHostToStop) {
    EXPECT_FALSE(director()->isEnded());
    director()->end();
    EXPECT_TRUE(director()->isEnded());
    // Ending the director reaches the view too, so a host that watches only the view also learns
    // of it.
    EXPECT_TRUE(director()->getOpenGLView()->isEnded());
}

TEST_F(DirectorTest, TheWindowSizeIsTheDesignSizeOnceSet) {
    // Drops the fixture's view, so the new one starts without a design size.
    Director::reset();
    GLView* view = GLView::create("w", Size(1080, 1920));
    director()->setOpenGLView(view);
    // Until a design size is set, the window size is the frame size in pixels.
    EXPECT_EQ(director()->getWinSize(), Size(1080, 1920));
    view->setDesignResolutionSize(750, 1334, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(director()->getWinSize(), Size(750, 1334));
    EXPECT_EQ(director()->getVisibleSize(), Size(750, 1334));
}

TEST(GLViewTest, ExactFitMapsWindowPixelsToDesignPointsFromTheBottomLeft) {
    RefPtr<GLView> view(GLView::create("w", Size(1080, 1920)));
    view->setDesignResolutionSize(750, 1334, ResolutionPolicy::EXACT_FIT);
    // The scale is window pixels per design point: 1080 / 750 = 1.44 across and 1920 / 1334, about
    // 1.439, upwards.
    EXPECT_FLOAT_EQ(view->getScaleX(), 1080.f / 750.f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1920.f / 1334.f);
    // Pixels count down from the top left, points up from the bottom left, so y is flipped. Pixel
    // (108, 192) is 108 / 1.44 = 75 across and 133.4 points below the top, which gives y = 1334 -
    // 133.4 = 1200.6.
    struct Case {
        Vec2 pixel, point;
    } cases[] = {{Vec2(0, 0), Vec2(0, 1334)},
                 {Vec2(1080, 1920), Vec2(750, 0)},
                 {Vec2(540, 960), Vec2(375, 667)},
                 {Vec2(108, 192), Vec2(75, 1334 - 133.4f)}};
    for (const Case& c : cases) {
        EXPECT_THAT(view->windowToDesign(c.pixel), Vec2Near(c.point, 1e-3f)) << c.pixel;
        EXPECT_THAT(view->designToWindow(c.point), Vec2Near(c.pixel, 1e-3f)) << c.point;
    }
    // x and y stretch independently.
    view->setFrameSize(Size(1500, 1334));
    // The scales are now 2 across and 1 upwards, so the top right pixel lands on the top right
    // design point.
    EXPECT_THAT(view->windowToDesign(Vec2(1500, 0)), Vec2Near(Vec2(750, 1334)));
}

TEST(GLViewTest, OtherPoliciesAndBadSizesAreReported) {
    RefPtr<GLView> view(GLView::create("w", Size(100, 200)));
    LogCapture log;
    // A policy other than EXACT_FIT is logged, but the size is still taken.
    view->setDesignResolutionSize(50, 100, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(log.countContaining("GLVIEW: "), 1u);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(50, 100));
    // A zero width is logged and refused, so the size from the call before stays.
    view->setDesignResolutionSize(0, 100, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(log.countContaining("GLVIEW: "), 2u);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(50, 100));
}

class RecordingApp : public Application {
public:
    // Stores the attributes through GLView's static setter; run() then hands them to the surface
    // callback.
    void initGLContextAttrs() override {
        calls.push_back("attrs");
        GLContextAttrs a;
        a.stencilBits = 8;
        a.depthBits = 16;
        GLView::setGLContextAttrs(a);
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        return launchOk;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
    // Set to false before run() to play a launch that fails.
    bool launchOk = true;
};

TEST(ApplicationTest, RunCallsTheLifecycleInOrder) {
    RecordingApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    int depth = 0;
    // The callback stands for the host creating its surface. It runs between the attributes and
    // the launch, and the depth of 16 it sees is the value set in initGLContextAttrs.
    EXPECT_EQ(app.run([&](const GLContextAttrs& a) {
        app.calls.push_back("surface");
        depth = a.depthBits;
        return true;
    }),
              0);
    EXPECT_EQ(depth, 16);
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(app.calls,
              (std::vector<std::string>{"attrs", "surface", "launch", "background", "foreground"}));
}

TEST(ApplicationTest, AFailedSurfaceOrLaunchGivesOneAndALine) {
    LogCapture log;
    {
        // Each app has its own scope, so the first is gone before the second is built.
        RecordingApp app;
        EXPECT_EQ(app.run([](const GLContextAttrs&) { return false; }), 1);
        // A refused surface ends the run before applicationDidFinishLaunching is called.
        EXPECT_EQ(app.calls, std::vector<std::string>{"attrs"});
    }
    {
        RecordingApp app;
        app.launchOk = false;
        EXPECT_EQ(app.run([](const GLContextAttrs&) { return true; }), 1);
    }
    EXPECT_EQ(log.countContaining("APP: "), 2u);
    // An app is the instance only while it exists; its destruction clears the pointer.
    EXPECT_EQ(Application::getInstance(), nullptr);
}

}  // namespace
