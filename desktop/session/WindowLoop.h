// WindowLoop: hub in a window on the real clock. The mouse is the finger,
// Escape and Backspace the back key, losing and regaining focus background
// and foreground (the GL context destroyed and made again, as on a phone),
// closing the window quits.
//
// While recording (record()), the loop plays as a script would: the app's
// time moves one frame of 1/60 s per frame, HTTP answers are waited for
// before each frame, input is applied one command a frame (a touch press,
// move or release, a key as press and release on its release; moves that
// came in one turn count as the last one), input waits while the app is in
// the background, and the Recorder writes every command with the frames
// between them.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/Event.h"
#include "engine/Types.h"
#include "session/FrameDriver.h"

namespace engine {
class Surface;
class GLRenderer;
class Application;
}  // namespace engine

namespace desktop {

class Recorder;

class WindowLoop {
public:
    WindowLoop(engine::Surface& surface, engine::GLRenderer& renderer, engine::Application& app)
        : surface_(surface), renderer_(renderer), app_(app), stepper_(&surface, &renderer) {}

    // Handles pending events and runs one frame, drawn and shown only when
    // something on it changed (or the window lost its picture); false once
    // the window was closed or the app ended itself. The Director's own
    // renderer, if any, is not used: the loop draws through `renderer`.
    bool runOnce();
    // Frames until the window closes or the app ends, paced by the
    // Director's animation interval.
    void run();
    bool isInBackground() const { return background_; }
    // Records the session (not owned; null stops). Call before the first frame.
    void record(Recorder* recorder) { recorder_ = recorder; }
    // Frames drawn and shown so far.
    unsigned long framesDrawn() const { return framesDrawn_; }

private:
    struct Pending {
        enum class Kind { PRESS, MOVE, RELEASE, KEY, BACKGROUND, FOREGROUND } kind;
        engine::Vec2 at;
        engine::KeyCode key = engine::KeyCode::NONE;
    };
    // Recording: events to pending commands, and the one applied this frame.
    void queueRecorded(const Pending& p);
    bool applyRecorded();

    engine::Surface& surface_;
    engine::GLRenderer& renderer_;
    engine::Application& app_;
    bool background_ = false;
    bool quit_ = false;
    bool exposed_ = false;
    uint64_t drawnGeneration_ = 0;
    int drawnW_ = 0, drawnH_ = 0;
    unsigned long framesDrawn_ = 0;
    Recorder* recorder_ = nullptr;
    std::deque<Pending> pending_;
    bool awayQueued_ = false;
    FrameDriver stepper_;
};

}  // namespace desktop
