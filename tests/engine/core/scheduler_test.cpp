// Scheduler: first delay, repeat counts, zero delay, catch-up on long frames,
// cancelling and replacing, node cleanup, and the main-thread queue.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// The node sits in the running scene, which keeps it alive once SetUp is over; node_ itself is a
// plain pointer. A test that takes the node out of the scene and still needs it must hold its own
// reference.
class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node_ = Node::create();
        scene()->addChild(node_);
    }
    // Frame number (1-based) of the frame now running.
    unsigned long frameNow() const { return director()->getTotalFrames() + 1; }
    Node* node_ = nullptr;
};

TEST_F(SchedulerTest, ZeroDelayRunsInTheNextFrameNeverTheSchedulingOne) {
    // The total frame count rises only after the callbacks of a frame have run, so frameNow() adds
    // one: in the first frame the count is still 0 and the recorded number is 1.
    std::vector<unsigned long> runs;
    // Scheduled between frames: the next frame is frame 1.
    node_->scheduleOnce([&](float) { runs.push_back(frameNow()); }, "between", 0.f);
    frames(1);
    ASSERT_EQ(runs, std::vector<unsigned long>{1});

    // Scheduled from inside a timer callback (frame 2): runs in frame 3.
    runs.clear();
    node_->scheduleOnce(
        [&](float) {
            runs.push_back(frameNow());
            node_->scheduleOnce([&](float) { runs.push_back(frameNow()); }, "inner", 0.f);
        },
        "outer", 0.f);
    // One frame more than the two runs need, so a timer that wrongly ran again in frame 4 would
    // add a third entry.
    frames(3);
    EXPECT_EQ(runs, (std::vector<unsigned long>{2, 3}));
}

TEST_F(SchedulerTest, FirstDelayCountsWholeFramesWithTolerance) {
    // Six 1/60 s frames make 0.1 s; a float sum a hair short must not cost a seventh.
    struct Case {
        // A delay is rounded up to whole frames: 0.02 s is longer than one frame of 0.0167 s, so
        // it runs in frame 2, while 0.01 s is already over in frame 1.
        float delay;
        unsigned long frame;
    } cases[] = {{0.1f, 6}, {1.0f, 60}, {0.2f, 12}, {0.01f, 1}, {0.02f, 2}};
    for (const Case& c : cases) {
        // The cases share one director whose count keeps growing, so each result is measured from
        // its own start. A ranAt still at 0 means the callback did not run at all.
        unsigned long start = director()->getTotalFrames();
        unsigned long ranAt = 0;
        node_->scheduleOnce([&](float) { ranAt = director()->getTotalFrames() + 1 - start; }, "once",
                            c.delay);
        step(2.0);
        EXPECT_EQ(ranAt, c.frame) << "delay " << c.delay;
    }
}

TEST_F(SchedulerTest, RepeatCountMeansRunsAfterTheFirst) {
    int runs = 0;
    node_->schedule([&](float) { ++runs; }, "fade", 0.04f, 4, 0.f);  // 5 runs in all
    // The five runs are over after about 0.16 s; the remaining time would expose a sixth.
    step(5.0);
    EXPECT_EQ(runs, 5);
    EXPECT_FALSE(node_->isScheduled("fade"));
}

TEST_F(SchedulerTest, FiveRunsFourHundredthsApartSpanPointSixteenSeconds) {
    std::vector<double> times;
    node_->schedule([&](float) { times.push_back(director()->getTotalTime()); }, "fade", 0.04f, 4, 0.f);
    step(1.0);
    ASSERT_EQ(times.size(), 5u);
    // Each run lands on the first frame at or after its due time.
    for (size_t i = 1; i < times.size(); ++i) {
        // Due times count from the first run, not from the previous one, so rounding up to a frame
        // does not add up. Run 4 is due after 0.16 s and lands on frame 10 (0.167 s). Rounding
        // each 0.04 s gap up to three frames would put it at 0.2 s, outside the allowed frame.
        double due = times[0] + 0.04 * double(i);
        EXPECT_GE(times[i] + 1e-6, due) << "run " << i;
        EXPECT_LT(times[i], due + kFrame) << "run " << i;
    }
}

TEST_F(SchedulerTest, RepeatingScheduleFirstRunsAfterOneInterval) {
    std::vector<unsigned long> runs;
    unsigned long start = director()->getTotalFrames();
    // With no repeat count and no delay given, the timer repeats until cancelled and waits a full
    // interval first. 0.1 s is six frames, so the 30 frames of 0.5 s hold exactly five runs.
    node_->schedule([&](float) { runs.push_back(director()->getTotalFrames() + 1 - start); }, "poll", 0.1f);
    step(0.5);
    EXPECT_EQ(runs, (std::vector<unsigned long>{6, 12, 18, 24, 30}));
    EXPECT_TRUE(node_->isScheduled("poll"));
}

TEST_F(SchedulerTest, LongFrameCatchesUpWithOneCallPerElapsedInterval) {
    std::vector<float> dts;
    node_->schedule([&](float dt) { dts.push_back(dt); }, "poll", 0.1f);
    // A single frame of 0.35 s, unlike step(), which splits its time into short frames. Three
    // intervals fit, and each call is told the interval of 0.1 s, not the length of the frame.
    director()->step(0.35);
    ASSERT_EQ(dts.size(), 3u);
    for (float dt : dts) EXPECT_FLOAT_EQ(dt, 0.1f);
    // The 0.05 s left over from the long frame must be carried on, or this short frame would not
    // complete the fourth interval.
    director()->step(0.05);  // 0.40 in all
    EXPECT_EQ(dts.size(), 4u);
}

TEST_F(SchedulerTest, PollFasterThanTheFrameRateKeepsPaceWithTime) {
    int runs = 0;
    // The interval is shorter than a frame, so some of the 60 frames have to call it twice to
    // reach 100.
    node_->schedule([&](float) { ++runs; }, "poll", 0.01f);
    step(1.0);
    EXPECT_EQ(runs, 100);
}

TEST_F(SchedulerTest, ZeroIntervalRunsOncePerFrameEvenOnLongFrames) {
    int runs = 0;
    // An interval of zero fits into a frame without end, so catch-up cannot apply to it. Two long
    // frames and three normal ones give five runs.
    node_->schedule([&](float) { ++runs; }, "tick", 0.f, Node::REPEAT_FOREVER, 0.f);
    director()->step(1.0);
    director()->step(1.0);
    frames(3);
    EXPECT_EQ(runs, 5);
}

TEST_F(SchedulerTest, CancelFromInsideTheCallbackStopsFurtherRunsEvenInCatchUp) {
    int runs = 0;
    node_->schedule(
        [&](float) {
            // The catch-up has to notice the cancellation between two calls of the same frame;
            // otherwise the other seven due runs would still follow.
            if (++runs == 3) node_->unschedule("poll");
        },
        "poll", 0.1f);
    director()->step(1.0);  // ten runs due in this one frame
    step(1.0);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(node_->isScheduled("poll"));
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyReplacesTheTimer) {
    int first = 0, second = 0;
    node_->schedule([&](float) { ++first; }, "k", 0.1f);
    step(0.05);
    node_->schedule([&](float) { ++second; }, "k", 0.2f);  // no elapsed time kept
    // If the new timer had inherited the 0.05 s of the old one, it would reach 0.2 s here and run
    // too early.
    step(0.15);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    step(0.05);
    EXPECT_EQ(second, 1);
    // The key holds one timer after the swap: the old one is gone, not merely silent.
    EXPECT_EQ(director()->getScheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, ReplacingItselfFromInsideTheCallbackKeepsTheNewTimer) {
    int oneShot = 0, poll = 0;
    node_->scheduleOnce(
        [&](float) {
            ++oneShot;
            // The one-shot is on its last run while its key is given to a new timer. Clearing up
            // the finished timer must not remove the new one just because the key is the same.
            node_->schedule([&](float) { ++poll; }, "k", 0.1f);
        },
        "k", 0.f);
    step(0.5);
    EXPECT_EQ(oneShot, 1);
    // The next run would be in frame 31, one past the 30 frames stepped.
    EXPECT_EQ(poll, 4);  // scheduled in frame 1, runs at frames 7, 13, 19, 25
}

TEST_F(SchedulerTest, NodeTimersStopAtCleanupButNotOnPlainRemoval) {
    int runs = 0;
    node_->schedule([&](float) { ++runs; }, "poll", 0.1f);
    // Removal drops the scene's reference, so without this one the node could be freed while the
    // test still uses it.
    node_->retain();
    node_->removeFromParentAndCleanup(false);
    step(0.1);
    EXPECT_EQ(runs, 1);
    scene()->addChild(node_);
    // The scene holds the node again, so the extra reference can go. The removal that follows may
    // free the node, and node_ is not touched after it.
    node_->release();
    node_->removeFromParent();  // with cleanup
    step(1.0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

TEST_F(SchedulerTest, QueuedFunctionsRunAtTheNextFrameInOrderFromAnyThread) {
    Scheduler* s = director()->getScheduler();
    std::vector<int> order;  // main thread only
    constexpr int kThreads = 4, kEach = 200;
    // Each queued function writes only to the list of its own thread number and runs on the main
    // thread, so the lists need no lock. They are captured by reference and must outlive the frame
    // that empties the queue.
    std::vector<std::vector<int>> perThread(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([s, t, &perThread]() {
            for (int i = 0; i < kEach; ++i)
                s->runOnMainThread([t, i, &perThread]() { perThread[t].push_back(i); });
        });
    }
    // Joining first makes the count final: 4 threads with 200 functions each leave 800 waiting,
    // and none may have run yet.
    for (auto& th : threads) th.join();
    EXPECT_EQ(s->queuedFunctionCount(), size_t(kThreads * kEach));
    for (auto& v : perThread) EXPECT_TRUE(v.empty());
    frames(1);
    EXPECT_EQ(s->queuedFunctionCount(), 0u);
    for (auto& v : perThread) {
        ASSERT_EQ(v.size(), size_t(kEach));
        // Order is checked within one thread only, since the threads may interleave in the queue
        // in any way.
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(v[i], i);
    }
    // A function queued by a queued function waits for the frame after.
    s->runOnMainThread([&]() {
        order.push_back(1);
        // Were it run in the same frame, a function that queues itself again would keep that frame
        // from ending.
        s->runOnMainThread([&]() { order.push_back(2); });
    });
    frames(1);
    EXPECT_EQ(order, std::vector<int>{1});
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, OwnersKeepTheirKeysApart) {
    Scheduler* s = director()->getScheduler();
    int a = 0, b = 0;
    // Two local variables lend their addresses as owners; their values play no part.
    int ownerA = 0, ownerB = 0;
    s->schedule([&](float) { ++a; }, &ownerA, "k", 0.f, 0, 0.f);
    s->schedule([&](float) { ++b; }, &ownerB, "k", 0.f, 0, 0.f);
    // Both timers use the key "k", so the cancellation has to match the owner as well and leave
    // the second timer due in the next frame.
    s->unscheduleAllForOwner(&ownerA);
    frames(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

}  // namespace
