// bench_frames: the CPU and wall time of one of hub's frames (update, draw,
// finish) on a chosen screen, to set beside bench_floor's one-quad frame.
//
// The whole app runs in this process as hub runs it off-screen (JVM, EGL
// surfaceless, the virtual clock, a fresh writable folder), is driven to the
// screen, and then N frames are timed, each stepped, drawn and finished.
//
//   bench_frames [--size WxH] [--screen home|slide|story|story-slide|menu]
//                [--frames N] [--if-changed]
//
// home: the home at rest; slide: the carousel paging by itself; story: a story
// page open; story-slide: a story page open while the carousel pages by
// itself under it; menu: the side menu open. --if-changed draws as the window
// does, only the frames whose pixels change (the count is printed).
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppFactory.h"
#include "FrameDriver.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"

#include "JvmHost.h"

namespace {

double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The last shown sprite in draw order with that picture (the one on top).
engine::Node* findPicture(engine::Node* node, const std::string& picture, engine::Node* found = nullptr) {
    if (!node->isVisible()) return found;
    if (auto* s = dynamic_cast<engine::Sprite*>(node))
        if (s->getTexture() && endsWith(s->getTexture()->getPath(), "/" + picture)) found = s;
    for (engine::Node* c : node->getChildren()) found = findPicture(c, picture, found);
    return found;
}

bool tapPicture(desktop::FrameDriver& driver, const std::string& picture) {
    engine::Director* d = engine::Director::getInstance();
    engine::Node* n = findPicture(d->getRunningScene(), picture);
    if (!n) {
        std::fprintf(stderr, "bench_frames: no %s on the screen\n", picture.c_str());
        return false;
    }
    const engine::Rect box = n->getWorldBoundingBox();
    const engine::Vec2 at(box.getMidX(), box.getMidY());
    d->queueTouchBegan(at);
    driver.step();
    d->queueTouchEnded(at);
    driver.step();
    return true;
}

long framesOf(double s) { return std::lround(s * 60.0); }

int usage() {
    std::fprintf(stderr,
                 "usage: bench_frames [--size WxH] [--screen home|slide|story|story-slide|menu] [--frames N] "
                 "[--if-changed]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1080, height = 1920;
    long frames = 30;
    std::string screen = "home";
    bool ifChanged = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
                return usage();
        } else if (a == "--screen" && hasValue) {
            screen = argv[++i];
        } else if (a == "--if-changed") {
            ifChanged = true;
        } else if (a == "--frames" && hasValue) {
            frames = std::atol(argv[++i]);
            if (frames <= 0) return usage();
        } else {
            return usage();
        }
    }
    if (screen != "home" && screen != "slide" && screen != "story" && screen != "story-slide" &&
        screen != "menu")
        return usage();

    char folder[] = "/tmp/bench_frames.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    engine::FileUtils::getInstance()->setAssetRoot(STORYHUB_ASSETS_DIR);
    engine::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
    if (!desktop::JvmHost::start()) return 1;
    engine::Director* d = engine::Director::getInstance();
    d->setOpenGLView(engine::GLView::create("hub", engine::Size(float(width), float(height))));
    d->setClock(std::make_unique<engine::VirtualClock>(desktop::FrameDriver::kFrameSeconds));
    std::unique_ptr<engine::Surface> surface;
    std::unique_ptr<engine::GLRenderer> renderer;
    std::unique_ptr<engine::Application> app = desktop::createApplication();
    const int launched = app->run([&](const engine::GLContextAttrs& attrs) {
        surface = engine::createOffscreenSurface(width, height, attrs);
        if (!surface) return false;
        renderer = std::make_unique<engine::GLRenderer>();
        renderer->setViewportSize(width, height);
        return true;
    });
    if (launched != 0) return 1;
    // Frames are stepped without drawing until the screen is reached; the
    // timed frames draw explicitly, whatever the Director does on its own.
    desktop::FrameDriver driver(surface.get(), nullptr);
    driver.stepFrames(framesOf(1.5));
    const bool story = screen == "story" || screen == "story-slide";
    if (story && !tapPicture(driver, "moonvows_cover.png")) return 1;
    if (screen == "menu" && !tapPicture(driver, "menu.png")) return 1;
    // The carousel pages by itself at 3 s, for 0.8 s.
    driver.stepFrames(screen == "slide" || screen == "story-slide" ? framesOf(1.5) : framesOf(0.5));

    long drawn = 0;
    auto frame = [&] {
        d->update(desktop::FrameDriver::kFrameSeconds);
        if (!ifChanged) {
            renderer->drawScene(d->getRunningScene(), *d->getOpenGLView());
        } else if (!renderer->drawSceneIfChanged(d->getRunningScene(), *d->getOpenGLView())) {
            return;
        }
        surface->present();
        ++drawn;
    };
    frame();  // uploads of whatever just came on the screen
    frame();
    drawn = 0;
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = seconds(CLOCK_MONOTONIC);
    for (long i = 0; i < frames; ++i) frame();
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wall = seconds(CLOCK_MONOTONIC) - wall0;
    const engine::GLRenderer::FrameStats& st = renderer->getLastFrameStats();
    std::printf(
        "frames %s %dx%d frames %ld cpu_ms %.3f wall_ms %.3f draw_calls %u quads %u culled %u cut %u area "
        "%.3f "
        "drawn %ld\n",
        screen.c_str(), width, height, frames, cpu * 1e3 / double(frames), wall * 1e3 / double(frames),
        st.drawCalls, st.quads, st.culled, st.cut, double(st.area.area()) / (double(width) * height), drawn);

    d->setRenderer(nullptr);
    engine::Director::reset();
    engine::HttpClient::destroyInstance();
    engine::PoolManager::drain();
    renderer.reset();
    surface.reset();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
