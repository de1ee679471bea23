// Node: hierarchy, geometry, transforms, and the node's share of timers,
// actions and listeners.
#include "engine/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/Action.h"
#include "engine/Check.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// Global so that insertion order is total even across re-parenting.
unsigned long g_nextArrival = 1;
// One counter for all nodes: two equal readings of getDrawnStateGeneration() mean that
// markDrawnStateChanged() did not run in between, but a difference does not tell which node
// changed.
uint64_t g_drawnState = 1;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

Node::Node() = default;

// Timers, actions and listeners are registered under this address, so they are dropped before the
// memory goes. Children get neither onExit() nor cleanup() from here; they only lose their parent
// and one reference.
Node::~Node() {
    Director* d = Director::getInstance();
    d->getScheduler()->unscheduleAllForOwner(this);
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> kids;
    kids.swap(children_);
    for (Node* c : kids) {
        // Cleared before the release because a child that someone else retains lives on and would
        // keep pointing at a dead parent.
        c->parent_ = nullptr;
        c->release();
    }
}

Node* Node::create() { return initOrRelease(new (std::nothrow) Node()); }

bool Node::init() { return true; }

uint64_t Node::getDrawnStateGeneration() { return g_drawnState; }

void Node::markDrawnStateChanged() { ++g_drawnState; }

// --- geometry ---------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    // The setters compare exactly and return early, so writing the same value again neither
    // recomputes the transform nor advances the drawn-state generation.
    if (p.x == position_.x && p.y == position_.y) return;
    position_ = p;
    setTransformDirty();
}

void Node::setAnchorPoint(const Vec2& a) {
    if (a.x == anchor_.x && a.y == anchor_.y) return;
    anchor_ = a;
    setTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    setTransformDirty();
}

void Node::setContentSize(const Size& s) {
    // The size matters to the transform because the anchor is a fraction of it: anchor (0.5, 0.5)
    // on a 200 x 100 node puts the pivot at (100, 50).
    if (s.width == contentSize_.width && s.height == contentSize_.height) return;
    contentSize_ = s;
    setTransformDirty();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    setTransformDirty();
}

void Node::setScaleX(float sx) { setScale(sx, scaleY_); }

void Node::setScaleY(float sy) { setScale(scaleX_, sy); }

float Node::getScale() const {
    // Where asserts are compiled out, unequal scales go unnoticed and the x scale is returned.
    assert(scaleX_ == scaleY_ && "getScale() on a node with different x and y scale");
    return scaleX_;
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    setTransformDirty();
}

// Changes this node's own flag only. Descendants keep theirs and count as hidden through the walk
// in isShown(); timers and actions are not paused.
void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    markDrawnStateChanged();
}

bool Node::isShown() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setOpacity(uint8_t o) {
    if (o == opacity_) return;
    opacity_ = o;
    markDrawnStateChanged();
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    // Rounds down at each level: 128 under a parent of 128 gives 128 * 128 / 255 = 64, and a
    // grandparent of 128 brings that to 32. An opaque ancestor (255) leaves the value as it is.
    for (const Node* n = parent_; n; n = n->parent_) value = value * n->opacity_ / 255u;
    return uint8_t(value);
}

void Node::setLocalZOrder(int z) {
    if (localZ_ == z) return;
    localZ_ = z;
    // Only flags the parent; the sort waits for the next getChildren(). The arrival number stays,
    // so a node that returns to an earlier z also returns to its earlier place among its siblings.
    if (parent_) parent_->childrenDirty_ = true;
    markDrawnStateChanged();
}

// Descendants need no flag of their own: their cached transforms are relative to their parents,
// and world transforms are composed anew on each call.
void Node::setTransformDirty() {
    transformDirty_ = true;
    markDrawnStateChanged();
}

// --- hierarchy --------------------------------------------------------------

void Node::addChild(Node* child) {
    // A null child is passed on rather than dropped here, so that the three-argument overload
    // reports it.
    if (child)
        addChild(child, child->localZ_, child->tag_);
    else
        addChild(child, 0, INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!ENGINE_CHECK(child,
                      "NODE: addChild with a null child on %s ignored; pass a node (a create() that failed "
                      "returned null)",
                      getClassName().c_str()))
        return;
    if (!ENGINE_CHECK(!child->parent_,
                      "NODE: %s already has a parent; addChild ignored; call removeFromParent() on it first, "
                      "or add a new node",
                      child->getClassName().c_str()))
        return;
    // Starts at this node, so adding a node to itself is refused too. A cycle would make every
    // walk up parent_, such as isShown() or getScene(), run forever.
    for (const Node* n = this; n; n = n->parent_) {
        if (!ENGINE_CHECK(n != child,
                          "NODE: adding %s below itself ignored; add it to a node outside its own subtree",
                          child->getClassName().c_str()))
            return;
    }
    // The parent's own reference, given back in detachChild(), removeAllChildrenWithCleanup() or
    // the destructor.
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->tag_ = tag;
    // Numbered anew on each add, so a child that is removed and added again sorts after the
    // siblings with the same z.
    child->orderOfArrival_ = g_nextArrival++;
    children_.push_back(child);
    childrenDirty_ = true;
    markDrawnStateChanged();
    // Comes last so that onEnter() finds the parent, z order and tag in place. Under a parent that
    // is not running, the child enters later, from the parent's own onEnter().
    if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only, in sorted order: among equal tags the lowest z wins, then the
    // earliest arrival.
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // std::sort is not stable, so the unique arrival number settles ties. Children with (z,
    // arrival) of (0, 7), (-1, 9) and (0, 5) end up as 9, 5, 7.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// Returns the live vector, not a copy. Adding or removing a child, or a later call that sorts
// again, disturbs a loop over it; code that calls overridable methods per child should copy first,
// as onEnter() does.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so this node can be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, size_t(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* c = getChildByTag(tag);
    if (c) removeChild(c, cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Keep the child alive through onExit/cleanup overrides that may touch it.
    RefPtr<Node> hold(child);
    // onExit() and cleanup() run while the child is still linked, so overrides can still reach the
    // parent and the scene.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit overrides may have reordered or removed children meanwhile.
    if (index >= children_.size() || children_[index] != child) {
        auto it = std::find(children_.begin(), children_.end(), child);
        // An override has already removed the child, and that nested call gave back the parent's
        // reference; a second release would be one too many.
        if (it == children_.end()) return;
        index = size_t(it - children_.begin());
    }
    // Erasing keeps the order of the rest, so the list need not be marked for sorting.
    children_.erase(children_.begin() + long(index));
    child->parent_ = nullptr;
    markDrawnStateChanged();
    child->release();
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> kids;
    // Emptied first, so callbacks cannot disturb the loop: a removeFromParent() from an onExit()
    // override finds nothing to remove, and a child added meanwhile lands in the fresh list and
    // stays.
    kids.swap(children_);
    childrenDirty_ = false;
    if (!kids.empty()) markDrawnStateChanged();
    for (Node* c : kids) {
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // The topmost node need not be a Scene; for a detached subtree the cast gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::onEnter() {
    // Set before the children are visited, so a child added by an override enters at once through
    // addChild(). The checks in the loop then skip it, as well as children removed meanwhile.
    running_ = true;
    // Copy: an onEnter override may add or remove children.
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    // Cleared first, so a child added during the exit does not enter.
    running_ = false;
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Stops the actions, timers and listeners of the whole subtree but leaves the hierarchy and
// running_ alone.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids) c->cleanup();
}

// --- transforms -------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    // Rotation and scale pivot on the anchor; the anchor also shifts the node
    // unless it is ignored for position (then the origin sits at position).
    float rad = rotation_ * kPi / 180.f;
    float cs = std::cos(rad), sn = std::sin(rad);
    if (rotation_ == 0.f) cs = 1.f, sn = 0.f;
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    // The pivot in the node's own points, before scale and rotation.
    Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 shift = ignoreAnchor_ ? ap : Vec2();
    // Chosen so that the pivot lands on the position. Size 100 x 50, anchor (0.5, 0.5), scale 2,
    // position (200, 100): the pivot is (50, 25), tx = 200 - 100 = 100 and ty = 100 - 50 = 50, so
    // the point (50, 25) maps to (200, 100).
    t.tx = position_.x + shift.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y + shift.y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The node's own transform applies first, then each parent's outward; swapping the operands
    // would change the result.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// In the parent's coordinates and from the node's own content size; children that stick out are
// not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- actions ----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!ENGINE_CHECK(action,
                      "ACTION: runAction with a null action on %s ignored; pass an action (a create() that "
                      "failed returned null)",
                      getClassName().c_str()))
        return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- timers -----------------------------------------------------------------

void Node::schedule(const TimerCallback& cb, const std::string& key, float interval, unsigned int repeat,
                    float delay) {
    // Must be checked here: the lambda below makes a non-empty function, so the scheduler's own
    // check would not notice a missing callback.
    if (!ENGINE_CHECK(cb, "NODE: schedule \"%s\" without a callback ignored; pass the function to call",
                      key.c_str()))
        return;
    // The node stays alive while its callback runs, even if it removes itself.
    Node* self = this;
    // Captures a plain pointer on purpose: a RefPtr would keep the node alive as long as its
    // timer, and the destructor that drops the timers could not run.
    auto wrapped = [self, cb](float dt) {
        RefPtr<Node> hold(self);
        cb(dt);
    };
    Director::getInstance()->getScheduler()->schedule(wrapped, this, key, interval, repeat, delay);
}

void Node::schedule(const TimerCallback& cb, const std::string& key, float interval) {
    // The delay equals the interval, so an interval of 0.5 first fires after 0.5 s, not on the
    // next frame.
    schedule(cb, key, interval, REPEAT_FOREVER, interval);
}

void Node::scheduleOnce(const TimerCallback& cb, const std::string& key, float delay) {
    // A repeat count of 0 means the first run is the only one, so the interval is never used.
    schedule(cb, key, 0.f, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(this, key);
}

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForOwner(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

// --- debugging --------------------------------------------------------------

std::string Node::getClassName() const {
    // typeid on the object gives its dynamic type, so messages name the derived class.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it is freed here, after the copy into
    // name. On failure it is null, which free() accepts.
    std::free(demangled);
    size_t colon = name.rfind("::");
    // Keeps what follows the last "::", so "engine::Node" becomes "Node".
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace engine
