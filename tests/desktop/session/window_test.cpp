// The window surface under Xvfb: start, draw frames, input, quit.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/XvfbServer.h"
#include "engine/Action.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "session/FrameDriver.h"
#include "session/WindowLoop.h"
#include "support/ColourPictures.h"
#include "support/TempDir.h"

using namespace engine;
using namespace rendertest;

namespace {

// Counts the background and foreground callbacks that the window loop makes while it handles focus
// events. Nothing is set up in applicationDidFinishLaunching: each test builds its scene itself
// with buildScene.
class CountingApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    int backgrounds = 0, foregrounds = 0;
};

// Queues one event for the next runOnce. SDL_PushEvent returns 1 only when the event was queued (0
// means filtered out, negative an error). It takes a non-const pointer but copies the event, so a
// temporary can be passed. A failed ASSERT here leaves only push, not the test that called it.
void push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1) << SDL_GetError(); }

// SDL_Event is a union, so only the member that belongs to `type` is filled. Every motion built
// here reports the left button as held, even one sent after the button went up.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// All tests share one virtual X server, started once for the suite, while the Director is reset
// before and after each test so that no scene, view or clock carries over.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new Xvfb();
        // A failed start is no test failure: the null server_ is the sign by which SetUp skips
        // each test, with the reason kept in why_.
        if (!server_->start(why_)) {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "no X server for the window test: " << why_;
        Director::reset();
    }
    void TearDown() override {
        // Runs after the test's locals are gone, also when an ASSERT left the body early or SetUp
        // skipped it. The renderer was such a local, so the Director has to let go of the pointer
        // before it is reset.
        director()->setRenderer(nullptr);
        Director::reset();
        PoolManager::drain();
    }
    Director* director() { return Director::getInstance(); }

    // A view of `frame` pixels over a 100 x 100 design, a red picture over
    // all of it, and every touch and key written down.
    void buildScene(Size frame) {
        GLView* view = GLView::create("window-test", frame);
        // EXACT_FIT scales each axis by itself: with a frame of 200 x 100, one design unit is 2
        // pixels wide and 1 pixel high. The tests' expected touch positions rest on this.
        view->setDesignResolutionSize(100, 100, ResolutionPolicy::EXACT_FIT);
        director()->setOpenGLView(view);
        // With the virtual clock, time advances by frames and not by the wall clock, so an action
        // of 5 / 60 s changes the picture in five frames however slow the machine is.
        director()->setClock(std::make_unique<VirtualClock>());
        Scene* scene = Scene::create();
        Sprite* red = solidSprite(100, 100, kRed);
        red->setAnchorPoint(Vec2(0, 0));
        scene->addChild(red);
        auto* touch = EventListenerTouchOneByOne::create();
        auto note = [this](const char* what, Touch* t) {
            std::ostringstream s;
            // Positions are rounded to whole design units, so that float error from the scaling
            // cannot break the exact string comparisons.
            s << what << " " << std::lround(t->getLocation().x) << " " << std::lround(t->getLocation().y);
            events.push_back(s.str());
        };
        touch->onTouchBegan = [note](Touch* t, Event*) {
            note("began", t);
            return true;
        };
        touch->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
        touch->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, red);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) {
            events.push_back("down " + std::to_string(int(k)));
        };
        keys->onKeyReleased = [this](KeyCode k, Event*) { events.push_back("up " + std::to_string(int(k))); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, red);
        director()->runWithScene(scene);
    }

    std::vector<std::string> events;
    static Xvfb* server_;
    static std::string why_;
};

Xvfb* WindowTest::server_ = nullptr;
std::string WindowTest::why_;

TEST_F(WindowTest, StartsDrawsFramesTakesInputAndQuits) {
    buildScene(Size(200, 100));
    std::unique_ptr<Surface> surface =
        createWindowSurface("window test", 200, 100, GLView::getGLContextAttrs());
    ASSERT_TRUE(surface);
    EXPECT_STREQ(surface->kind(), "window");
    EXPECT_EQ(surface->getWidth(), 200);
    EXPECT_EQ(surface->getHeight(), 100);
    // Declared after the surface, so it is destroyed first, while the surface and its GL context
    // still exist. The loop holds references to both and goes before either.
    GLRenderer renderer;
    director()->setRenderer(&renderer);
    CountingApp app;
    desktop::WindowLoop loop(*surface, renderer, app);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(director()->getTotalFrames(), 5u);
    EXPECT_GT(renderer.getFramesDrawn(), 0u);  // the red picture over everything is the clear

    TempDir dir;
    desktop::FrameDriver driver(surface.get(), &renderer);
    std::string error;
    ASSERT_TRUE(driver.screenshot(dir.file("window.png"), error)) << error;
    std::ifstream in(dir.file("window.png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The screenshot is decoded again from its PNG bytes, so the check covers the written file and
    // not just the pixels in memory.
    Texture2D* shot = Texture2D::createWithData(bytes, "window.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPixelsWide(), 200);
    // Four bytes a pixel, row after row: row 50, column 100 is pixel 50 * 200 + 100 = 10100, so
    // its red is byte 40400 and its green the one after.
    EXPECT_EQ(shot->getPixels()[size_t{50 * 200 + 100} * 4], 255);  // red in the middle
    EXPECT_EQ(shot->getPixels()[size_t{50 * 200 + 100} * 4 + 1], 0);

    // The mouse is the finger (window pixels, origin top left), Escape and
    // Backspace are the back key, focus is background and foreground.
    push(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    push(mouse(SDL_MOUSEMOTION, 150, 25));
    push(mouse(SDL_MOUSEBUTTONUP, 150, 25));
    // mouse() sets the left button in this motion's state too, so what makes it no touch is the
    // button up before it. If it got through, a second "moved" would stand in the list below.
    push(mouse(SDL_MOUSEMOTION, 10, 10));  // no button held: not a touch
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_BACKSPACE));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // One call takes all eight queued events, in the order they were pushed.
    EXPECT_TRUE(loop.runOnce());
    // Window y runs down and design y runs up. The press at (100, 50) gives x 100 / 2 = 50 and y
    // 100 - 50 = 50; the move to (150, 25) gives x 75 and y 100 - 25 = 75. Backspace was only
    // released, hence one "down" and two "up".
    EXPECT_EQ(events, (std::vector<std::string>{"began 50 50", "moved 75 75", "ended 75 75", "down 6", "up 6",
                                                "up 6"}));
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_TRUE(loop.isInBackground());
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(app.foregrounds, 1);

    // Brace initialisation sets the union's first member, which is the event type.
    push(SDL_Event{SDL_QUIT});
    EXPECT_FALSE(loop.runOnce());
    // The Director must not keep a pointer to the renderer, which is destroyed when this body
    // returns.
    director()->setRenderer(nullptr);
}

TEST_F(WindowTest, ABigFrameGetsASmallerWindowWithTouchesMappedBack) {
    buildScene(Size(1080, 1920));
    std::unique_ptr<Surface> surface =
        createWindowSurface("big window", 1080, 1920, GLView::getGLContextAttrs());
    ASSERT_TRUE(surface);
    const int w = surface->getWidth(), h = surface->getHeight();
    EXPECT_LT(h, 1024);  // the virtual display is 1280 x 1024
    // The window's sides are whole pixels, so the ratio 0.5625 can only be met approximately.
    EXPECT_NEAR(double(w) / h, 1080.0 / 1920.0, 0.01);
    GLRenderer renderer;
    director()->setRenderer(&renderer);
    CountingApp app;
    desktop::WindowLoop loop(*surface, renderer, app);
    // The point is given as fractions of the real window, whatever size it got: half way across is
    // design x 50, and a quarter down from the top is 100 - 25 = 75 from the bottom.
    push(mouse(SDL_MOUSEBUTTONDOWN, w / 2, h / 4));
    EXPECT_TRUE(loop.runOnce());
    ASSERT_EQ(events.size(), 1u) << events.back();
    EXPECT_EQ(events[0], "began 50 75");

    // The app ending itself ends the loop too.
    director()->end();
    EXPECT_FALSE(loop.runOnce());
    director()->setRenderer(nullptr);
}

// Stops the frames in the background, as the app does.
class StoppingApp : public CountingApp {
public:
    void applicationDidEnterBackground() override {
        CountingApp::applicationDidEnterBackground();
        // With the animation stopped, the Director's frame count stands still in the background,
        // which the redraw test checks; CountingApp alone leaves it running.
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        CountingApp::applicationWillEnterForeground();
        Director::getInstance()->startAnimation();
    }
};

// Tells apart two counts: getTotalFrames grows with each step of the Director, framesDrawn only
// when the loop really paints. The drawn count is carried through the whole test, so each step's
// expected number builds on the one before.
TEST_F(WindowTest, AFrameIsDrawnOnlyWhenSomethingOnItChangedAndNeverInTheBackground) {
    buildScene(Size(200, 100));
    std::unique_ptr<Surface> surface =
        createWindowSurface("redraw test", 200, 100, GLView::getGLContextAttrs());
    ASSERT_TRUE(surface);
    GLRenderer renderer;
    StoppingApp app;
    desktop::WindowLoop loop(*surface, renderer, app);
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 1u);  // the first frame is always shown
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 1u) << "frames at rest are drawn";
    EXPECT_EQ(director()->getTotalFrames(), 11u) << "time still runs at rest";

    Node* red = director()->getRunningScene()->getChildren().front();
    // Under the red picture nobody sees a thing move.
    Sprite* under = solidSprite(20, 20, kGreen);
    // A z order of -1 puts the green picture behind the opaque red one. The action runs, but no
    // visible pixel changes.
    director()->getRunningScene()->addChild(under, -1);
    under->runAction(MoveBy::create(5 / 60.f, Vec2(30, 20)));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 1u) << "frames drawn for a move under an opaque picture";

    red->setPosition(Vec2(10, 0));
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 2u);
    red->runAction(MoveBy::create(5 / 60.f, Vec2(-10, 0)));
    // Eight frames for a move of five: the five that shift the picture are drawn, 2 + 5 = 7, and
    // the three at rest are not.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 7u) << "each frame of a move is drawn, and only those";

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(loop.runOnce());
    // Read after the call that handled the focus loss, so a frame counted in that call cannot
    // upset the comparison below.
    const unsigned long frames = director()->getTotalFrames();
    red->setPosition(Vec2(30, 0));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(loop.framesDrawn(), 7u) << "frames drawn in the background";
    EXPECT_EQ(director()->getTotalFrames(), frames);
    // A window that lost its picture gets it back, background or not.
    push(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 8u);
    // The exposure asks for one picture only. It already showed the red picture at x 30, so
    // neither this call nor the return to the foreground has anything left to draw.
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 8u);

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_GT(director()->getTotalFrames(), frames);
    EXPECT_EQ(loop.framesDrawn(), 8u) << "the change was shown on the exposure";
}

// A window whose back buffer keeps its pixels (or tells their age) is drawn
// only where the frame changed: what it shows is what a whole frame shows.
TEST_F(WindowTest, APartialFrameShowsWhatAWholeFrameShows) {
    buildScene(Size(200, 100));
    Scene* scene = director()->getRunningScene();
    Sprite* half = Sprite::createWithTexture(solidTexture(50, 50, kBlue, kGreen, true));
    half->setAnchorPoint(Vec2(0, 0));
    half->setPosition(40, 40);
    scene->addChild(half);
    Sprite* mover = solidSprite(10, 10, kGreen);
    mover->setPosition(10, 10);
    scene->addChild(mover);
    std::unique_ptr<Surface> surface =
        createWindowSurface("partial test", 200, 100, GLView::getGLContextAttrs());
    ASSERT_TRUE(surface);
    GLRenderer renderer;
    StoppingApp app;
    desktop::WindowLoop loop(*surface, renderer, app);
    EXPECT_TRUE(loop.runOnce());
    EXPECT_TRUE(loop.runOnce());
    // A step of 1 / 60 s moves the picture by 2 x 0.5 design units, which is 4 pixels across and
    // half a pixel up. The redrawn area therefore has to be right for edges that fall between
    // pixel rows as well.
    mover->runAction(MoveBy::create(6 / 60.f, Vec2(12, 3)));
    std::vector<uint8_t> shown, whole;
    int w = 0, h = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(loop.runOnce());
        // An age of 1 means that the back buffer holds the frame swapped last. With any other age
        // its pixels are not the shown frame and cannot be compared.
        if (surface->bufferAge() == 1) {
            // The swap kept the frame in the back buffer: read it there. The
            // first frame after the pictures' uploads is drawn whole.
            if (i > 0) {
                EXPECT_LT(renderer.getLastFrameStats().area.area(), 200L * 100L) << "frame " << i;
            }
            // The shown pixels must be read first, because drawScene paints over the same back
            // buffer. That whole frame is not swapped, so it only serves as the reference.
            ASSERT_TRUE(renderer.readPixels(shown, w, h));
            renderer.drawScene(scene, *director()->getOpenGLView());
            ASSERT_TRUE(renderer.readPixels(whole, w, h));
            EXPECT_TRUE(shown == whole) << "frame " << i << ": the partial frame differs from a whole one";
        }
    }
    // Without an age of 1 the comparison did not take place, so the test reports a skip instead of
    // a pass.
    if (surface->bufferAge() != 1) GTEST_SKIP() << "this display neither keeps nor ages its back buffer";
}

}  // namespace

namespace {

TEST_F(WindowTest, LosingFocusDestroysTheContextAndRegainingItPaintsTheFrameAgain) {
    buildScene(Size(200, 100));
    // A picture that has to be uploaded (the full-screen red one becomes the clear).
    director()->getRunningScene()->addChild(solidSprite(20, 20, kGreen));
    std::unique_ptr<Surface> surface =
        createWindowSurface("context test", 200, 100, GLView::getGLContextAttrs());
    ASSERT_TRUE(surface);
    GLRenderer renderer;
    StoppingApp app;
    desktop::WindowLoop loop(*surface, renderer, app);
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 1u);
    // The statistics are those of the last drawn frame and not a running total, so one upload is
    // expected here and again after the context is made anew.
    EXPECT_EQ(renderer.getLastFrameStats().uploads, 1u);

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(app.backgrounds, 1);
    // Textures die with their context, which is why the green picture has to be uploaded a second
    // time below.
    EXPECT_FALSE(surface->hasContext());

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_TRUE(surface->hasContext());
    // Nothing on the scene changed, but the new context had nothing on it.
    EXPECT_EQ(loop.framesDrawn(), 2u);
    EXPECT_EQ(renderer.getLastFrameStats().uploads, 1u) << "the picture was not uploaded again";
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(loop.framesDrawn(), 2u);
}

}  // namespace
