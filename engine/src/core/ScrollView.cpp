// ScrollView: dragging, deceleration, bounce and the animated offset.
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Action.h"
#include "engine/Check.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// How far a touch moves (points, along the scroll direction) before it drags,
// so that taps on the content stay taps.
constexpr float kMoveThreshold = 8.f;
// Speed kept per 1/60 s after release; applied as pow(k, dt * 60) so any
// frame rate decelerates alike.
constexpr float kDecelerationPerFrame = 0.95f;
// Extra slow-down per 1/60 s while the content is past a limit (bounce on).
constexpr float kOutsideDampingPerFrame = 0.6f;
// Below this speed (points/s, one point per 1/60 s frame) deceleration ends.
constexpr float kStopSpeed = 60.f;
// The release speed is measured over this last part of the drag; a finger
// that rested longer than this before lifting gives no speed.
constexpr double kVelocityWindow = 0.1;
// Duration of the settle back inside the limits (bounce on).
constexpr float kBounceDuration = 0.2f;
// Duration of setContentOffset(offset, true).
constexpr float kAnimatedOffsetDuration = 0.15f;
// Marks the offset animation among the container's actions, so that it can be stopped without
// touching the others.
constexpr int kOffsetActionTag = 0x5C011;
// Timer keys are matched together with their owner, so several scroll views can use the same ones.
const char* const kDecelerateKey = "ScrollView.decelerate";
const char* const kAnimateKey = "ScrollView.animate";

// Samples and releaseVelocity() must read the same clock, since only differences between its
// readings are used.
double now() { return Director::getInstance()->getTotalTime(); }
}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    // The listener's callbacks capture this, so it has to leave the dispatcher before the object
    // goes.
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
    // The container may outlive this view if someone else retains it, and the sequence running on
    // it ends in a callback that uses this. The pointer is still good here because ~Node()
    // releases the children only afterwards.
    if (container_) container_->stopActionByTag(kOffsetActionTag);
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return initOrRelease(new (std::nothrow) ScrollView(),
                         [&](ScrollView* v) { return v->initWithViewSize(viewSize, container); });
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setViewSize(viewSize);
    // A repeated init keeps the existing listener instead of retaining a second one.
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        if (!listener_) return false;
        listener_->retain();
        listener_->setSwallowTouches(false);
        listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
        listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    }
    if (!container) container = Layer::create();
    if (!container) return false;
    setContainer(container);
    // setContainer() refuses a node that already has a parent; the comparison turns that into a
    // failed init.
    return container_ == container;
}

void ScrollView::setViewSize(const Size& s) {
    viewSize_ = s;
    Node::setContentSize(s);
}

void ScrollView::setContainer(Node* container) {
    // Null is ignored, so a container can be replaced but not taken away through this method.
    if (!container || container == container_) return;
    if (!ENGINE_CHECK(!container->getParent(),
                      "SCROLLVIEW: the container already has a parent; ignored; pass a new node, or call "
                      "removeFromParent() on it first"))
        return;
    // Both stops act on the old container's movement, so they must come before container_ changes.
    if (container_) {
        stopAnimatedOffset();
        stopDeceleration();
        removeChild(container_, true);
    }
    // A plain pointer without a reference of its own; addChild() below takes the one that keeps
    // the container alive.
    container_ = container;
    // Placed by its bottom-left corner at the offset, whatever its anchor.
    container->setIgnoreAnchorPointForPosition(true);
    container->setPosition(Vec2());
    addChild(container);
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2();
    const Size& c = container_->getContentSize();
    // The offset at which the content's top right corner meets the view's. A view 300 wide over
    // content 1000 wide at scale 1 gives -700, so x runs from -700 to 0.
    return Vec2(viewSize_.width - c.width * container_->getScaleX(),
                viewSize_.height - c.height * container_->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(); }

Vec2 ScrollView::clampOffset(const Vec2& o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // The lower limit is applied last and wins when the content is smaller than the view. View
    // 300, content 200: the limits are 100 and 0, and any x becomes 100.
    return Vec2(std::max(lo.x, std::min(hi.x, o.x)), std::max(lo.y, std::min(hi.y, o.y)));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container_) return;
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedOffsetDuration);
        return;
    }
    stopAnimatedOffset();
    stopDeceleration();
    // With bounce on, the offset is taken as given, even outside the limits, and this call does
    // not start a settle.
    container_->setPosition(bounceable_ ? offset : clampOffset(offset));
    notifyScroll();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (!container_) return;
    if (duration <= 0.f) {
        // Passing false matters: the animated branch of setContentOffset() leads back here.
        setContentOffset(offset, false);
        return;
    }
    // The old sequence has to go first; its final callback would otherwise clear animating_ and
    // the timer in the middle of the new animation.
    stopAnimatedOffset();
    stopDeceleration();
    Vec2 target = bounceable_ ? offset : clampOffset(offset);
    auto* move = MoveTo::create(duration, target);
    auto* done = CallFunc::create([this]() {
        // Cleared before the notification, so the delegate sees isScrolling() as false at the last
        // position.
        animating_ = false;
        unschedule(kAnimateKey);
        notifyScroll();
    });
    auto* seq = Sequence::create({move, done});
    if (!seq) return;
    seq->setTag(kOffsetActionTag);
    animating_ = true;
    container_->runAction(seq);
    // The move action changes the container's position without going through this class, so a
    // timer tells the delegate on each frame while it runs.
    schedule([this](float) { notifyScroll(); }, kAnimateKey, 0.f, REPEAT_FOREVER, 0.f);
}

void ScrollView::stopAnimatedOffset() {
    if (!animating_) return;
    animating_ = false;
    if (container_) container_->stopActionByTag(kOffsetActionTag);
    unschedule(kAnimateKey);
}

void ScrollView::stopDeceleration() {
    if (!decelerating_) return;
    decelerating_ = false;
    // Despite its name this holds a speed in points per second, set from releaseVelocity().
    scrollDistance_ = Vec2();
    unschedule(kDecelerateKey);
}

// A drag under the finger does not count as scrolling here.
bool ScrollView::isScrolling() const { return decelerating_ || animating_; }

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // Ends the drag as a cancelled touch would. Later events of the same touch find dragging_
    // false and return; a deceleration already under way goes on.
    if (!enabled && dragging_) {
        dragging_ = false;
        touchMoved_ = false;
        samples_.clear();
        if (bounceable_) relocateContainer(true);
    }
}

Rect ScrollView::getViewRect() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height));
}

void ScrollView::onEnter() {
    Node::onEnter();
    if (listener_)
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                              this);
}

void ScrollView::onExit() {
    // With the listener removed below, the end of this touch will not be reported, and a leftover
    // dragging_ would refuse every later touch.
    dragging_ = false;
    touchMoved_ = false;
    samples_.clear();
    // The reference taken in initWithViewSize() keeps the listener alive, so the next onEnter()
    // can register it again.
    if (listener_) Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    Node::onExit();
}

bool ScrollView::onTouchBegan(Touch* t) {
    // While dragging_ is set a second finger is refused, so one touch drives the view at a time.
    if (!touchEnabled_ || dragging_ || !container_ || !isRunning() || !isShown()) return false;
    if (!getViewRect().containsPoint(t->getLocation())) return false;
    stopDeceleration();  // a finger on the content catches it
    dragging_ = true;
    touchMoved_ = false;
    touchId_ = t->getId();
    // Kept in node space, so the content follows the finger even when the view itself is scaled or
    // rotated.
    touchPoint_ = convertToNodeSpace(t->getLocation());
    samples_.clear();
    recordSample(getContentOffset());
    return true;
}

void ScrollView::onTouchMoved(Touch* t) {
    if (!dragging_ || !touchEnabled_ || !container_) return;
    Vec2 p = convertToNodeSpace(t->getLocation());
    Vec2 d = p - touchPoint_;
    // The locked axis is dropped before the threshold test: in a vertical view a move of (20, 5)
    // counts as 5 points and stays a tap.
    if (direction_ == Direction::HORIZONTAL) d.y = 0.f;
    if (direction_ == Direction::VERTICAL) d.x = 0.f;
    if (!touchMoved_) {
        // touchPoint_ stays at the start until the threshold is passed, so slow moves add up: at
        // 3, 6 and 9 points the third event starts the drag and shifts the content by all 9.
        if (d.length() < kMoveThreshold) return;
        touchMoved_ = true;
        stopAnimatedOffset();  // the finger takes over from an animation
    }
    touchPoint_ = p;
    Vec2 offset = getContentOffset() + d;
    if (!bounceable_) offset = clampOffset(offset);
    container_->setPosition(offset);
    // Records the clamped offset, so a finger pushing against a limit with bounce off builds up no
    // release speed.
    recordSample(offset);
    notifyScroll();
}

void ScrollView::onTouchEnded(Touch* t) {
    (void)t;
    if (!dragging_) return;
    dragging_ = false;
    // Must be read before the samples are cleared. A touch that never passed the threshold gives
    // no speed.
    Vec2 v = touchMoved_ ? releaseVelocity() : Vec2();
    touchMoved_ = false;
    samples_.clear();
    if (v.length() >= kStopSpeed) {
        scrollDistance_ = v;
        decelerating_ = true;
        schedule([this](float dt) { decelerate(dt); }, kDecelerateKey, 0.f, REPEAT_FOREVER, 0.f);
    } else if (bounceable_) {
        relocateContainer(true);
    }
}

void ScrollView::onTouchCancelled(Touch* t) {
    (void)t;
    if (!dragging_) return;
    dragging_ = false;
    touchMoved_ = false;
    samples_.clear();
    // A cancelled touch never coasts, however fast it moved; the content only settles back inside
    // the limits.
    if (bounceable_) relocateContainer(true);
}

void ScrollView::recordSample(const Vec2& offset) {
    double t = now();
    // With samples at 0, 0.05, 0.12 and now 0.16 s, the first is dropped because the second is
    // already 0.11 s old; the one at 0.05 stays as the base.
    samples_.emplace_back(t, offset);
    // Keep the window plus one older sample as the base of the measurement.
    while (samples_.size() > 2 && t - samples_[1].first > kVelocityWindow) samples_.erase(samples_.begin());
}

Vec2 ScrollView::releaseVelocity() const {
    if (samples_.size() < 2) return Vec2();
    const auto& last = samples_.back();
    // A resting finger adds no samples, so the age of the last one shows how long it has been
    // still.
    if (now() - last.first > kVelocityWindow) return Vec2();
    size_t base = 0;
    while (base + 1 < samples_.size() - 1 && last.first - samples_[base + 1].first >= kVelocityWindow) ++base;
    double span = last.first - samples_[base].first;
    // Samples with the same clock reading would lead to a division by zero.
    if (span <= 0.0) return Vec2();
    Vec2 d = last.second - samples_[base].second;
    // An offset change of -33 points over 0.11 s gives -300 points per second.
    return Vec2(float(d.x / span), float(d.y / span));
}

void ScrollView::decelerate(float dt) {
    if (!decelerating_ || !container_) {
        stopDeceleration();
        // stopDeceleration() returns early when the flag is already false, so the timer is removed
        // explicitly here.
        unschedule(kDecelerateKey);
        return;
    }
    Vec2 offset = getContentOffset() + scrollDistance_ * dt;
    float frames = dt * 60.f;
    // The step above used the speed before this slow-down. From 300 points/s, a 1/60 s frame moves
    // 5 points and leaves 285; a 1/30 s frame leaves 270.75, the same as two short ones.
    scrollDistance_ = scrollDistance_ * std::pow(kDecelerationPerFrame, frames);
    if (!bounceable_) {
        Vec2 c = clampOffset(offset);
        // Only the axis that hit its limit stops; the other keeps coasting.
        if (c.x != offset.x) scrollDistance_.x = 0.f;
        if (c.y != offset.y) scrollDistance_.y = 0.f;
        offset = c;
    } else if (clampOffset(offset) != offset) {
        // Together with the usual slow-down this keeps 0.95 * 0.6 = 0.57 per 1/60 s: 300 falls to
        // 171, 97 and then 56, below kStopSpeed after three frames.
        scrollDistance_ = scrollDistance_ * std::pow(kOutsideDampingPerFrame, frames);
    }
    container_->setPosition(offset);
    notifyScroll();
    if (scrollDistance_.length() < kStopSpeed) {
        stopDeceleration();
        if (bounceable_) relocateContainer(true);
    }
}

void ScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    Vec2 offset = getContentOffset();
    Vec2 inside = clampOffset(offset);
    // Already inside: no animation starts and the delegate is not called.
    if (inside == offset) return;
    if (animated) {
        setContentOffsetInDuration(inside, kBounceDuration);
    } else {
        container_->setPosition(inside);
        notifyScroll();
    }
}

void ScrollView::notifyScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

}  // namespace engine
