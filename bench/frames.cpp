// bench_frames: the CPU and wall time of one of hub's frames (update, draw,
// finish) on a chosen screen, to set beside bench_floor's one-quad frame.
//
// The whole app runs in this process as hub runs it off-screen (JVM, EGL
// surfaceless, the virtual clock, a fresh writable folder), is driven to the
// screen, and then N frames are timed, each stepped, drawn and finished.
//
//   bench_frames [--size WxH] [--screen NAME] [--frames N] [--whole] [--assets DIR] [--out FILE]
//
// Screens (the carousel pages by itself at 3 s, for 0.8 s; frames are timed
// from 3 s on unless said otherwise):
//   home         the home at rest, from 2 s
//   slide        the carousel paging
//   story        a story page open, at rest, from 2 s
//   story-in     a story page sliding in (its frames from the third on)
//   menu-in      the side menu sliding in over the dimming home
//   prompt-in    the exit prompt popping up over the home
//   story-slide  a story page open while the carousel pages under it
//   prompt       the exit prompt over the home while the carousel pages
//   menu         the side menu open while the carousel pages beside it
//   spinner      the privacy page's spinner turning (give an --assets pack
//                whose privacy page never answers, as bench/run-frames does)
//   scroll       the grid dragged up by a finger, from 2 s
// Frames are drawn as the window draws them: only the pixels that changed
// since the last frame, on a target that keeps them (frames that change
// nothing are not drawn; the count drawn is printed). --whole draws every
// frame whole, as after the window was uncovered. The screen before a tap or
// a key, and the frames of the tap, are drawn too, as the window shows them.
// --out writes the last frame as a PNG, to compare what two builds draw
// (bench_picture_diff).
#include <stdlib.h>
#include <time.h>
// Under valgrind's callgrind (bench/run-frames --callgrind) only the timed
// frames are counted; elsewhere these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "session/AppFactory.h"
#include "session/FrameDriver.h"

#include "jvm/JvmHost.h"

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

// The last shown label with that text.
engine::Node* findText(engine::Node* node, const std::string& text, engine::Node* found = nullptr) {
    if (!node->isVisible()) return found;
    if (auto* l = dynamic_cast<engine::Label*>(node))
        if (l->getString() == text) found = l;
    for (engine::Node* c : node->getChildren()) found = findText(c, text, found);
    return found;
}

// Taps the node, drawing the frames of the touch with `show`.
bool tap(desktop::FrameDriver& driver, const std::function<void()>& show, const std::string& what,
         bool text = false) {
    engine::Director* d = engine::Director::getInstance();
    engine::Node* n = text ? findText(d->getRunningScene(), what) : findPicture(d->getRunningScene(), what);
    if (!n) {
        std::fprintf(stderr, "bench_frames: no %s on the screen\n", what.c_str());
        return false;
    }
    const engine::Rect box = n->getWorldBoundingBox();
    const engine::Vec2 at(box.getMidX(), box.getMidY());
    d->queueTouchBegan(at);
    driver.step();
    show();
    d->queueTouchEnded(at);
    driver.step();
    show();
    return true;
}

long framesOf(double s) { return std::lround(s * 60.0); }

const char* const kScreens[] = {"home",      "slide", "story",   "story-in", "story-slide", "prompt",
                                "prompt-in", "menu",  "menu-in", "spinner",  "scroll"};

int usage() {
    std::fprintf(
        stderr,
        "usage: bench_frames [--size WxH] [--screen home|slide|story|story-in|story-slide|prompt|prompt-in|"
        "menu|menu-in|spinner|scroll] [--frames N] [--whole] [--assets DIR] [--out FILE]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1080, height = 1920;
    long frames = 30;
    std::string screen = "home", assets = STORYHUB_ASSETS_DIR, out;
    bool whole = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
                return usage();
        } else if (a == "--screen" && hasValue) {
            screen = argv[++i];
        } else if (a == "--whole") {
            whole = true;
        } else if (a == "--assets" && hasValue) {
            assets = argv[++i];
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--frames" && hasValue) {
            frames = std::atol(argv[++i]);
            if (frames <= 0) return usage();
        } else {
            return usage();
        }
    }
    if (std::find(std::begin(kScreens), std::end(kScreens), screen) == std::end(kScreens)) return usage();

    char folder[] = "/tmp/bench_frames.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    engine::FileUtils::getInstance()->setAssetRoot(assets);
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
    // Frames are stepped without drawing until the screen is reached, but for
    // the screen as shown when the finger comes down and the frames of the
    // touch; the timed frames draw explicitly, whatever the Director does on
    // its own.
    desktop::FrameDriver driver(surface.get(), nullptr);
    long stepped = 0;  // frames since the launch
    auto stepTo = [&](long frame) {
        for (; stepped < frame; ++stepped) driver.step();
    };
    // What the window shows when the finger comes down, and the frames of
    // the touch, are drawn as the window draws them.
    auto show = [&] {
        if (renderer->drawSceneIfChanged(d->getRunningScene(), *d->getOpenGLView(), surface->bufferAge()))
            surface->present();
    };
    stepTo(framesOf(1.5));
    // The first frame uploads the screen's pictures; the window drew it
    // long before the finger came down.
    renderer->drawScene(d->getRunningScene(), *d->getOpenGLView());
    surface->present();
    show();
    const bool story = screen == "story" || screen == "story-in" || screen == "story-slide";
    const bool menu = screen == "menu" || screen == "menu-in" || screen == "spinner";
    // The frames of an opening, from the third on (the first two upload).
    const bool opening = screen.size() > 3 && screen.compare(screen.size() - 3, 3, "-in") == 0;
    if (story && !tap(driver, show, "moonvows_cover.png")) return 1;
    if (menu && !tap(driver, show, "menu.png")) return 1;
    if (screen == "prompt" || screen == "prompt-in") {
        d->queueKeyPressed(engine::KeyCode::BACK);
        d->queueKeyReleased(engine::KeyCode::BACK);
        driver.step();
        show();
        ++stepped;
    }
    stepped += story || menu ? 2 : 0;  // the taps' frames
    if (screen == "spinner") {
        stepTo(framesOf(2.0));
        if (!tap(driver, show, "Privacy Policy", true)) return 1;
        stepped += 2;
    }
    // Two frames are drawn untimed before the timed ones (uploads).
    if (opening)
        frames = std::min(frames, framesOf(0.2) - 2);
    else
        stepTo(framesOf(screen == "home" || screen == "story" || screen == "scroll" ? 2.0 : 3.0) - 2);
    // The finger comes down on the grid and moves up a little every frame.
    const engine::Size design = d->getOpenGLView()->getDesignResolutionSize();
    engine::Vec2 finger(design.width * 0.5f, design.height * 0.2f);
    if (screen == "scroll") d->queueTouchBegan(finger);

    long drawn = 0;
    auto frame = [&] {
        if (screen == "scroll") {
            finger.y += design.height * 0.01f;
            d->queueTouchMoved(finger);
        }
        driver.step();
        ++stepped;
        if (whole) {
            renderer->drawScene(d->getRunningScene(), *d->getOpenGLView());
        } else if (!renderer->drawSceneIfChanged(d->getRunningScene(), *d->getOpenGLView(),
                                                 surface->bufferAge())) {
            return;
        }
        surface->present();
        ++drawn;
    };
    // Uploads of whatever just came on the screen, and a frame that the
    // next can be drawn over.
    frame();
    frame();
    drawn = 0;
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = seconds(CLOCK_MONOTONIC);
    CALLGRIND_START_INSTRUMENTATION;
    for (long i = 0; i < frames; ++i) frame();
    CALLGRIND_STOP_INSTRUMENTATION;
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wall = seconds(CLOCK_MONOTONIC) - wall0;
    const engine::GLRenderer::FrameStats& st = renderer->getLastFrameStats();
    // Of the last frame drawn: its draw calls, quads, quads left out and
    // drawn around, the share of the frame it painted over (area) and the
    // pixels its quads covered, in whole frames.
    const double pixels = double(width) * double(height);
    std::printf(
        "frames %s %dx%d frames %ld cpu_ms %.3f wall_ms %.3f draw_calls %u quads %u culled %u cut %u area "
        "%.3f "
        "painted %.3f drawn %ld\n",
        screen.c_str(), width, height, frames, cpu * 1e3 / double(frames), wall * 1e3 / double(frames),
        st.drawCalls, st.quads, st.culled, st.cut, double(st.area.area()) / pixels,
        double(st.painted) / pixels, drawn);
    int status = 0;
    if (!out.empty()) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer->readPixels(rgba, w, h) || !engine::writePng(out, rgba, w, h)) status = 1;
    }

    d->setRenderer(nullptr);
    engine::Director::reset();
    engine::HttpClient::destroyInstance();
    engine::PoolManager::drain();
    renderer.reset();
    surface.reset();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
