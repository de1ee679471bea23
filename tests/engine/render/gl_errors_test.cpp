// GL errors: the renderer's frame check in every build and, with assertions
// on, the driver's report of the very call that failed.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/DrawNode.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

size_t glLines(const LogCapture& log, const std::string& part = "") {
    size_t n = 0;
    for (const std::string& l : log.lines())
        n += l.rfind("GL: ", 0) == 0 && l.find(part) != std::string::npos;
    return n;
}

class GLErrors : public EngineTest {
protected:
    void SetUp() override {
        design_ = Size(64, 64);
        EngineTest::SetUp();
        surface_ = createOffscreenSurface(64, 64, GLContextAttrs());
        if (!surface_) GTEST_SKIP() << "no off-screen GL here";
        renderer_ = std::make_unique<GLRenderer>();
        renderer_->setViewportSize(64, 64);
        DrawNode* shape = DrawNode::create();
        shape->drawSolidRect(Vec2(8, 8), Vec2(40, 40), Color4F(1, 0, 0, 1));
        scene()->addChild(shape);
    }
    void TearDown() override {
        renderer_.reset();
        surface_.reset();
        EngineTest::TearDown();
    }
    void draw() { renderer_->drawScene(scene(), *director()->getOpenGLView()); }

    std::unique_ptr<Surface> surface_;
    std::unique_ptr<GLRenderer> renderer_;
};

}  // namespace

TEST_F(GLErrors, AFrameOfCleanCallsReportsNothing) {
    LogCapture log;
    draw();
    draw();
    EXPECT_EQ(glLines(log), 0u) << (log.lines().empty() ? "" : log.lines().front());
}

TEST_F(GLErrors, AFailingCallIsReported) {
    draw();
    LogCapture log;
    glEnable(GLenum(0x1234));  // not a capability: GL_INVALID_ENUM
#ifndef NDEBUG
    // As it happens, naming the call.
    EXPECT_EQ(glLines(log, "GL_INVALID_ENUM in glEnable"), 1u)
        << (log.lines().empty() ? "no line" : log.lines().front());
#endif
    // The frame's own checks, in every build.
    draw();
    EXPECT_EQ(glLines(log, "error 0x0500 after "), 1u);
    log.clear();
    draw();
    EXPECT_EQ(glLines(log), 0u) << "an error is reported once";
}
