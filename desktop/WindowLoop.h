// WindowLoop: hub in a window on the real clock. The mouse is the finger,
// Escape and Backspace the back key, losing and regaining focus background
// and foreground, closing the window quits.
#pragma once

#include <cstdint>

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

    // Handles pending events and runs one frame, drawn and shown only when
    // something on it changed (or the window lost its picture); false once
    // the window was closed or the app ended itself. The Director's own
    // renderer, if any, is not used: the loop draws through `renderer`.
    bool runOnce();
    // Frames until the window closes or the app ends, paced by the
    // Director's animation interval.
    void run();
    bool isInBackground() const { return background_; }
    // Frames drawn and shown so far.
    unsigned long framesDrawn() const { return framesDrawn_; }

private:
    engine::Surface& surface_;
    engine::GLRenderer& renderer_;
    engine::Application& app_;
    bool background_ = false;
    bool quit_ = false;
    bool exposed_ = false;
    uint64_t drawnGeneration_ = 0;
    int drawnW_ = 0, drawnH_ = 0;
    unsigned long framesDrawn_ = 0;
};

}  // namespace desktop
