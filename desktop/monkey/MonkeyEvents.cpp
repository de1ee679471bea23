// MonkeyEvents: portable draws, and the mix of events a seed gives.
#include "monkey/MonkeyEvents.h"

#include <algorithm>
#include <cstdio>

#include "session/FrameDriver.h"

namespace desktop {

// Turns a seed into a repeatable stream of input events and puts an event into words.
// MonkeyEvents::next draws the kind by weight first, then the fields that kind needs, then the
// settle frames, all from the one MonkeyRandom it owns. A draw moves that shared engine on, so a
// draw added, dropped or reordered changes what the same seed gives from there on. doubleTapGap
// and describeEvent only read a finished event and leave the stream alone.
uint64_t MonkeyRandom::below(uint64_t n) {
    // Without this the modulo below would divide by zero; no number is drawn from the engine.
    if (n == 0) return 0;
    // Draws under 2^64 mod n are refused, so every residue is equally likely.
    const uint64_t threshold = (0 - n) % n;
    for (;;) {
        const uint64_t r = next();
        // For n = 1000 the threshold is 616: draws 0 to 615 are drawn again, and the count of
        // values left is a multiple of 1000.
        if (r >= threshold) return r % n;
    }
}

// The + 1 makes hi reachable: (1, 8) asks for below(8), 0 to 7, and gives 1 to 8.
long MonkeyRandom::between(long lo, long hi) {
    return lo + static_cast<long>(below(static_cast<uint64_t>(hi - lo) + 1));
}

// The shift leaves 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53 and
// never rounds up to 1.
double MonkeyRandom::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

const char* monkeyKindName(MonkeyKind kind) {
    switch (kind) {
        case MonkeyKind::TAP:
            return "tap";
        case MonkeyKind::BUTTON:
            return "button";
        case MonkeyKind::DRAG:
            return "drag";
        case MonkeyKind::SWIPE:
            return "swipe";
        case MonkeyKind::HOLD:
            return "hold";
        case MonkeyKind::BACK:
            return "back";
        case MonkeyKind::KEY:
            return "key";
        case MonkeyKind::BACKGROUND:
            return "background";
        case MonkeyKind::WAIT:
            return "wait";
    }
    return "?";
}

namespace {

// Per mille of each kind, in MonkeyKind order. Button taps are frequent
// because a tap anywhere seldom lands on a small button.
constexpr int kWeights[kMonkeyKinds] = {380, 200, 70, 100, 30, 80, 30, 30, 80};

// A key is drawn by its index here, so a new or moved entry changes the keys that existing seeds
// give. BACK is left out because it is a kind of its own.
const engine::KeyCode kOtherKeys[] = {
    engine::KeyCode::MENU, engine::KeyCode::ENTER,     engine::KeyCode::SPACE,       engine::KeyCode::HOME,
    engine::KeyCode::LEFT, engine::KeyCode::RIGHT,     engine::KeyCode::UP,          engine::KeyCode::DOWN,
    engine::KeyCode::A,    engine::KeyCode::VOLUME_UP, engine::KeyCode::VOLUME_DOWN,
};

// Keeps a point off the window's very edges, also when a swipe's length carries it past them.
float clampUnit(double v) { return static_cast<float>(std::min(0.999, std::max(0.001, v))); }

}  // namespace

MonkeyEvent MonkeyEvents::next() {
    MonkeyEvent e;
    // The weights add up to 1000. A draw of 600 loses 380, then 200, and the 20 left is under 70:
    // a DRAG.
    long r = static_cast<long>(random_.below(1000));
    int kind = 0;
    while (kind < kMonkeyKinds - 1 && r >= kWeights[kind]) r -= kWeights[kind++];
    e.kind = static_cast<MonkeyKind>(kind);
    auto anyPoint = [&] {
        // Two statements fix that x is drawn before y; as call arguments their order would be up
        // to the compiler.
        const double x = random_.unit();
        const double y = random_.unit();
        return engine::Vec2(clampUnit(x), clampUnit(y));
    };
    switch (e.kind) {
        case MonkeyKind::TAP:
            e.from = anyPoint();
            break;
        case MonkeyKind::BUTTON:
            e.pick = random_.next();
            break;
        case MonkeyKind::DRAG:
            e.from = anyPoint();
            e.to = anyPoint();
            e.seconds = random_.real(0.1, 1.5);
            break;
        case MonkeyKind::SWIPE: {
            e.from = anyPoint();
            const bool horizontal = random_.chance(0.65);
            const double length = random_.real(0.1, 0.7) * (random_.chance(0.5) ? 1 : -1);
            // The clamp can shorten a swipe: from 0.8 with length 0.5 it ends at 0.999, not 1.3.
            e.to = horizontal ? engine::Vec2(clampUnit(e.from.x + length), e.from.y)
                              : engine::Vec2(e.from.x, clampUnit(e.from.y + length));
            e.seconds = random_.real(0.05, 0.4);
            break;
        }
        case MonkeyKind::HOLD:
            e.from = anyPoint();
            e.seconds = random_.real(0.3, 2.0);
            break;
        case MonkeyKind::BACK:
            e.key = engine::KeyCode::BACK;
            break;
        case MonkeyKind::KEY:
            e.key = kOtherKeys[random_.below(sizeof kOtherKeys / sizeof kOtherKeys[0])];
            break;
        case MonkeyKind::BACKGROUND:
            e.seconds = random_.real(0.5, 120);
            break;
        case MonkeyKind::WAIT: {
            // Mostly frames to seconds; one in twenty long enough for the
            // web page's 30 s time-out.
            const uint64_t band = random_.below(100);
            if (band < 50)
                e.seconds = static_cast<double>(random_.between(1, 10)) * FrameDriver::kFrameSeconds;
            else if (band < 85)
                e.seconds = random_.real(0.1, 3);
            else if (band < 95)
                e.seconds = random_.real(3, 10);
            else
                e.seconds = random_.real(30, 40);
            break;
        }
    }
    // A WAIT keeps 0 settle frames and takes no draw for them.
    if (e.kind != MonkeyKind::WAIT) e.settleFrames = static_cast<int>(random_.between(1, 8));
    return e;
}

int doubleTapGap(const MonkeyEvent& e) {
    // Two zero top bits happen for one pick in four.
    if (e.kind != MonkeyKind::BUTTON || (e.pick >> 62) != 0) return 0;
    // Bits from 40 up choose the gap: if they hold 10, 10 % 7 = 3 gives 5 frames.
    return 2 + static_cast<int>((e.pick >> 40) % 7);
}

std::string describeEvent(const MonkeyEvent& e, const engine::Size& window) {
    char buf[160];
    const auto px = [&](const engine::Vec2& f) {
        return engine::Vec2(f.x * window.width, f.y * window.height);
    };
    const engine::Vec2 a = px(e.from), b = px(e.to);
    switch (e.kind) {
        case MonkeyKind::TAP:
            std::snprintf(buf, sizeof buf, "tap (%.0f, %.0f)", a.x, a.y);
            break;
        case MonkeyKind::BUTTON:
            // The number printed is the pick's last three digits, a short tag and not the button's
            // index.
            if (const int gap = doubleTapGap(e))
                std::snprintf(buf, sizeof buf, "button #%llu twice, %d frames apart",
                              static_cast<unsigned long long>(e.pick % 1000), gap);
            else
                std::snprintf(buf, sizeof buf, "button #%llu",
                              static_cast<unsigned long long>(e.pick % 1000));
            break;
        case MonkeyKind::DRAG:
        case MonkeyKind::SWIPE:
            std::snprintf(buf, sizeof buf, "%s (%.0f, %.0f) -> (%.0f, %.0f) in %.2f s",
                          monkeyKindName(e.kind), a.x, a.y, b.x, b.y, e.seconds);
            break;
        case MonkeyKind::HOLD:
            std::snprintf(buf, sizeof buf, "hold (%.0f, %.0f) for %.2f s", a.x, a.y, e.seconds);
            break;
        case MonkeyKind::BACK:
        case MonkeyKind::KEY:
            std::snprintf(buf, sizeof buf, "key %d", static_cast<int>(e.key));
            break;
        case MonkeyKind::BACKGROUND:
            std::snprintf(buf, sizeof buf, "background for %.1f s, foreground", e.seconds);
            break;
        case MonkeyKind::WAIT:
            std::snprintf(buf, sizeof buf, "wait %.3f s", e.seconds);
            break;
    }
    std::string out = buf;
    if (e.settleFrames) out += " +" + std::to_string(e.settleFrames) + "f";
    return out;
}

}  // namespace desktop
