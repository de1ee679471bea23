// EventDispatcher: touch and keyboard dispatch in scene-graph priority.
#include <algorithm>

#include "engine/Check.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// Delivers touches and keys to listeners attached to nodes of the running scene, topmost node
// first. A touch listener whose began handler returns true enters claimers_, and only claimers
// hear of that touch's moves and its end or cancel; key events work out their receivers afresh
// each time. Handlers may add or remove listeners, so each dispatch walks a snapshot that holds
// references and tests each listener again before calling it. The dispatcher owns one reference
// per entry in listeners_ and another per entry in claimers_.
bool isLive(const EventListener* l) { return l->isEnabled() && l->getNode() && l->getNode()->isRunning(); }
}  // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!ENGINE_CHECK(listener && node,
                      "EVENT: listener registration without a listener or a node ignored; pass both"))
        return;
    if (!ENGINE_CHECK(std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end(),
                      "EVENT: listener already registered; ignored; create a new listener for each node"))
        return;
    // The reference for listeners_, given back by forget().
    listener->retain();
    listener->node_ = node;
    listener->removed_ = false;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) forget(listener);
}

// Matches are gathered first because forget() erases from listeners_, which would upset a loop
// running over it.
void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<EventListener*> mine;
    for (EventListener* l : listeners_)
        if (l->node_ == node) mine.push_back(l);
    for (EventListener* l : mine) forget(l);
}

// The listener must be in listeners_, since that entry's reference is dropped here. removed_ makes
// a dispatch already under way skip it. The last release comes at the end because it may destroy
// the listener.
void EventDispatcher::forget(EventListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    auto claimed = std::find(claimers_.begin(), claimers_.end(), listener);
    if (claimed != claimers_.end()) {
        claimers_.erase(claimed);
        listener->release();
    }
    listener->removed_ = true;
    listener->node_ = nullptr;
    listener->release();
}

size_t EventDispatcher::listenerCount() const { return listeners_.size(); }

// A touch in progress is dropped silently: no cancel handler runs.
void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all(listeners_);
    for (EventListener* l : all) forget(l);
    for (EventListenerTouchOneByOne* l : claimers_) l->release();
    claimers_.clear();
    if (touch_) touch_->release();
    touch_ = nullptr;
}

// Lists listeners in draw order: children with negative z, the node itself, then the other
// children. With children at z -1, 0 and 2, the node comes second. i carries on from the first
// loop to the last, which relies on the children being sorted by z.
void EventDispatcher::collect(Node* node, bool touch, std::vector<EventListener*>& out) const {
    const auto& kids = node->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], touch, out);
    // listeners_ is in registration order.
    for (EventListener* l : listeners_) {
        if (l->node_ != node || l->removed_ || !l->enabled_) continue;
        bool isTouch = dynamic_cast<EventListenerTouchOneByOne*>(l) != nullptr;
        if (isTouch == touch) out.push_back(l);
    }
    for (; i < kids.size(); ++i) collect(kids[i], touch, out);
}

std::vector<EventListener*> EventDispatcher::listenersInPriorityOrder(bool touch) const {
    std::vector<EventListener*> out;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || listeners_.empty()) return out;
    collect(scene, touch, out);
    // Draw order reversed: the node drawn last (on top) is asked first, and
    // of two listeners on one node the later one.
    std::reverse(out.begin(), out.end());
    return out;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    // One finger at a time: a new touch cancels one still in progress.
    if (touch_) endTouch(touch_->getId(), touch_->getLocation(), true);
    touch_ = new Touch();
    touch_->setTouchInfo(id, location, true);
    // Keeps the touch alive through the loop even if a handler ends it and touch_ lets go.
    RefPtr<Touch> touch(touch_);
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : listenersInPriorityOrder(true)) order.emplace_back(l);
    for (auto& ref : order) {
        // The cast holds because collect() picked these with a dynamic_cast to this type.
        auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
        if (l->removed_ || !isLive(l) || !l->onTouchBegan) continue;
        // The handler may remove the node from the scene; this keeps it alive until the call
        // returns.
        RefPtr<Node> holdNode(l->node_);
        auto began = l->onTouchBegan;  // the handler may reassign itself
        Event event;
        bool claimed = began(touch.get(), &event);
        // A listener that unregistered itself in its handler must not become a claimer: forget()
        // has already run for it and would not take it out again.
        if (claimed && !l->removed_) {
            l->retain();
            claimers_.push_back(l);
        }
        // Claiming alone does not stop the search: without swallowing, listeners further down are
        // asked too and may claim the same touch. A stopped event ends it whether claimed or not.
        if ((claimed && l->isSwallowTouches()) || event.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    if (!touch_) return;
    touch_->setTouchInfo(id, location, false);
    RefPtr<Touch> touch(touch_);
    // A copy, since a handler may cancel the touch or remove listeners and so change claimers_.
    // Claimers are called in the order they claimed.
    std::vector<RefPtr<EventListenerTouchOneByOne>> order(claimers_.begin(), claimers_.end());
    for (auto& l : order) {
        if (l->removed_ || !isLive(l.get()) || !l->onTouchMoved) continue;
        RefPtr<Node> holdNode(l->node_);
        auto moved = l->onTouchMoved;
        Event event;
        moved(touch.get(), &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) { endTouch(id, location, false); }

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) { endTouch(id, location, true); }

void EventDispatcher::cancelTouchInProgress() {
    if (touch_) endTouch(touch_->getId(), touch_->getLocation(), true);
}

// Shared end of a touch, for both finish and cancel. touch_ and claimers_ are emptied before any
// handler runs, so a nested cancel finds nothing to do and no claimer is told twice.
void EventDispatcher::endTouch(int id, const Vec2& location, bool cancelled) {
    if (!touch_) return;
    touch_->setTouchInfo(id, location, false);
    RefPtr<Touch> touch(touch_);
    touch_->release();
    touch_ = nullptr;
    // The claimers' retains move into this snapshot and are dropped after.
    std::vector<EventListenerTouchOneByOne*> order;
    order.swap(claimers_);
    for (EventListenerTouchOneByOne* l : order) {
        auto handler = cancelled ? l->onTouchCancelled : l->onTouchEnded;
        if (l->removed_ || !isLive(l) || !handler) continue;
        RefPtr<Node> holdNode(l->node_);
        Event event;
        handler(touch.get(), &event);
    }
    // Every claim is released here, including those of listeners skipped above because they were
    // removed or disabled. forget() could not release them, as claimers_ was already empty.
    for (EventListenerTouchOneByOne* l : order) l->release();
}

void EventDispatcher::dispatchKeyPressed(KeyCode code) {
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : listenersInPriorityOrder(false)) order.emplace_back(l);
    for (auto& ref : order) {
        // collect() divides listeners into touch and everything else, so this cast relies on
        // keyboard listeners being the only other kind.
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        if (l->removed_ || !isLive(l) || !l->onKeyPressed) continue;
        RefPtr<Node> holdNode(l->node_);
        auto handler = l->onKeyPressed;
        Event event;
        handler(code, &event);
        if (event.isStopped()) break;
    }
}

// Not tied to the press: a listener may get a release whose press was stopped before reaching it.
void EventDispatcher::dispatchKeyReleased(KeyCode code) {
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : listenersInPriorityOrder(false)) order.emplace_back(l);
    for (auto& ref : order) {
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        if (l->removed_ || !isLive(l) || !l->onKeyReleased) continue;
        RefPtr<Node> holdNode(l->node_);
        auto handler = l->onKeyReleased;
        Event event;
        handler(code, &event);
        if (event.isStopped()) break;
    }
}

}  // namespace engine
