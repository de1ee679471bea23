// The built-in demo that hub shows while the app is not linked in.
#include <gtest/gtest.h>

#include "DemoApplication.h"
#include "FrameDriver.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Takes the demo application from launch to the back key on an offscreen surface. The launch
// callback builds the surface from the attributes the app asks for, then the renderer; the frame
// driver steps both, and the test reads the log, draw figures and a screenshot.
TEST(Demo, LaunchesDrawsEveryKindOfNodeAndEndsOnBack) {
    Director::reset();
    Director* d = Director::getInstance();
    d->setOpenGLView(GLView::create("demo", Size(375, 667)));
    std::unique_ptr<Surface> surface;
    GLRenderer* renderer = nullptr;
    desktop::DemoApplication app;
    LogCapture log;
    ASSERT_EQ(app.run([&](const GLContextAttrs& attrs) {
        surface = createOffscreenSurface(375, 667, attrs);
        if (!surface) return false;
        renderer = new GLRenderer();
        d->setRenderer(renderer);
        return true;
    }),
              0);
    // The director reports design units, here twice the 375x667 view each way.
    EXPECT_EQ(d->getWinSize(), Size(750, 1334));
    desktop::FrameDriver driver(surface.get(), renderer);
    driver.stepFrames(30);
    EXPECT_EQ(log.countContaining("GL: "), 0u);
    EXPECT_GE(renderer->getLastFrameStats().drawCalls, 5u);
    EXPECT_GT(renderer->getLastFrameStats().triangles, 20u);
    TempDir dir;
    std::string error;
    EXPECT_TRUE(driver.screenshot(dir.file("demo.png"), error)) << error;

    d->queueKeyReleased(KeyCode::BACK);
    driver.step();
    EXPECT_TRUE(d->isEnded());

    // The test owns the renderer through a raw pointer, so the director lets go of it first and
    // the delete comes after the pool is drained.
    d->setRenderer(nullptr);
    Director::reset();
    HttpClient::destroyInstance();
    PoolManager::drain();
    delete renderer;
}

}  // namespace
