// FrameDriver: steps the app in frames of virtual time (scripts, headless runs
// and tests) and takes screenshots. Frames are not drawn (nobody sees them;
// the monkey's frame check has them drawn); a screenshot draws the current
// state, the same pixels a frame would show.
#pragma once

#include <string>

namespace engine {
class Application;
class Surface;
class GLRenderer;
}  // namespace engine

namespace desktop {

class FrameDriver {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // Both may be null (no rendering); neither is owned. With a renderer, the
    // host has already given it to the Director.
    explicit FrameDriver(engine::Surface* surface = nullptr, engine::GLRenderer* renderer = nullptr);
    // Changes the targets (the host attaches them once its surface exists).
    void attach(engine::Surface* surface, engine::GLRenderer* renderer);

    // One frame of 1/60 s, not drawn. HTTP requests in flight are waited for
    // first (a short real time each; their time-outs count in virtual time,
    // see HttpClient::awaitVirtualFrame), so prompt answers run in this frame.
    void step();
    void stepFrames(long frames);
    bool canRender() const { return renderer_ != nullptr; }
    // Draws every frame as a window does (only where it changed, over the
    // frame the target holds), while the app is animating and has a GL
    // context: for checks of those frames against whole ones.
    void drawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // The app goes to the background, and then its GL context and drawable
    // are destroyed with every GL object in them, as a phone does; no time
    // passes. foreground() makes a new context first (pictures and labels
    // upload again at the next draw, from what the engine keeps), then the
    // app returns. False when no application runs; a context that cannot be
    // made again is logged, and screenshots then fail. `app`: the
    // application instance unless given.
    bool background(engine::Application* app = nullptr);
    bool foreground(engine::Application* app = nullptr);
    // Draws the current state again (time does not move) and writes it as a
    // PNG. False with a one-line reason in `error`.
    bool screenshot(const std::string& path, std::string& error);

private:
    engine::Surface* surface_ = nullptr;
    engine::GLRenderer* renderer_ = nullptr;
    bool drawEveryFrame_ = false;
};

}  // namespace desktop
