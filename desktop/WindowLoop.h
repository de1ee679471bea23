// WindowLoop: hub in a window on the real clock. The mouse is the finger,
// Escape and Backspace the back key, losing and regaining focus background
// and foreground, closing the window quits.
#pragma once

namespace engine {
class Surface;
class GLRenderer;
class Application;
}  // namespace engine

namespace desktop {

class WindowLoop {
public:
    WindowLoop(engine::Surface& surface, engine::GLRenderer& renderer, engine::Application& app)
        : surface_(surface), renderer_(renderer), app_(app) {}

    // Handles pending events and draws one frame; false once the window was
    // closed or the app ended itself.
    bool runOnce();
    // Frames until the window closes or the app ends, paced by the
    // Director's animation interval.
    void run();
    bool isInBackground() const { return background_; }

private:
    engine::Surface& surface_;
    engine::GLRenderer& renderer_;
    engine::Application& app_;
    bool background_ = false;
    bool quit_ = false;
};

}  // namespace desktop
