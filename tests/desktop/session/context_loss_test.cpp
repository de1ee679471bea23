// The GL context lost in the background and made again in the foreground, as
// a phone does: every picture, label and program comes back from what the
// engine keeps, and the frame after the trip is the frame before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/support/ScreenFixture.h"
#include "engine/Director.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "script/ScriptRunner.h"
#include "session/HostSession.h"

namespace {

using desktop::HostSession;
using desktop::ScriptRunner;

class ContextLossTest : public screentest::ScreenFixture {
protected:
    void launchDrawn() {
        HostSession::Launch how;
        how.surface = HostSession::SurfaceKind::OFFSCREEN;
        // The phone's shape, small so that the software rasteriser is quick.
        how.window = engine::Size(270, 480);
        std::string error;
        ASSERT_TRUE(session_.launch(how, error)) << error;
        ASSERT_TRUE(session_.driver().canRender());
    }

    void play(const std::string& script) {
        ScriptRunner runner(session_.driver());
        ASSERT_TRUE(runner.loadText(script, "context.txt")) << runner.error();
        ASSERT_EQ(runner.run(), ScriptRunner::kOk) << runner.error();
    }

    // The scene drawn whole, as a screenshot draws it.
    std::vector<uint8_t> frame() {
        engine::Director* d = engine::Director::getInstance();
        EXPECT_TRUE(session_.surface()->makeCurrent());
        session_.renderer()->drawScene(d->getRunningScene(), *d->getOpenGLView());
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(session_.renderer()->readPixels(rgba, w, h));
        EXPECT_EQ(w, 270);
        EXPECT_EQ(h, 480);
        return rgba;
    }

    unsigned uploads() const { return session_.renderer()->getLastFrameStats().uploads; }

    HostSession session_;
};

TEST_F(ContextLossTest, TheFrameAfterTheTripIsTheFrameBeforeOnEachScreen) {
    struct Screen {
        const char* name;
        const char* script;
    };
    const Screen screens[] = {
        {"home", "wait 1.5\n"},
        {"story page", "wait 1.5\ntap @crimoath_cover.png\nwait 0.5\n"},
        {"exit prompt", "wait 1.5\nkey back\nwait 0.5\n"},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        launchDrawn();
        play(s.script);
        const std::vector<uint8_t> before = frame();
        ASSERT_GT(uploads(), 0u);
        // Drawn again in the same context, nothing is uploaded again.
        EXPECT_EQ(frame(), before);
        EXPECT_EQ(uploads(), 0u);

        play("background\n");
        EXPECT_FALSE(session_.surface()->hasContext());
        EXPECT_FALSE(session_.surface()->makeCurrent());
        play("foreground\n");
        EXPECT_TRUE(session_.surface()->hasContext());
        const std::vector<uint8_t> after = frame();
        EXPECT_GT(uploads(), 0u) << "the pictures were not made again";
        EXPECT_TRUE(after == before) << "the frame changed across the lost context";
        session_.end();
        forgetProcessState();
    }
}

TEST_F(ContextLossTest, AScreenshotInTheBackgroundFailsWithALine) {
    launchDrawn();
    ScriptRunner runner(session_.driver());
    ASSERT_TRUE(runner.loadText("wait 0.5\nbackground\nscreenshot " + writableDir() + "x.png\n", "bg.txt"));
    EXPECT_EQ(runner.run(), ScriptRunner::kFailed);
    EXPECT_EQ(runner.error(), "bg.txt:3: screenshot: the app is in the background (its GL context is gone)");
}

}  // namespace
