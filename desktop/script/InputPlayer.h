// InputPlayer: plays one finger and the keys on the virtual clock, as scripts
// and the random-input exerciser do. Input is queued for the next frame and
// each call runs the frames its input needs: press, move, release and key
// one frame each, tap two (press, a frame, release, a frame), drag one for
// the press, one per move (a step every frame) and one for the release.
// Every call stops early once the app has ended (Director::isEnded), runs
// no frame when called after that, and then returns false.
#pragma once

#include "engine/Event.h"
#include "engine/Types.h"

namespace desktop {

class FrameDriver;

// What a player's caller may want to see around the input: the monkey's
// screen checks look at the scene before a finger comes down or lifts, and
// after every frame.
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void beforeTouchBegan(const engine::Vec2& /*at*/) {}
    virtual void beforeTouchEnded(const engine::Vec2& /*at*/) {}
    virtual void afterFrame() {}
};

class InputPlayer {
public:
    explicit InputPlayer(FrameDriver& driver, InputObserver* observer = nullptr)
        : driver_(driver), observer_(observer) {}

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
    // The app goes to the background (its GL context destroyed) or returns
    // (a new one made); no time passes. False when no application runs.
    bool background();
    bool foreground();
    // Runs n frames with no input; false once the app has ended.
    bool frames(long n);

    FrameDriver& driver() { return driver_; }

private:
    bool frame();

    FrameDriver& driver_;
    InputObserver* observer_;
};

}  // namespace desktop
