// Layer: a full-window container, placed by its origin, that can be modal.
#pragma once

#include "engine/Node.h"

namespace engine {

class EventListenerTouchOneByOne;

// Plain layer; its content size is the window (design) size unless set.
//
// A modal layer covers what is drawn beneath it: while it is running and
// shown it claims and swallows every touch that begins on its area (its
// content rectangle in the world, right and top edges excluded), after its
// own children had theirs, so its menus and scroll views still work and
// nothing beneath sees the touch. Entering the running scene as a modal
// layer, or becoming modal while running, cancels the touch in progress
// (every claimer gets onTouchCancelled): what lay under the finger is covered
// now. Use it for every screen that covers another.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    void setModal(bool modal);
    bool isModal() const { return modal_; }

    void onEnter() override;
    void onExit() override;

private:
    bool coversPoint(const Vec2& worldPoint) const;
    void registerModalListener();

    bool modal_ = false;
    // Retained; registered while the layer is running and modal.
    EventListenerTouchOneByOne* modalListener_ = nullptr;
};

}  // namespace engine
