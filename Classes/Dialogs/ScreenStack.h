// The screens that are up over the home, in order: the one register that
// answers "what is on top". A screen enters when it starts to open and
// leaves when it has gone; the topmost one takes the back key and the
// touches, and the home is covered while any screen is in it.
//
// Each screen goes through opening, up and going. Its controls act only
// while it is up and on top. A screen that is going still covers what lies
// under it (it is modal) until it has gone, so that the second tap of a
// double tap acts on nothing; one that vanishes at once stays going, empty,
// for kQuickTransition.
//
// Sliding screens are placed absolutely: slide() moves a screen to its open
// or its closed place and replaces the transition under way, so a closing
// move during the opening one starts from where the screen is.
//
// The StorageCenter flags of the screens are still set by the screens, at the
// moments they enter, open and go; nothing reads them to learn what is on top.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Node;
}

class ScreenStack {
public:
    enum class Kind { kStoryPage, kSideMenu, kPrompt, kShareSheet, kWebPage, kDebugOverlay };
    enum class State { kOpening, kUp, kGoing };

    // How long a screen that appears or vanishes at once is opening or going:
    // as long as a story page's slide, so a quick second tap lands on it.
    static constexpr float kQuickTransition = 0.2f;

    struct Entry {
        engine::Node* screen;
        Kind kind;
        State state;
    };

    // The screen goes on top, up (a transition started later changes that).
    // A screen already in the register keeps its place.
    static void enter(engine::Node* screen, Kind kind);
    // The screen has gone. Safe for a screen that is not in the register.
    static void leave(engine::Node* screen);

    // Runs the screen's transition to `place` (its parent's coordinates) over
    // `seconds`, replacing the one under way, with the screen opening or
    // going meanwhile. An opening screen is up when it arrives; `arrived` runs
    // then (a going screen's removes it).
    static void slide(engine::Node* screen, const engine::Vec2& place, float seconds, State during,
                      const std::function<void()>& arrived = nullptr);
    // A screen that appears at once: opening for kQuickTransition, then up.
    static void appear(engine::Node* screen);
    // A screen that vanishes at once (the caller empties it): going for
    // kQuickTransition, then `gone` (which takes it off the scene).
    static void vanish(engine::Node* screen, const std::function<void()>& gone);
    // Going, with no transition of its own (it goes with a slide run by another).
    static void setGoing(engine::Node* screen);

    static bool contains(const engine::Node* screen);
    // The screen's state; kGoing for a screen that is not in the register.
    static State stateOf(const engine::Node* screen);
    static engine::Node* top();
    static bool isTop(const engine::Node* screen);
    // True when the topmost screen is of this kind.
    static bool topIs(Kind kind);
    // The screen's controls act: it is on top and up.
    static bool acts(const engine::Node* screen);
    // A screen above this one is opening or up (a dialog over it, say).
    static bool coveredAbove(const engine::Node* screen);
    // The home's controls, grid and carousel take nothing while true.
    static bool isHomeCovered();
    static bool empty();
    static const std::vector<Entry>& entries();

    // Runs `open` now when no screen is in the register, else at the first
    // frame after the last one has gone. The wait is a timer of `owner` under
    // `key`, so it ends with the owner; asking again replaces it.
    static void openWhenClear(engine::Node* owner, const std::string& key, const std::function<void()>& open);

    // A new process: nothing is up (tests, the monkey's relaunch).
    static void reset();

    static const char* kindName(Kind kind);
    static const char* stateName(State state);
};
