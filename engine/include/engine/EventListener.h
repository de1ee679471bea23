// Event listeners: the handlers a node registers with the EventDispatcher
// (see EventDispatcher.h for who is asked, in which order, and what a
// handler may do).
#pragma once

#include <functional>

#include "engine/Ref.h"

namespace engine {

class Event;
class Node;
class Touch;
enum class KeyCode : int;

// The base of the listeners: belongs to one node, which it does not retain
// (it goes away with the node).
class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

protected:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
    unsigned long order_ = 0;
};

// Touches, one finger at a time. onTouchBegan returns true to claim the
// touch; only a claimer receives its moves and its end or cancellation.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

// Keys; never swallowed.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

}  // namespace engine
