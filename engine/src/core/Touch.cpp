// A finger's touch: where it started, where it was, where it is.
#include "engine/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& location, bool isStart) {
    id_ = id;
    if (isStart) {
        start_ = previous_ = location_ = location;
    } else {
        previous_ = location_;
        location_ = location;
    }
}

}  // namespace engine
