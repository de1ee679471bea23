// The actions: interval actions driven by elapsed time, Sequence,
// CallFunc and RepeatForever.
#include "engine/Action.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Check.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace {
// Float frame times add up a hair short of a round duration (six 1/60 s
// frames against 0.1 s); this much counts as reached.
constexpr float kTolerance = 1e-5f;

// Gives the creation reference to the autorelease pool, so an action that nobody retains goes at
// the next drain. ActionManager, Sequence and RepeatForever each retain what they keep.
template <class T>
T* autoreleased(T* a) {
    if (a) a->autorelease();
    return a;
}
}  // namespace

void Action::startWithTarget(Node* target) { target_ = target; }

// FiniteTimeAction, Sequence and RepeatForever return from step() at once while target_ is null.
// That is also how their loops notice a stop made from inside a callback.
void Action::stop() { target_ = nullptr; }

// --- FiniteTimeAction -------------------------------------------------------

FiniteTimeAction::FiniteTimeAction(float d) : duration_(d > 0.f ? d : 0.f) {}

// Resets the clock, so one object can run again and again, as RepeatForever needs.
void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
}

// Adds dt to the elapsed time and hands update() the fraction done: 0.5 s into 2 s gives 0.25. A
// negative dt counts as 0. The last step, and the first one of a zero-length action, passes
// exactly 1, so subclasses can land on their end value.
void FiniteTimeAction::step(float dt) {
    if (!target_) return;
    firstTick_ = false;
    elapsed_ += std::max(dt, 0.f);
    float t = 1.f;
    if (duration_ > 0.f && elapsed_ + kTolerance < duration_) t = std::min(1.f, elapsed_ / duration_);
    update(t);
}

// Without firstTick_ a zero-length action would count as done before its single update() had run.
bool FiniteTimeAction::isDone() const { return !firstTick_ && elapsed_ + kTolerance >= duration_; }

// --- MoveBy / MoveTo --------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new (std::nothrow) MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Moves made by others meanwhile are kept (actions stack additively).
    Vec2 current = target_->getPosition();
    // Shifts the start by whatever others moved the node since the last update. With start 0 and
    // delta 100, half way sets 50; if someone then moves the node to 60, start becomes 10 and the
    // move ends at 110.
    start_ += current - previous_;
    Vec2 p = t >= 1.f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

Action* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

Action* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new (std::nothrow) MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // Works from the start taken in startWithTarget(), so unlike MoveBy it overwrites moves made
    // by others meanwhile and ends exactly on end_.
    target_->setPosition(t >= 1.f ? end_ : start_ + (end_ - start_) * t);
}

Action* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

// --- ScaleBy ----------------------------------------------------------------

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return autoreleased(new (std::nothrow) ScaleBy(duration, sx, sy));
}

void ScaleBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleBy::update(float t) {
    if (!target_) return;
    // The deltas are factors on the scale at the start: from 2 with a factor of 1.5 the end is 3,
    // and half way gives 2.5.
    float endX = startX_ * deltaX_, endY = startY_ * deltaY_;
    if (t >= 1.f)
        target_->setScale(endX, endY);
    else
        target_->setScale(startX_ + (endX - startX_) * t, startY_ + (endY - startY_) * t);
}

Action* ScaleBy::reverse() const {
    if (!ENGINE_CHECK(
            deltaX_ != 0.f && deltaY_ != 0.f,
            "ACTION: ScaleBy by 0 has no reverse; reverse() gives null; scale by a factor other than 0"))
        return nullptr;
    return ScaleBy::create(duration_, 1.f / deltaX_, 1.f / deltaY_);
}

Action* ScaleBy::clone() const { return ScaleBy::create(duration_, deltaX_, deltaY_); }

// --- RotateTo ---------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new (std::nothrow) RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Brings the start into 0 up to 360, since fmod keeps the sign: -90 becomes 270 and 450
    // becomes 90.
    start_ = std::fmod(target->getRotation(), 360.f);
    if (start_ < 0.f) start_ += 360.f;
    if (std::fabs(end_) >= 360.f) {
        // A target of a full turn or more asks for the turns themselves.
        diff_ = end_ - start_;
        return;
    }
    // Picks the shorter way round, from -180 up to but not including 180. From 350 to 10 the raw
    // difference is -340, which becomes +20; exactly half a turn always goes the negative way.
    float diff = std::fmod(end_ - start_, 360.f);
    if (diff >= 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    diff_ = diff;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The final rotation can differ from end_ by a full turn: from 350 to 10 the node ends at 370.
    target_->setRotation(t >= 1.f ? start_ + diff_ : start_ + diff_ * t);
}

Action* RotateTo::clone() const { return RotateTo::create(duration_, end_); }

// --- Sequence ---------------------------------------------------------------

Sequence::Sequence() : FiniteTimeAction(0.f) {}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    Sequence* s = new (std::nothrow) Sequence();
    if (!s) return nullptr;
    for (FiniteTimeAction* a : actions) {
        if (!ENGINE_CHECK(a,
                          "ACTION: null action in a Sequence skipped; pass only actions (a create() that "
                          "failed returned null)"))
            continue;
        a->retain();
        s->actions_.push_back(a);
        s->duration_ += a->getDuration();
    }
    return autoreleased(s);
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    done_ = false;
    currentStarted_ = false;
    // Start the first one now so that it sees the target as it is at runAction.
    if (!actions_.empty()) {
        actions_[0]->startWithTarget(target);
        currentStarted_ = true;
    }
}

// Runs as many children as dt covers, passing on the time each one leaves over. With children of
// 0.1 s and 0.2 s, a step of 0.15 s finishes the first and gives the second 0.05 s. An empty
// sequence is done after its first step.
void Sequence::step(float dt) {
    if (!target_ || done_) return;
    firstTick_ = false;
    elapsed_ += std::max(dt, 0.f);
    float remaining = std::max(dt, 0.f);
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        // The first child was started in startWithTarget(); later ones start only when their turn
        // comes, so they read the position or scale their predecessor left.
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        a->step(remaining);
        if (!target_) return;  // stopped from inside (a CallFunc removed the target)
        if (!a->isDone()) return;
        // Clamped because the tolerance lets a child finish slightly before its full duration,
        // which would make the difference negative.
        remaining = std::max(0.f, a->getElapsed() - a->getDuration());
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
    done_ = true;
}

bool Sequence::isDone() const { return done_; }

// Only the child in progress needs stopping: finished ones were stopped in step() and later ones
// never started. The base call clears target_, which ends a step() still on the stack.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    FiniteTimeAction::stop();
}

// Empty because step() is overridden and drives the children directly.
void Sequence::update(float) {}

// Reverses each child and their order. One child without a reverse makes the whole result null.
Action* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto* r = dynamic_cast<FiniteTimeAction*>((*it)->reverse());
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return Sequence::create(rev);
}

// Unlike reverse(), leaves out a child whose clone is not a FiniteTimeAction and copies the rest.
Action* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) {
        auto* c = dynamic_cast<FiniteTimeAction*>(a->clone());
        if (c) copies.push_back(c);
    }
    return Sequence::create(copies);
}

// --- CallFunc ---------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    return autoreleased(new (std::nothrow) CallFunc(fn));
}

void CallFunc::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    called_ = false;
}

void CallFunc::update(float) {
    if (called_ || !fn_) return;
    // Set before the call, so an update() arriving from inside fn_ cannot call it twice.
    // startWithTarget() clears it for the next run.
    called_ = true;
    fn_();
}

Action* CallFunc::clone() const { return CallFunc::create(fn_); }

// --- RepeatForever ----------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!ENGINE_CHECK(action,
                      "ACTION: RepeatForever of a null action refused; pass an action (a create() that "
                      "failed returned null)"))
        return nullptr;
    RepeatForever* r = new (std::nothrow) RepeatForever();
    if (!r) return nullptr;
    action->retain();
    r->inner_ = action;
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Passes dt to the inner action and restarts it with the time left over. An inner action of 0.1 s
// given 0.25 s runs twice in full and is 0.05 s into its third run.
void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // Restart as often as the frame covers whole runs; a zero-length inner
    // action runs once per frame.
    for (int guard = 0; target_ && inner_->isDone() && guard < 1000; ++guard) {
        float leftover = std::max(0.f, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        // A restart reads the node's present state, so a repeated MoveBy carries on from where the
        // last run ended.
        inner_->startWithTarget(target_);
        // A zero-length action never uses up the leftover, so without this break it would repeat
        // until the guard ran out.
        if (inner_->getDuration() <= 0.f || leftover <= 0.f) break;
        inner_->step(leftover);
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

Action* RepeatForever::clone() const {
    auto* c = dynamic_cast<FiniteTimeAction*>(inner_->clone());
    return c ? RepeatForever::create(c) : nullptr;
}

}  // namespace engine
