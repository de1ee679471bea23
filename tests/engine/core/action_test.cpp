// Actions: each action's path and exact end, sequencing with carried time,
// repetition, reverse, and stopping at cleanup.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Drives actions on one node through simulated frames and checks where the node ends up. Each test
// starts an action with runAction, advances time and then compares position, scale or rotation
// with worked-out values. Time moves in two ways: frames() and step() run frames of 1/60 s, while
// director()->step() runs one frame of any length, which shows what happens to time left over when
// an action ends. Nothing moves between runAction and the next frame.
class ActionTest : public EngineTest {
protected:
    // The base SetUp must run first, because scene() is used here. The start is off the origin, so
    // an action that ignored the node's position would show.
    void SetUp() override {
        EngineTest::SetUp();
        node_ = Node::create();
        node_->setPosition(100, 200);
        scene()->addChild(node_);
    }
    // Held by the scene, not by the fixture, so a test that takes it out of the tree must retain
    // it first.
    Node* node_ = nullptr;
};

// 60 units in 1 s make 1 unit per frame, so x is 101 after one.
TEST_F(ActionTest, FirstStepComesInTheNextFrameWithThatFramesTime) {
    node_->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    EXPECT_EQ(node_->getPosition(), Vec2(100, 200));  // nothing before a frame
    frames(1);
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(101, 200)));
}

// The ends are compared exactly, the midpoint only nearly: rounding in twelve added frame times
// must not leave the node just short or the action still running.
TEST_F(ActionTest, MovesEndExactlyOnTheirTarget) {
    node_->runAction(MoveBy::create(0.2f, Vec2(33.3f, -7.7f)));
    step(0.1);
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(100 + 33.3f / 2, 200 - 7.7f / 2), 1e-3f));
    step(0.1);  // twelve frames of 1/60 s: the end
    EXPECT_EQ(node_->getPosition(), Vec2(100 + 33.3f, 200 - 7.7f));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);

    node_->runAction(MoveTo::create(0.3f, Vec2(-12.5f, 999.f)));
    step(0.3);
    EXPECT_EQ(node_->getPosition(), Vec2(-12.5f, 999.f));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

// Each move has to add its own share to the current position. If both wrote their start plus
// progress, the later one would undo the other and the node would miss (110, 220).
TEST_F(ActionTest, TwoMoveBysOnOneNodeAddUp) {
    node_->runAction(MoveBy::create(0.2f, Vec2(10, 0)));
    node_->runAction(MoveBy::create(0.2f, Vec2(0, 20)));
    step(0.2);
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(110, 220)));
}

TEST_F(ActionTest, ScaleByAndItsReverseReturnToTheStartSize) {
    node_->setScale(0.8f);
    auto* up = ScaleBy::create(0.1f, 1.2f);
    // The reverse comes back as a more general type, and Sequence and getDuration need the cast.
    // It undoes the factor, not the size: 0.8 grows to 0.96 and returns to 0.8, not to 1.
    auto* down = static_cast<FiniteTimeAction*>(up->reverse());
    ASSERT_NE(down, nullptr);
    EXPECT_FLOAT_EQ(down->getDuration(), 0.1f);
    node_->runAction(Sequence::create({up, down}));
    step(0.1);
    EXPECT_FLOAT_EQ(node_->getScaleX(), 0.8f * 1.2f);
    step(0.1);
    EXPECT_FLOAT_EQ(node_->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 0.8f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RotateToTakesTheShortWayRoundWithinOneTurn) {
    struct Case {
        float from, to, end;
    } cases[] = {{0, 90, 90},    {0, 1000, 1000}, {350, 10, 370},
                 {10, 350, -10}, {720, 45, 45},   {-90, 1000, 1000}};
    // The node may stop a whole turn away from the angle asked for: 350 to 10 adds 20 and stops at
    // 370, 10 to 350 takes off 20 and stops at -10. A start of 720 counts as 0, and a target of
    // 1000 is turned through in full.
    for (const Case& c : cases) {
        node_->setRotation(c.from);
        node_->runAction(RotateTo::create(0.5f, c.to));
        step(0.5);
        EXPECT_FLOAT_EQ(node_->getRotation(), c.end) << c.from << " -> " << c.to;
    }
}

TEST_F(ActionTest, SequenceCarriesLeftoverTimeIntoTheNextAction) {
    node_->runAction(
        Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.1f, Vec2(0, 10))}));
    // One frame spans both moves: 0.1 s finishes the first, and the remaining 0.05 s is half of
    // the second, so y is 205. Dropping the rest would leave y at 200.
    director()->step(0.15);
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(110, 205)));
    director()->step(0.05);
    EXPECT_EQ(node_->getPosition(), Vec2(110, 210));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallFuncAfterAMoveRunsInTheFrameTheMoveEnds) {
    std::vector<unsigned long> calls;
    Vec2 seen;
    node_->runAction(Sequence::create({MoveBy::create(0.2f, Vec2(50, 0)), CallFunc::create([&]() {
                                           // The frame counter goes up only after the actions have
                                           // run, hence the + 1. The move's 0.2 s are 12 frames,
                                           // and the single entry also proves that the callback
                                           // ran once.
                                           calls.push_back(director()->getTotalFrames() + 1);
                                           seen = node_->getPosition();
                                       })}));
    step(1.0);
    EXPECT_EQ(calls, std::vector<unsigned long>{12});
    EXPECT_EQ(seen, Vec2(150, 200));
}

TEST_F(ActionTest, ZeroDurationActionsFinishInTheirFirstStep) {
    // Progress cannot be elapsed time over duration here, as that would divide by zero.
    node_->runAction(MoveTo::create(0.f, Vec2(1, 2)));
    frames(1);
    EXPECT_EQ(node_->getPosition(), Vec2(1, 2));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverRestartsWithoutLosingTime) {
    auto* spin = node_->runAction(RepeatForever::create(MoveBy::create(0.1f, Vec2(10, 0))));
    // 0.35 s is three and a half runs of 10 units, so x goes from 100 to 135.
    step(0.35);
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(135, 200), 1e-2f));
    director()->step(1.0);  // ten whole runs in one long frame
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(235, 200), 1e-2f));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    node_->stopAction(spin);
    step(1.0);
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(235, 200), 1e-2f));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverRotateToOfSeveralTurnsKeepsSpinning) {
    node_->runAction(RepeatForever::create(RotateTo::create(3.f, 1000.f)));
    // The first run starts at 0 and makes the full 1000 degrees. The next takes 1000 as 280, which
    // leaves 720 to turn, 360 of them in the first 1.5 s.
    step(3.0);
    EXPECT_FLOAT_EQ(node_->getRotation(), 1000.f);
    step(1.5);  // the next run starts from 280 and turns 720 degrees
    EXPECT_NEAR(node_->getRotation(), 280.f + 360.f, 0.5f);
    step(1.5);
    EXPECT_NEAR(node_->getRotation(), 1000.f, 0.5f);
}

TEST_F(ActionTest, CleanupStopsTheActionsOfTheWholeSubtree) {
    Node* child = Node::create();
    node_->addChild(child);
    node_->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    child->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    // Removal gives up the parent's reference, and both nodes are still read afterwards.
    node_->retain();
    step(0.5);
    node_->removeFromParent();
    Vec2 at = node_->getPosition();
    step(1.0);
    EXPECT_EQ(node_->getPosition(), at);
    EXPECT_THAT(child->getPosition(), Vec2Near(Vec2(50, 0)));
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
    node_->release();
}

TEST_F(ActionTest, StopByTagStopsOnlyTaggedActions) {
    auto* a = MoveBy::create(1.f, Vec2(100, 0));
    a->setTag(7);
    node_->runAction(a);
    node_->runAction(MoveBy::create(1.f, Vec2(0, 100)));
    // Stopped before any frame, so x never leaves 100 while the untagged move runs its full 100
    // up.
    node_->stopActionByTag(7);
    step(1.0);
    EXPECT_EQ(node_->getPosition(), Vec2(100, 300));
}

TEST_F(ActionTest, AnActionRunsOnOneTargetOnly) {
    LogCapture log;
    Node* other = Node::create();
    scene()->addChild(other);
    auto* move = MoveBy::create(0.1f, Vec2(10, 0));
    node_->runAction(move);
    {
        ExpectMisuse misuse;
        // The second target is refused with one log line, and the first run must go on undisturbed
        // to x 110.
        other->runAction(move);
    }
    EXPECT_EQ(log.countContaining("ACTION: "), 1u);
    step(0.1);
    EXPECT_EQ(node_->getPosition(), Vec2(110, 200));
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
}

TEST_F(ActionTest, ReverseAndCloneMirrorTheOriginal) {
    // Kept across frames, so it must be retained (create() autoreleases).
    RefPtr<Sequence> seq(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), ScaleBy::create(0.1f, 2.f)}));
    node_->runAction(seq->clone());
    step(0.2);
    EXPECT_EQ(node_->getPosition(), Vec2(110, 200));
    EXPECT_FLOAT_EQ(node_->getScaleX(), 2.f);
    // Reversing a sequence also turns its order round: the scale halves first, then the node moves
    // back. Running a clone before leaves the original free of a target.
    node_->runAction(seq->reverse());
    step(0.2);
    EXPECT_THAT(node_->getPosition(), Vec2Near(Vec2(100, 200)));
    EXPECT_FLOAT_EQ(node_->getScaleX(), 1.f);
    // A MoveTo knows only its target, not where it started, so it has no reverse.
    EXPECT_EQ(MoveTo::create(1.f, Vec2())->reverse(), nullptr);
}

}  // namespace
