// Recorder: writes what a person does in the window as a scenario script,
// so that a session played by hand replays on the virtual clock.
//
// The window loop tells it, frame by frame, which input it applied before
// the frame (at most one: the script commands take a frame each) or that the
// frame ran without new input. Waits are whole frames, so the replay applies
// every input in the same frame. A touch from press to release is written
// when it ends: a press and a release at one point in consecutive frames is
// a `tap`, aimed at the node under the finger (`tap @PICTURE`, `tap @"TEXT"`)
// when a script aimed at that node would land on it too, else at the point;
// a touch that moves is written point by point.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Types.h"
#include "scene/SceneQuery.h"

namespace desktop {

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the script file; false with a one-line reason in `error`.
    bool open(const std::string& path, std::string& error);
    const std::string& path() const { return path_; }

    // Inputs as they are applied, before the frame that applies them: the
    // scene is the one the input lands on.
    void press(engine::Vec2 at);
    void move(engine::Vec2 to);
    void release(engine::Vec2 at);
    void key(engine::KeyCode code);
    // The app went to the background or returned (no frame).
    void background();
    void foreground();
    // A frame ran that applied no new input.
    void idleFrame() { ++idle_; }

    // Writes a touch still down and the frames since the last input, and
    // closes the file; false with a reason when it could not be written.
    bool finish(std::string& error);

    // The shortest text that reads back as exactly `v` (as a float).
    static std::string numberText(float v);
    // "wait S" lines for `frames` frames (none for 0).
    static std::vector<std::string> waitLines(long frames);

private:
    struct Aim {
        bool ok = false;
        NodeAim aim;
        engine::Vec2 centre;
    };
    // The aim a script would take for a touch at `at` now, if it lands on
    // the node under the finger.
    static Aim aimAt(engine::Vec2 at);
    void line(const std::string& text);
    // Writes the frames waited, then the command (input commands take one
    // frame).
    void command(const std::string& text);
    void flushTouch();
    static std::string point(engine::Vec2 p);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool writeFailed_ = false;
    long idle_ = 0;
    // The touch that is down: its lines so far, written raw when it cannot
    // be a tap.
    bool down_ = false;
    bool moved_ = false;
    engine::Vec2 downAt_;
    long waitBeforeDown_ = 0;
    Aim downAim_;
    std::vector<std::string> touchLines_;
};

}  // namespace desktop
