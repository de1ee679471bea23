// ScrollView: shows a container through a view rectangle and scrolls it.
//
// The container is placed by its bottom-left corner at the content offset,
// in the scroll view's own coordinates (whatever anchor and position the
// container had before). Limits: horizontal offset x from (view width -
// container width) up to 0; vertical offset y from (view height - container
// height) up to 0. A container smaller than the view gets its minimum
// (vertical content then sits at the top of the view).
//  - bounce off: every offset, set or dragged, is clamped to the limits.
//  - bounce on: a set offset is taken as given; a drag may pass the limits and
//    the view settles back inside them after release.
// Touch: when the touch switch is on, a touch that begins inside the view
// rectangle is claimed (never swallowed). isDragging() is true while a
// claimed touch lasts. Moves drag the container along the scroll direction.
// A touch must move 8 points along the scroll direction before it drags; the
// content then follows the finger exactly. After release the content keeps
// the finger's speed (measured over the last 0.1 s of the drag) and slows by
// a factor 0.95 per 1/60 s (frame-rate independent) until it is under 60
// points/s. With bounce on, content past a limit slows much faster and then
// settles back inside the limits over 0.2 s (also after a release without
// speed). A touch on the view stops a deceleration. setContentOffset(o, true)
// animates over 0.15 s.
// Turning the touch switch off drops the claimed touch at once (dragging
// ends, no deceleration). Children are clipped to the view rectangle when
// drawn.
#pragma once

#include <utility>
#include <vector>

#include "engine/Node.h"

namespace engine {

class ScrollView;
class EventListenerTouchOneByOne;

// Told of every change of the content offset: a drag, a deceleration or
// bounce step, each frame of an animated offset and a set offset.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Node {
public:
    enum class Direction { HORIZONTAL, VERTICAL, BOTH };

    // The container is retained and added as the only scrolling child; a null
    // container creates an empty Layer.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& s);
    const Size& getViewSize() const { return viewSize_; }
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    // Not retained: a delegate that dies first must be unset (null) before.
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Sets the offset at once (clamped when bounce is off); stops a running
    // deceleration and offset animation.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Animates the offset linearly over `duration` s (an action on the
    // container; a later set or animation replaces it).
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    // The container's bottom-left corner in the view's coordinates.
    Vec2 getContentOffset() const;
    // The limits of the offset (see above), with the container's scale.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    bool isDragging() const { return dragging_; }
    // True while decelerating or animating the offset.
    bool isScrolling() const;
    // True while an animated offset (setContentOffsetInDuration) runs.
    bool isAnimatingOffset() const { return animating_; }

    // View rectangle in world coordinates.
    Rect getViewRect() const;

    void onEnter() override;
    void onExit() override;
    ~ScrollView() override;

protected:
    ScrollView();

private:
    bool onTouchBegan(class Touch* t);
    void onTouchMoved(class Touch* t);
    void onTouchEnded(class Touch* t);
    void onTouchCancelled(class Touch* t);
    void decelerate(float dt);
    void relocateContainer(bool animated);
    Vec2 clampOffset(const Vec2& o) const;
    void notifyScroll();
    void stopDeceleration();
    void stopAnimatedOffset();
    void recordSample(const Vec2& offset);
    Vec2 releaseVelocity() const;

    Size viewSize_;
    Node* container_ = nullptr;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    bool touchEnabled_ = true;
    bool dragging_ = false;
    bool touchMoved_ = false;
    int touchId_ = -1;
    Vec2 touchPoint_;
    // Deceleration velocity, points per second.
    Vec2 scrollDistance_;
    bool decelerating_ = false;
    bool animating_ = false;
    // Recent (time, offset) pairs of the drag, for the release velocity.
    std::vector<std::pair<double, Vec2>> samples_;
    // Retained by the scroll view; registered while it is running.
    EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace engine
