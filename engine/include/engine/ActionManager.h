// ActionManager: owns the running actions and steps them.
//
// The Director steps it every frame after the timers. From addAction until
// the action is done or removed it retains the action and the action's
// target. Removing during update() is safe (entries are marked, then swept
// after the pass), and an action added during a frame takes its first step
// in the next one.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void update(float dt);
    // Actions added from now on take their first step in the next frame
    // (Director calls it first in a frame).
    void beginFrame();
    // Stops and drops every action (Director::reset).
    void removeAllActions();
    // Running actions (not counting those already stopped this frame).
    size_t size() const;

private:
    struct Entry {
        Action* action;
        Node* target;
        bool fresh;  // added during the current frame
        bool removed;
    };
    void sweep();
    std::vector<Entry> actions_;
    bool updating_ = false;
};

}  // namespace engine
