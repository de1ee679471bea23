// bench_long_label: what a story description of any length costs, drawn in a
// scroll box the way the story page shows it.
//
// A label of --bytes of generated English text (paragraphs of sentences), in
// the pack's font at the phone page's size (28 points, lines of 46.7, 675
// wide), is the container of a 675 x 500 scroll view on a 750 x 1334 design
// drawn off-screen at --size. It is laid out, drawn once, then scrolled from
// its top to its bottom over --frames frames, each drawn and finished.
// Prints one line:
//
//   long_label bytes B lines L layout_ms T first_frame_ms T frame_ms T
//     peak_rss_mib M text_tiles N tile_mib M
//
// frame_ms is the median of the scrolled frames; peak_rss_mib the process's
// peak resident memory. A short text (--bytes 300) is the floor. --whole
// rasterises the label's whole picture once instead of drawing it (what a
// label cost when it was one picture).
//
//   bench_long_label [--bytes N] [--frames N] [--size WxH] [--whole]
#include <sys/resource.h>
#include <time.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"

namespace {

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

double peakRssMib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Words of a description, strung into sentences and paragraphs by a fixed
// sequence, so every run lays out the same text.
std::string description(size_t bytes) {
    static const char* const kWords[] = {
        "the",    "lantern", "village", "sea",       "you",   "must",  "choose",  "between",
        "a",      "promise", "and",     "secret",    "night", "moon",  "whisper", "old",
        "garden", "letters", "river",   "remembers", "every", "house", "keeps",   "quiet",
        "knight", "crown",   "shrine",  "forgotten", "fox",   "inn",   "summer",  "thousand"};
    const size_t count = sizeof kWords / sizeof kWords[0];
    std::string text;
    uint32_t state = 12345;
    size_t inSentence = 0, inParagraph = 0;
    while (text.size() < bytes) {
        state = state * 1664525u + 1013904223u;
        std::string word = kWords[(state >> 8) % count];
        if (inSentence == 0) word[0] = char(word[0] - 'a' + 'A');
        text += word;
        if (++inSentence >= 8 + (state >> 20) % 10) {
            text += ".";
            inSentence = 0;
            if (++inParagraph >= 5) {
                text += "\n";
                inParagraph = 0;
                continue;
            }
        }
        text += " ";
    }
    text.resize(bytes);
    return text;
}

int usage() {
    std::fprintf(stderr, "usage: bench_long_label [--bytes N] [--frames N] [--size WxH] [--whole]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    size_t bytes = 1 << 20;
    int frames = 120, width = 1080, height = 1920;
    bool whole = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--bytes" && hasValue) {
            bytes = size_t(std::atol(argv[++i]));
        } else if (a == "--frames" && hasValue) {
            frames = std::atoi(argv[++i]);
            if (frames <= 0) return usage();
        } else if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
                return usage();
        } else if (a == "--whole") {
            whole = true;
        } else {
            return usage();
        }
    }
    const std::string text = description(bytes);

    std::unique_ptr<engine::Surface> surface =
        engine::createOffscreenSurface(width, height, engine::GLView::getGLContextAttrs());
    if (!surface || !surface->makeCurrent()) return 1;
    engine::GLRenderer renderer;
    renderer.setViewportSize(width, height);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("bench", engine::Size(float(width), float(height)));
    view->setDesignResolutionSize(750, 1334, engine::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    director->setRenderer(&renderer);
    director->runWithScene(engine::Scene::create());

    const double t0 = now();
    engine::Label* label =
        engine::Label::createWithTTF(text, std::string(STORYHUB_ASSETS_DIR) + "/fonts/Roboto-Light.ttf", 28,
                                     675, engine::TextHAlignment::LEFT);
    label->setLineHeight(46.69f);
    label->setAnchorPoint(engine::Vec2(0, 0));
    const double layout = now() - t0;
    const size_t lines = size_t(std::lround(label->getContentSize().height / label->getLineHeight()));

    double first = 0;
    std::vector<double> times;
    if (whole) {
        const double t1 = now();
        int w = 0, h = 0;
        label->getBitmap(w, h);
        first = now() - t1;
    } else {
        engine::ScrollView* box = engine::ScrollView::create(engine::Size(675, 500), label);
        box->setPosition(37, 300);
        director->getRunningScene()->addChild(box);
        const float top = 500.f - label->getContentSize().height;
        box->setContentOffset(engine::Vec2(0, top));
        const double t1 = now();
        director->step(1.0 / 60.0);
        glFinish();
        first = now() - t1;
        for (int f = 1; f <= frames; ++f) {
            box->setContentOffset(engine::Vec2(0, top - top * float(f) / float(frames)));
            const double t = now();
            director->step(1.0 / 60.0);
            glFinish();
            times.push_back(now() - t);
        }
    }
    std::sort(times.begin(), times.end());
    const engine::GLRenderer::FrameStats& stats = renderer.getLastFrameStats();
    std::printf(
        "long_label bytes %zu lines %zu layout_ms %.1f first_frame_ms %.1f frame_ms %.2f "
        "peak_rss_mib %.1f text_tiles %u tile_mib %.2f\n",
        bytes, lines, layout, first, times.empty() ? 0.0 : times[times.size() / 2], peakRssMib(),
        stats.textTiles, double(stats.textTileBytes) / (1024.0 * 1024.0));
    director->setRenderer(nullptr);
    engine::Director::reset();
    engine::PoolManager::drain();
    return 0;
}
