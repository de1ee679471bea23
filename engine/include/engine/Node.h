// Node: the element of the scene graph.
//
// Conventions the screens rely on:
//  - position is in the parent's coordinates, y up, origin at the parent's
//    bottom-left corner; the anchor point is a fraction of the node's own
//    content size and the position is where that point sits.
//  - default anchor (0, 0) for plain nodes; Sprite, Label and MenuItem use
//    (0.5, 0.5). Layer, Scene, Menu and ScrollView ignore their anchor when
//    placed (ignoreAnchorPointForPosition), so they sit by their origin.
//  - children are drawn and hit-tested in z order, insertion order for equal z;
//    children with z < 0 are drawn before their parent, the rest after it.
//  - opacity (0..255) cascades: a node is drawn with the product of its own and
//    its ancestors' opacity; visibility hides the node and its subtree.
//  - a parent retains its children. removeFromParent() and the remove*
//    functions default to cleanup, which stops the actions and timers of the
//    removed subtree. Removing a node from inside its own callback (touch,
//    menu, timer, action end) is safe: the node lives until the callback
//    returns and the frame's pool drains.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Scene;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();

    // A counter that every change to what a renderer would draw moves on:
    // geometry, visibility, opacity, order and hierarchy of nodes, pictures,
    // tints, text, shapes, clips, the running scene and its fade. Hosts that
    // draw only when something changed compare it between frames. Setters
    // that leave a value as it was do not move it.
    static uint64_t getDrawnStateGeneration();
    // For drawn state kept outside Node's own setters.
    static void markDrawnStateChanged();

    // Two-phase creation: subclasses override init() and call the base first.
    virtual bool init();

    // --- geometry ------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    // When true the anchor does not shift the node (layers, scenes, menus).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    // Uniform scale; asserts in debug builds when x and y differ.
    float getScale() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise, as is usual for 2-D engines.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v);
    bool isVisible() const { return visible_; }
    // Visible and every ancestor visible.
    bool isShown() const;

    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    // Own opacity times every ancestor's, 0..255.
    uint8_t getDisplayedOpacity() const;

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }

    // --- hierarchy -----------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // First child with the tag, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children sorted in draw order (z, then insertion order).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // The scene this node is attached to, or null.
    Scene* getScene() const;
    // True while attached (through its ancestors) to the running scene.
    bool isRunning() const { return running_; }
    // Called when the node joins / leaves the running scene. Overrides must
    // call the base.
    virtual void onEnter();
    virtual void onExit();
    // Stops every action and timer of this node and its descendants, and
    // removes their event listeners. Called by removal with cleanup.
    virtual void cleanup();

    // --- transforms ----------------------------------------------------
    // Parent-space transform (cached, recomputed when geometry changes).
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Content rectangle (0,0,w,h) in parent coordinates.
    Rect getBoundingBox() const;
    // Content rectangle in world coordinates.
    Rect getWorldBoundingBox() const;

    // --- actions -------------------------------------------------------
    // Runs the action on this node (retains it and this node until it
    // finishes or is stopped). Returns it; null is ignored with one line.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    // Stops every running action of this node with the tag.
    void stopActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- timers --------------------------------------------------------
    // See Scheduler.h for the timing rules. Keys are per node: scheduling an
    // existing key replaces its interval, repeat and delay. Timers (and
    // actions) run whether or not the node is in the running scene; they stop
    // at cleanup. The node is retained while its callback runs.
    using TimerCallback = std::function<void(float)>;
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;
    // Runs `delay` s after now (0: next frame), then every `interval` s,
    // `repeat` more times (REPEAT_FOREVER for ever). "5 runs in all" = repeat 4.
    void schedule(const TimerCallback& cb, const std::string& key, float interval, unsigned int repeat,
                  float delay);
    // Every `interval` s for ever, first run after `interval`.
    void schedule(const TimerCallback& cb, const std::string& key, float interval);
    // Runs once, `delay` s from now (0: next frame).
    void scheduleOnce(const TimerCallback& cb, const std::string& key, float delay);
    // Safe from inside the callback itself.
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- debugging -----------------------------------------------------
    // Most specific class name, without namespace ("Sprite", "IntroduceLayer").
    std::string getClassName() const;
    // Picture shown (sprites, a menu item's normal image), "" otherwise.
    virtual std::string getDescriptionPicture() const { return {}; }
    // Text shown (labels), or empty and `hasText` false otherwise.
    virtual bool getDescriptionText(std::string& out) const {
        (void)out;
        return false;
    }

    ~Node() override;

protected:
    Node();
    // Marks the cached parent-space transform of this node stale (world
    // transforms are composed on demand, so children need no marking).
    void setTransformDirty();
    void sortChildrenIfNeeded() const;
    // Hook for subclasses whose content depends on opacity or visibility.
    virtual void onAttached() {}

private:
    friend class Scene;
    void setParent(Node* p) { parent_ = p; }
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    uint8_t opacity_ = 255;
    int tag_ = INVALID_TAG;
    std::string name_;
    int localZ_ = 0;
    unsigned long orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    // Cached parent-space transform; dirty when position, anchor, size, scale
    // or rotation changes.
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
};

// Finishes two-phase creation: `T* T::create() { return
// engine::initOrRelease(new (std::nothrow) T()); }`. Runs init(), or the
// `init(node)` given (an initWith...() with arguments); on success the node
// is autoreleased and returned, on a failed allocation or init it is
// released and null is returned.
template <class T, class Init>
T* initOrRelease(T* node, Init&& init) {
    if (node && init(node)) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

template <class T>
T* initOrRelease(T* node) {
    return initOrRelease(node, [](T* n) { return static_cast<Node*>(n)->init(); });
}

}  // namespace engine
