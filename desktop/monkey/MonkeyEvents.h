// MonkeyEvents: the random-input exerciser's events and the numbers they
// come from: taps anywhere, taps on buttons, drags, swipes, long presses, the
// back key, other keys, trips to the background and waits (mostly short, now
// and then 30 s and more so that time-outs fire). A seed gives the same
// stream with every compiler and standard library: the numbers come from
// std::mt19937_64 through distributions written here.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/Event.h"
#include "engine/Types.h"

namespace desktop {

// Portable random numbers: the engine is std::mt19937_64 (its output is fixed
// by the standard), the distributions are ours (std:: ones differ between
// library versions).
class MonkeyRandom {
public:
    explicit MonkeyRandom(uint64_t seed) : engine_(seed) {}
    uint64_t next() { return engine_(); }
    // Uniform in [0, n), without modulo bias; 0 when n is 0.
    uint64_t below(uint64_t n);
    // Uniform in [lo, hi] (lo <= hi).
    long between(long lo, long hi);
    // Uniform in [0, 1), 53 random bits.
    double unit();
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }

private:
    std::mt19937_64 engine_;
};

enum class MonkeyKind { TAP, BUTTON, DRAG, SWIPE, HOLD, BACK, KEY, BACKGROUND, WAIT };
constexpr int kMonkeyKinds = 9;
const char* monkeyKindName(MonkeyKind kind);

// One event, in window fractions so that it does not depend on the layout.
struct MonkeyEvent {
    MonkeyKind kind = MonkeyKind::WAIT;
    engine::Vec2 from;     // 0..1 of the window (TAP, DRAG, SWIPE, HOLD)
    engine::Vec2 to;       // 0..1 (DRAG, SWIPE)
    double seconds = 0;    // drag, swipe or hold length; wait; time away
    uint64_t pick = 0;     // BUTTON: which of the shown buttons, modulo their number
    int settleFrames = 0;  // frames run after the input
    engine::KeyCode key = engine::KeyCode::NONE;
};

// The event stream of a seed; a pure function of the seed.
class MonkeyEvents {
public:
    explicit MonkeyEvents(uint64_t seed) : random_(seed) {}
    MonkeyEvent next();

private:
    MonkeyRandom random_;
};

// A quarter of the button taps are double taps: the same button tapped again
// 2 to 8 frames after the first tap ends. The frames in between, or 0 for a
// single tap (taken from the event's own number, so the stream of a seed
// stays what it was).
int doubleTapGap(const MonkeyEvent& e);

// "tap (375, 667)" and the like, in design points of `window`.
std::string describeEvent(const MonkeyEvent& e, const engine::Size& window);

}  // namespace desktop
