// Touch and the listener objects.
#include "engine/Event.h"

#include <new>

namespace engine {

// Tracks a touch's start, previous and current points, and makes autoreleased listeners, null when
// allocation fails. A start sets all three points alike; later updates move the current point into
// previous_ and leave start_ alone.
void Touch::setTouchInfo(int id, const Vec2& location, bool isStart) {
    id_ = id;
    if (isStart) {
        start_ = previous_ = location_ = location;
    } else {
        previous_ = location_;
        location_ = location;
    }
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new (std::nothrow) EventListenerTouchOneByOne();
    if (l) l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new (std::nothrow) EventListenerKeyboard();
    if (l) l->autorelease();
    return l;
}

}  // namespace engine
