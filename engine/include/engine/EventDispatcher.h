// EventDispatcher: touch and keyboard input with scene-graph priority.
//
// Listeners are registered for a node. For every event the dispatcher asks
// the listeners of nodes in the running scene from the node drawn on top
// down to the node drawn first (reverse visit order: a node's own slot lies
// between its z < 0 children and the others). Listeners of nodes outside the
// running scene, and disabled listeners, are skipped. Two listeners on one
// node are asked in registration order, latest first.
//
// Touch (one finger at a time; the desktop and scripts only ever have one):
//  - onTouchBegan returns true to claim the touch: the claimer then receives
//    its moves, its end or its cancellation. Listeners that do not claim
//    receive nothing more of it.
//  - A claiming listener with swallow on stops lower listeners from seeing
//    the touch at all (they are not asked to begin).
//  - Handlers may add or remove listeners and nodes; a listener removed
//    during dispatch is not called again, and a listener added during
//    dispatch takes part from the next touch.
//  - A listener goes away with its node (node cleanup or destruction).
//  - A claimer that is disabled, or whose node has left the running scene,
//    receives nothing more of the touch. A touch-began while a touch is
//    still claimed first cancels that touch.
//  - The node of a listener is retained while its handler runs.
// Keyboard: onKeyReleased goes to every keyboard listener in priority order
// (keys are never swallowed).
// All locations are in design points, origin at the bottom left.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Types.h"

namespace engine {

class EventDispatcher {
public:
    // Retains the listener; it is removed with the node.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    size_t listenerCount() const;

    // Input entry points (the Director queues host input and calls these at
    // the input stage of a frame). Locations in design points.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyPressed(KeyCode code);
    void dispatchKeyReleased(KeyCode code);

    // Listeners in the order they would be asked now (tests).
    std::vector<EventListener*> listenersInPriorityOrder(bool touch) const;
    // Drops every listener and the touch in progress (Director::reset).
    void removeAllEventListeners();
    // True while some listener holds a claimed touch.
    bool hasClaimedTouch() const { return !claimers_.empty(); }
    // Ends the touch in progress, if any, as cancelled: its claimers get
    // onTouchCancelled and nothing more of it (a screen now covers it).
    void cancelTouchInProgress();

private:
    void collect(Node* node, bool touch, std::vector<EventListener*>& out) const;
    void forget(EventListener* listener);
    void endTouch(int id, const Vec2& location, bool cancelled);
    // All retained by the dispatcher; dispatch works on retained snapshots, so
    // handlers may add and remove listeners freely.
    std::vector<EventListener*> listeners_;
    std::vector<EventListenerTouchOneByOne*> claimers_;
    Touch* touch_ = nullptr;
    unsigned long nextOrder_ = 1;
};

}  // namespace engine
