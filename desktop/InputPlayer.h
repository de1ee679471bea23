// InputPlayer: plays one finger and the keys on the virtual clock, as scripts
// and the random-input exerciser do. Input is queued for the next frame and
// each call runs the frames its input needs: press, move, release and key
// one frame each, tap two (press, a frame, release, a frame), drag one for
// the press, one per move (a step every frame) and one for the release.
// Every call stops early once the app has ended (Director::isEnded) and
// then returns false.
#pragma once

#include "engine/Event.h"
#include "engine/Types.h"

namespace desktop {

class FrameDriver;

class InputPlayer {
public:
    explicit InputPlayer(FrameDriver& driver) : driver_(driver) {}

    bool tap(engine::Vec2 at);
    bool press(engine::Vec2 at);
    bool move(engine::Vec2 to);
    bool release(engine::Vec2 at);
    // Moves in round(seconds * 60) steps (at least one) from `from` to `to`.
    bool drag(engine::Vec2 from, engine::Vec2 to, double seconds);
    // Holds the finger down for round(seconds * 60) frames (at least one),
    // then releases it there.
    bool hold(engine::Vec2 at, double seconds);
    // Presses and releases the key in one frame.
    bool key(engine::KeyCode code);
    // The app goes to the background or returns; no time passes. False when
    // no application runs.
    static bool background();
    static bool foreground();

    FrameDriver& driver() { return driver_; }

private:
    bool frame();

    FrameDriver& driver_;
};

}  // namespace desktop
