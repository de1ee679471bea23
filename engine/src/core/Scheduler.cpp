// Scheduler: keyed timers with delay, interval, repeat count and catch-up,
// plus the queue of functions handed to the main thread.
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Check.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Six 1/60 s frames must make 0.1 s although their float sum falls a hair short.
constexpr double kTolerance = 1e-6;
}  // namespace

void Scheduler::schedule(const Callback& cb, const void* owner, const std::string& key, float interval,
                         unsigned int repeat, float delay) {
    if (!ENGINE_CHECK(cb, "SCHEDULER: timer \"%s\" without a callback ignored; pass the function to call",
                      key.c_str()))
        return;
    for (auto& t : timers_)
        if (!t->cancelled && t->owner == owner && t->key == key) t->cancelled = true;
    auto t = std::make_shared<Timer>();
    t->cb = cb;
    t->owner = owner;
    t->key = key;
    t->interval = interval > 0.f ? interval : 0.0;
    t->repeat = repeat;
    t->delay = delay > 0.f ? delay : 0.0;
    timers_.push_back(std::move(t));
    if (!updating_) sweep();
}

void Scheduler::unschedule(const void* owner, const std::string& key) {
    for (auto& t : timers_)
        if (t->owner == owner && t->key == key) t->cancelled = true;
    if (!updating_) sweep();
}

void Scheduler::unscheduleAllForOwner(const void* owner) {
    for (auto& t : timers_)
        if (t->owner == owner) t->cancelled = true;
    if (!updating_) sweep();
}

bool Scheduler::isScheduled(const void* owner, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const std::shared_ptr<Timer>& t) {
        return !t->cancelled && t->owner == owner && t->key == key;
    });
}

size_t Scheduler::timerCount() const {
    return size_t(std::count_if(timers_.begin(), timers_.end(),
                                [](const std::shared_ptr<Timer>& t) { return !t->cancelled; }));
}

void Scheduler::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queue_);
    }
    // Functions queued by these run in the next frame.
    for (auto& fn : batch) fn();
}

size_t Scheduler::queuedFunctionCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void Scheduler::beginFrame() {
    for (auto& t : timers_) t->fresh = false;
}

void Scheduler::update(float dt) {
    if (updating_) return;  // a callback stepping the scheduler again is ignored
    updating_ = true;
    const size_t count = timers_.size();
    for (size_t i = 0; i < count && i < timers_.size(); ++i) {
        std::shared_ptr<Timer> t = timers_[i];
        if (t->cancelled || t->fresh) continue;
        t->elapsed += dt;
        bool ranThisFrame = false;
        if (!t->firstDone) {
            if (t->elapsed + kTolerance < t->delay) continue;
            // A zero delay only postpones the first run to the next frame; the
            // interval clock starts at that run, so "every 0.04 s" is measured
            // from it. A real delay keeps its leftover (catch-up).
            t->elapsed = t->delay > 0 ? std::max(0.0, t->elapsed - t->delay) : 0.0;
            t->firstDone = true;
            ranThisFrame = true;
            // Marked before the call so that the callback may schedule the same key anew.
            if (t->repeat == 0) t->cancelled = true;
            t->cb(t->delay > 0 ? float(t->delay) : dt);
        }
        if (t->interval <= 0) {
            if (!ranThisFrame && !t->cancelled && t->repeat > 0) {
                if (t->repeat != REPEAT_FOREVER && --t->repeat == 0) t->cancelled = true;
                t->cb(dt);
            }
            continue;
        }
        while (!t->cancelled && t->repeat > 0 && t->elapsed + kTolerance >= t->interval) {
            t->elapsed = std::max(0.0, t->elapsed - t->interval);
            if (t->repeat != REPEAT_FOREVER && --t->repeat == 0) t->cancelled = true;
            t->cb(float(t->interval));
        }
    }
    for (auto& t : timers_) t->fresh = false;
    updating_ = false;
    sweep();
}

void Scheduler::reset() {
    for (auto& t : timers_) t->cancelled = true;
    if (!updating_) timers_.clear();
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

void Scheduler::sweep() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::shared_ptr<Timer>& t) { return t->cancelled; }),
                  timers_.end());
}

}  // namespace engine
