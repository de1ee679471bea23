// Event and KeyCode: what input handlers receive besides the Touch.
//
// The input API is split by class: Touch.h, EventListener.h and
// EventDispatcher.h (which also holds the rules of dispatch); this header
// includes them all.
#pragma once

namespace engine {

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

// Key codes. BACK is the device's back key (Escape and Backspace on the
// desktop); the numeric values are part of the log lines the app writes.
enum class KeyCode : int {
    NONE = 0,
    BACK = 6,
    MENU = 15,
    VOLUME_UP = 24,
    VOLUME_DOWN = 25,
    ENTER = 35,
    SPACE = 59,
    HOME = 3,
    LEFT = 26,
    RIGHT = 27,
    UP = 28,
    DOWN = 29,
    A = 124,
};

}  // namespace engine

// The rest of the input API, for the files that include only this header.
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Touch.h"
