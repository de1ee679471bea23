// bench_rebuild: what a lost GL context costs the app, as a phone loses it
// in the background: the time from `foreground` to the end of the first
// frame drawn in the new context (the context made, the programs compiled,
// every picture on the screen decoded again from its encoded bytes and
// uploaded, the labels uploaded, the frame drawn and finished), beside the
// same frame drawn in a warm context (everything uploaded already).
//
// The app runs as hub runs a script off-screen (JVM, EGL surfaceless, the
// virtual clock, a fresh writable folder); the script reaches the screen,
// then each round sends the app to the background (the context destroyed)
// and back, and times the first frame; then a warm frame.
//
//   bench_rebuild [--size WxH] [--screen home|story|prompt|menu] [--rounds N] [--assets PATH]
//
// Prints the medians of the rounds: wall and CPU (all threads) time of the
// rebuild's first frame and of a warm frame, their ratio, and the part of
// the rebuild spent before the frame (the context made and current, the
// programs compiled, the app's foreground handler).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "script/ScriptRunner.h"
#include "session/FrameDriver.h"
#include "session/HostSession.h"

namespace {

double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timed {
    double wall = 0, cpu = 0;
};

template <class F>
Timed timed(F body) {
    const double c0 = seconds(CLOCK_PROCESS_CPUTIME_ID), w0 = seconds(CLOCK_MONOTONIC);
    body();
    return {seconds(CLOCK_MONOTONIC) - w0, seconds(CLOCK_PROCESS_CPUTIME_ID) - c0};
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_rebuild [--size WxH] [--screen home|story|prompt|menu] [--rounds N] "
                 "[--assets PATH]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1080, height = 1920;
    long rounds = 9;
    std::string screen = "home";
    desktop::Options o;
    o.assets = STORYHUB_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
                return usage();
        } else if (a == "--screen" && hasValue) {
            screen = argv[++i];
        } else if (a == "--rounds" && hasValue) {
            rounds = std::atol(argv[++i]);
            if (rounds <= 0) return usage();
        } else if (a == "--assets" && hasValue) {
            o.assets = argv[++i];
        } else {
            return usage();
        }
    }
    const char* script = screen == "home"     ? "wait 1.5\n"
                         : screen == "story"  ? "wait 1.5\ntap @moonvows_cover.png\nwait 0.5\n"
                         : screen == "prompt" ? "wait 1.5\nkey back\nwait 0.5\n"
                         : screen == "menu"   ? "wait 1.5\ntap @menu.png\nwait 0.5\n"
                                              : nullptr;
    if (!script) return usage();

    engine::Log::setQuiet(true);
    // The desktop Java side prints a line per call; the figures go to stdout.
    std::fflush(stdout);
    const int out = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (out >= 0 && devNull >= 0) dup2(devNull, STDOUT_FILENO);
    if (devNull >= 0) close(devNull);
    desktop::HostSession session;
    std::string error;
    if (!session.setUpFolders(o, "bench-rebuild", error) || !desktop::HostSession::startJava(o, error)) {
        std::fprintf(stderr, "bench_rebuild: %s\n", error.c_str());
        return 1;
    }
    desktop::HostSession::Launch how;
    how.surface = desktop::HostSession::SurfaceKind::OFFSCREEN;
    how.window = engine::Size(float(width), float(height));
    if (!session.launch(how, error)) {
        std::fprintf(stderr, "bench_rebuild: %s\n", error.c_str());
        return 1;
    }
    desktop::FrameDriver& driver = session.driver();
    desktop::ScriptRunner runner(driver);
    if (!runner.loadText(script, screen) || runner.run() != desktop::ScriptRunner::kOk) {
        std::fprintf(stderr, "bench_rebuild: %s\n", runner.error().c_str());
        return 1;
    }
    engine::Director* d = engine::Director::getInstance();
    engine::GLRenderer* renderer = session.renderer();
    engine::Surface* surface = session.surface();
    auto draw = [&] {
        renderer->drawScene(d->getRunningScene(), *d->getOpenGLView());
        surface->present();  // glFinish: the frame is done
    };
    draw();
    draw();

    std::vector<double> rebuildWall, rebuildCpu, warmWall, warmCpu, contextWall;
    unsigned uploads = 0;
    for (long r = 0; r < rounds; ++r) {
        driver.background();
        Timed context;
        const Timed rebuild = timed([&] {
            context = timed([&] { driver.foreground(); });
            draw();
        });
        contextWall.push_back(context.wall * 1e3);
        uploads = renderer->getLastFrameStats().uploads;
        const Timed warm = timed(draw);
        rebuildWall.push_back(rebuild.wall * 1e3);
        rebuildCpu.push_back(rebuild.cpu * 1e3);
        warmWall.push_back(warm.wall * 1e3);
        warmCpu.push_back(warm.cpu * 1e3);
    }
    std::fflush(stdout);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        close(out);
    }
    std::vector<double> ratio;
    for (size_t i = 0; i < rebuildWall.size(); ++i) ratio.push_back(rebuildWall[i] / warmWall[i]);
    std::printf(
        "rebuild %s %dx%d rounds %ld rebuild_wall_ms %.2f rebuild_cpu_ms %.2f warm_wall_ms %.2f "
        "warm_cpu_ms %.2f wall_ratio %.2f context_wall_ms %.2f uploads %u\n",
        screen.c_str(), width, height, rounds, median(rebuildWall), median(rebuildCpu), median(warmWall),
        median(warmCpu), median(ratio), median(contextWall), uploads);
    session.end();
    return 0;
}
