// The listener objects.
#include "engine/EventListener.h"

#include <new>

namespace engine {

// Creates touch and keyboard listeners owned by the autorelease pool, so a caller must retain or
// register one to keep it; failed allocation gives null.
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
