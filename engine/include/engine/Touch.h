// Touch: one finger's touch, as listeners receive it.
//
// Locations are in design points, origin at the bottom left. The dispatcher
// makes one Touch when a finger comes down, updates it as the finger moves
// and lets go of it when the touch ends; a listener that keeps it retains it.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void setTouchInfo(int id, const Vec2& location, bool isStart);

private:
    int id_ = 0;
    Vec2 location_, start_, previous_;
};

}  // namespace engine
