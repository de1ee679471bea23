// Actions: time-based changes run on a node with Node::runAction.
//
// Rules:
//  - create(), clone() and reverse() return new autoreleased actions: run
//    one or retain it in the frame it was made. A Sequence or RepeatForever
//    retains the actions given to it; they belong to it from then on.
//  - An action runs on one target; a running action retains its target and
//    is retained by the action manager (ActionManager.h) until it is done.
//    Create a new action for every runAction (actions are not shared between
//    targets; clone() makes the copy).
//  - Actions step after timers in each frame. The first step happens in the
//    frame after runAction, with that frame's dt. An action of duration d
//    reaches its end exactly at elapsed >= d (the end value is set exactly).
//  - Node cleanup (removal with cleanup) stops its actions at once; a
//    CallFunc that removes its own target is safe.
//  - Finite interval actions of duration 0 finish in their first step.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;

// The base of every action. The action manager calls startWithTarget once,
// then step() every frame until isDone(), then stop(); stop() also comes
// early when the action is removed or its target cleaned up.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // dt in seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // A new action that undoes this one (where it makes sense; null otherwise).
    virtual Action* reverse() const { return nullptr; }
    // A new action that does the same, not started.
    virtual Action* clone() const = 0;
    // Not retained by the action itself; null before the start and after stop().
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a duration; update(t) receives progress 0..1 (linear: no
// easing), exactly 1 at its last step.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0;
    float getElapsed() const { return elapsed_; }

protected:
    explicit FiniteTimeAction(float d);
    float duration_;
    float elapsed_ = 0.f;
    bool firstTick_ = true;
};

class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;
    Action* clone() const override;

protected:
    MoveBy(float d, const Vec2& delta) : FiniteTimeAction(d), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

protected:
    MoveTo(float d, const Vec2& p) : FiniteTimeAction(d), end_(p) {}
    Vec2 end_;
    Vec2 start_;
};

// Multiplies the target's scale by s over the duration.
class ScaleBy : public FiniteTimeAction {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Divides by the same factor over the same duration.
    Action* reverse() const override;
    Action* clone() const override;

protected:
    ScaleBy(float d, float sx, float sy) : FiniteTimeAction(d), deltaX_(sx), deltaY_(sy) {}
    float deltaX_, deltaY_;
    float startX_ = 1.f, startY_ = 1.f;
};

// Rotates to an absolute angle in degrees. The start angle is first reduced
// modulo 360 into [0, 360). A target within one turn (|degrees| < 360) is
// reached the short way round (the difference is brought into [-180, 180)).
// A target of a full turn or more asks for the turns: the node turns from its
// reduced start to exactly that angle, so RotateTo(3, 1000) turns 1000 degrees
// from 0, and repeated for ever keeps spinning (720 degrees per run from 280).
class RotateTo : public FiniteTimeAction {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

protected:
    RotateTo(float d, float a) : FiniteTimeAction(d), end_(a) {}
    float end_;
    float start_ = 0.f;
    float diff_ = 0.f;
};

// Runs its actions one after another; the leftover time of one step is
// carried into the next action, so a CallFunc after a move runs in the frame
// the move ends. It is driven by step(); update(t) does nothing.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float t) override;
    Action* reverse() const override;
    Action* clone() const override;
    ~Sequence() override;

protected:
    Sequence();
    std::vector<FiniteTimeAction*> actions_;
    size_t current_ = 0;
    bool done_ = false;
    bool currentStarted_ = false;
};

// Calls a function once, as an instant action.
class CallFunc : public FiniteTimeAction {
public:
    static CallFunc* create(const std::function<void()>& fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

protected:
    explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool called_ = false;
};

// Restarts its inner action every time it ends, for ever.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    Action* clone() const override;
    FiniteTimeAction* getInnerAction() const { return inner_; }
    ~RepeatForever() override;

protected:
    RepeatForever() = default;
    FiniteTimeAction* inner_ = nullptr;
};

}  // namespace engine
