// ActionManager: steps running actions after the timers of each frame.
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Check.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
    if (!ENGINE_CHECK(action && target,
                      "ACTION: addAction without an action or a target ignored; pass both, or call "
                      "runAction() on the target"))
        return;
    for (const Entry& e : actions_) {
        if (!ENGINE_CHECK(e.action != action || e.removed,
                          "ACTION: an action runs on one target at a time; runAction ignored; run a clone() "
                          "of it, or a new one, on each further target"))
            return;
    }
    action->retain();
    target->retain();
    actions_.push_back(Entry{action, target, true, false});
    action->startWithTarget(target);
}

// Removal marks the entry and stops the action. During update() the erasing waits for the sweep at
// its end, because erasing now would shift the indices that loop uses.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Entry& e : actions_) {
        if (e.action == action && !e.removed) {
            e.removed = true;
            action->stop();
        }
    }
    if (!updating_) sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    bool any = false;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].target == target && !actions_[i].removed) {
            actions_[i].removed = true;
            actions_[i].action->stop();
            any = true;
        }
    }
    if (any && !updating_) sweep();
}

// Stops every action of the target with this tag, not just the first.
void ActionManager::removeActionByTag(int tag, Node* target) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        Entry& e = actions_[i];
        if (e.target == target && !e.removed && e.action->getTag() == tag) {
            e.removed = true;
            e.action->stop();
        }
    }
    if (!updating_) sweep();
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return size_t(std::count_if(actions_.begin(), actions_.end(),
                                [&](const Entry& e) { return e.target == target && !e.removed; }));
}

size_t ActionManager::size() const {
    return size_t(std::count_if(actions_.begin(), actions_.end(), [](const Entry& e) { return !e.removed; }));
}

// Called before the frame's input and timers: actions added between frames are stepped in this
// frame, those added by its input or timers from the next one.
void ActionManager::beginFrame() {
    for (Entry& e : actions_) e.fresh = false;
}

void ActionManager::update(float dt) {
    // A callback that calls update() again must not step the actions twice.
    if (updating_) return;
    updating_ = true;
    const size_t count = actions_.size();
    for (size_t i = 0; i < count && i < actions_.size(); ++i) {
        if (actions_[i].removed || actions_[i].fresh) continue;
        // Entries are only appended during the update, so i stays valid; the
        // action and its target are kept alive by the entry until the sweep.
        Action* action = actions_[i].action;
        action->step(dt);
        // Looked up again by index because step() may have appended entries and moved the vector's
        // storage. The removed check avoids a second stop() when the action was removed from
        // inside its own step.
        if (!actions_[i].removed && action->isDone()) {
            actions_[i].removed = true;
            action->stop();
        }
    }
    for (Entry& e : actions_) e.fresh = false;
    // Cleared before the sweep, so a node destructor that removes actions gets them swept at once.
    updating_ = false;
    sweep();
}

void ActionManager::removeAllActions() {
    for (Entry& e : actions_) {
        if (!e.removed) {
            e.removed = true;
            e.action->stop();
        }
    }
    if (!updating_) sweep();
}

void ActionManager::sweep() {
    // Erase first, release afterwards: a release may destroy a node whose
    // destructor calls back into the manager.
    std::vector<Entry> done;
    // The partition is stable, so the remaining actions keep the order in which they were added.
    auto keep =
        std::stable_partition(actions_.begin(), actions_.end(), [](const Entry& e) { return !e.removed; });
    done.assign(keep, actions_.end());
    actions_.erase(keep, actions_.end());
    for (Entry& e : done) {
        e.action->release();
        e.target->release();
    }
}

}  // namespace engine
