// InputPlayer: queued input, then the frames that apply it.
#include "script/InputPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "session/FrameDriver.h"

namespace desktop {

namespace {

// Rounds to the nearest frame but gives at least one: at 60 frames a second 0.05 s is 3 frames,
// and 0.004 s (0.24) is 1.
long framesFor(double seconds) { return std::max(1L, std::lround(seconds / FrameDriver::kFrameSeconds)); }

}  // namespace

bool InputPlayer::frame() {
    // After the app has ended no frame runs, however input is asked for.
    if (engine::Director::getInstance()->isEnded()) return false;
    driver_.step();
    if (observer_) observer_->afterFrame();
    // Asked again because the step just run may have ended the app.
    return !engine::Director::getInstance()->isEnded();
}

bool InputPlayer::frames(long n) {
    for (long i = 0; i < n; ++i)
        if (!frame()) return false;
    return !engine::Director::getInstance()->isEnded();
}

bool InputPlayer::tap(engine::Vec2 at) { return press(at) && release(at); }

bool InputPlayer::press(engine::Vec2 at) {
    if (observer_) observer_->beforeTouchBegan(at);
    engine::Director::getInstance()->queueTouchBegan(at);
    return frame();
}

bool InputPlayer::move(engine::Vec2 to) {
    engine::Director::getInstance()->queueTouchMoved(to);
    return frame();
}

bool InputPlayer::release(engine::Vec2 at) {
    if (observer_) observer_->beforeTouchEnded(at);
    engine::Director::getInstance()->queueTouchEnded(at);
    return frame();
}

bool InputPlayer::drag(engine::Vec2 from, engine::Vec2 to, double seconds) {
    const long moves = framesFor(seconds);
    if (!press(from)) return false;
    // Counting from 1 skips the start, which the press covered, and ends at `to`: 3 moves go to
    // 1/3, 2/3 and 3/3 of the way.
    for (long i = 1; i <= moves; ++i)
        if (!move(from + (to - from) * (float(i) / float(moves)))) return false;
    return release(to);
}

bool InputPlayer::hold(engine::Vec2 at, double seconds) {
    if (observer_) observer_->beforeTouchBegan(at);
    engine::Director::getInstance()->queueTouchBegan(at);
    // The first of these frames applies the queued touch, so the press needs no frame of its own
    // as it has in press().
    return frames(framesFor(seconds)) && release(at);
}

bool InputPlayer::key(engine::KeyCode code) {
    engine::Director* d = engine::Director::getInstance();
    // Both events go into the queue before the single frame runs.
    d->queueKeyPressed(code);
    d->queueKeyReleased(code);
    return frame();
}

bool InputPlayer::background() { return driver_.background(); }

bool InputPlayer::foreground() { return driver_.foreground(); }

}  // namespace desktop
