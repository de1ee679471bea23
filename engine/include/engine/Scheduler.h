// Scheduler: one-shot and repeating callbacks keyed by (owner, key).
//
// Timing rules (on any frame length):
//  - A timer scheduled with first delay D runs its first time in the first
//    frame at which at least D s have passed since it was scheduled; D = 0
//    means the next frame, never the frame that scheduled it; the interval
//    is then counted from that first run.
//  - After that it runs every `interval` s, `repeat` more times
//    (REPEAT_FOREVER: for ever). Time is accumulated in double precision with
//    a tolerance of 1e-6 s, so six 1/60 s frames make exactly 0.1 s.
//  - Catch-up: when one frame is longer than the interval, the timer runs as
//    many times in that frame as intervals have passed (each call receives
//    the interval as its dt; a first run receives its delay, or the frame's
//    dt for a zero delay), so the number of runs always matches elapsed
//    time; an interval of 0 runs once every frame with the frame's dt. On 1/60 s frames a 0.01 s
//    poll therefore runs once or twice per frame, and "5 runs 0.04 s apart"
//    take 0.16 s after the first.
//  - Cancelling by key is safe at any time, also from inside the callback
//    itself (the current call finishes; no further run happens). Scheduling
//    an existing key replaces the timer (keeping no elapsed time).
//  - Timers of a node stop when the node is cleaned up.
//  - runOnMainThread() may be called from any thread; the function runs at
//    the start of the next frame, in queue order.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    // owner identifies the timers of one object (a Node, or any pointer).
    void schedule(const Callback& cb, const void* owner, const std::string& key, float interval,
                  unsigned int repeat, float delay);
    void unschedule(const void* owner, const std::string& key);
    void unscheduleAllForOwner(const void* owner);
    bool isScheduled(const void* owner, const std::string& key) const;
    size_t timerCount() const;

    // Thread-safe.
    void runOnMainThread(std::function<void()> fn);
    // Runs the queued main-thread functions (Director calls it first in a frame).
    void runQueuedFunctions();
    size_t queuedFunctionCount() const;

    // Advances every timer by dt (Director calls it once per frame).
    void update(float dt);
    // Marks the start of a frame: timers scheduled from now on wait for the
    // next frame (Director calls it first in a frame).
    void beginFrame();
    // Drops every timer and queued function (Director::reset).
    void reset();

private:
    struct Timer {
        Callback cb;
        const void* owner;
        std::string key;
        double interval;
        unsigned int repeat;  // runs left after the first, or REPEAT_FOREVER
        double delay;
        double elapsed = 0;
        bool firstDone = false;
        bool fresh = true;  // scheduled during the current frame
        bool cancelled = false;
    };
    void sweep();
    // Shared so that a timer cancelled or replaced from inside its own
    // callback stays alive until the call returns.
    std::vector<std::shared_ptr<Timer>> timers_;
    bool updating_ = false;
    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
