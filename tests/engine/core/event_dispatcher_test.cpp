// Input dispatch: scene-graph priority, claiming, swallowing, skipped nodes,
// listeners that go with their node, and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Checks which listeners hear a touch or key and in what order. The tests build small trees under
// the running scene with child(), attach recording listeners with listen(), and send input through
// the fixture's helpers. Each handler appends its name and phase to calls_, which is then compared
// with the full expected sequence, so a missing, extra or misplaced call fails. Later tests change
// listeners and nodes during a dispatch, and the last covers keys, which have no claiming.
class EventTest : public EngineTest {
protected:
    // A listener on `node` that records "<name>:<phase>" and claims when told.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim,
                                       bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the claim are captured by value because the handler runs long after this
        // call has returned.
        l->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            calls_.push_back(name + ":began");
            // Set only when a touch begins, so later moves leave it at the point of the press.
            lastLocation_ = t->getLocation();
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { calls_.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls_.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { calls_.push_back(name + ":cancelled"); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    std::vector<std::string> calls_;
    Vec2 lastLocation_;
};

using Calls = std::vector<std::string>;

TEST_F(EventTest, TheNodeDrawnOnTopIsAskedFirst) {
    Node* a = child(scene(), 0);
    Node* b = child(scene(), 1);
    Node* underA = child(a, -1);  // drawn before a
    Node* overA = child(a, 0);    // drawn after a, before b
    Node* c = child(scene(), 1);  // same z as b, added later: on top of b
    // Drawing goes scene, underA, a, overA, b, c, and the expected calls are exactly the reverse.
    // Nobody claims or swallows, so every listener is asked.
    for (auto [node, name] : std::vector<std::pair<Node*, std::string>>{
             {scene(), "scene"}, {a, "a"}, {b, "b"}, {underA, "underA"}, {overA, "overA"}, {c, "c"}})
        listen(node, name, false);
    tap(Vec2(10, 10));
    EXPECT_EQ(calls_, (Calls{"c:began", "b:began", "overA:began", "a:began", "underA:began", "scene:began"}));
}

TEST_F(EventTest, TwoListenersOnOneNodeAskTheLatestFirst) {
    Node* n = child(scene(), 0);
    listen(n, "first", false);
    listen(n, "second", false);
    tap(Vec2(1, 1));
    EXPECT_EQ(calls_, (Calls{"second:began", "first:began"}));
}

TEST_F(EventTest, OnlyClaimersReceiveTheRestOfTheTouch) {
    Node* low = child(scene(), 0);
    Node* high = child(scene(), 1);
    listen(low, "low", true);
    listen(high, "high", false);
    // The upper listener declines, so it hears nothing further, while the lower one claims and
    // gets the move and the end.
    press(Vec2(5, 5));
    move(Vec2(6, 6));
    release(Vec2(7, 7));
    EXPECT_EQ(calls_, (Calls{"high:began", "low:began", "low:moved", "low:ended"}));
    EXPECT_EQ(lastLocation_, Vec2(5, 5));
}

TEST_F(EventTest, SwallowingStopsLowerListenersOnlyWhenClaimed) {
    struct Case {
        bool claim, swallow;
        Calls expected;
    } cases[] = {
        {true, true, {"top:began", "top:ended"}},
        {true, false, {"top:began", "bottom:began", "top:ended", "bottom:ended"}},
        {false, true, {"top:began", "bottom:began", "bottom:ended"}},
    };
    for (const Case& c : cases) {
        // Removing the nodes also removes the listeners of the round before, so each case starts
        // with just its own two.
        scene()->removeAllChildren();
        calls_.clear();
        listen(child(scene(), 0), "bottom", true);
        listen(child(scene(), 1), "top", c.claim, c.swallow);
        tap(Vec2(1, 1));
        EXPECT_EQ(calls_, c.expected) << "claim " << c.claim << " swallow " << c.swallow;
    }
}

TEST_F(EventTest, NodesOutsideTheRunningSceneAreSkipped) {
    Node* loose = Node::create();
    // This node never joins a tree, so without a reference of its own the frame's pool drain would
    // free it and there would be no skipping to test.
    loose->retain();
    listen(loose, "loose", true);
    Node* detached = child(scene(), 0);
    detached->retain();
    listen(detached, "detached", true);
    detached->removeFromParentAndCleanup(false);  // keeps its listener
    listen(child(scene(), 0), "inside", false);
    tap(Vec2(1, 1));
    EXPECT_EQ(calls_, (Calls{"inside:began"}));
    // Back in the scene, the kept listener works again.
    scene()->addChild(detached);
    calls_.clear();
    tap(Vec2(1, 1));
    // Added back last at the same z, the node is on top and is asked first. It claims without
    // swallowing, so the inside listener is asked as well.
    EXPECT_EQ(calls_, (Calls{"detached:began", "inside:began", "detached:ended"}));
    loose->release();
    detached->release();
}

TEST_F(EventTest, AListenerGoesAwayWithItsNode) {
    EventDispatcher* d = director()->getEventDispatcher();
    size_t before = d->listenerCount();
    Node* cleaned = child(scene(), 0);
    listen(cleaned, "cleaned", true);
    Node* parent = child(scene(), 0);
    listen(child(parent, 0), "grandchild", true);
    Node* dropped = Node::create();
    listen(dropped, "dropped", true);
    EXPECT_EQ(d->listenerCount(), before + 3);
    cleaned->removeFromParent();  // cleanup removes it
    parent->removeFromParent();   // and the listeners below it
    // Two of the three are gone, one with its own node and one with its parent. The listener of
    // the node that never had a parent is left.
    EXPECT_EQ(d->listenerCount(), before + 1);
    frames(1);  // the pool frees `dropped`, and its listener goes with it
    EXPECT_EQ(d->listenerCount(), before);
    tap(Vec2(1, 1));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(EventTest, HandlersMayRemoveListenersAndNodesDuringDispatch) {
    Node* low = child(scene(), 0);
    Node* high = child(scene(), 1);
    EventListenerTouchOneByOne* lowListener = listen(low, "low", true);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        calls_.push_back("high:began");
        // The lower listener was due next in this same dispatch and must not be called once it is
        // removed.
        director()->getEventDispatcher()->removeEventListener(lowListener);
        high->removeFromParent();  // removes itself too
        // The claim has no effect, because the listener went away with its node inside the
        // handler; no end is delivered.
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { calls_.push_back("high:ended"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, high);
    tap(Vec2(1, 1));
    EXPECT_EQ(calls_, Calls{"high:began"});
}

TEST_F(EventTest, AListenerAddedDuringDispatchJoinsFromTheNextTouch) {
    Node* n = child(scene(), 0);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        // The list is empty only during the first touch, so the new listener is added once. It
        // sits above this one, yet it is not asked until the second touch, where it comes first.
        if (calls_.empty()) listen(child(scene(), 5), "late", false);
        calls_.push_back("first:began");
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    tap(Vec2(1, 1));
    EXPECT_EQ(calls_, Calls{"first:began"});
    tap(Vec2(1, 1));
    EXPECT_EQ(calls_, (Calls{"first:began", "late:began", "first:began"}));
}

TEST_F(EventTest, DisabledListenersAreSkipped) {
    listen(child(scene(), 0), "on", false);
    // On top and ready to claim, so it would record a call if it were asked at all.
    listen(child(scene(), 1), "off", true)->setEnabled(false);
    tap(Vec2(1, 1));
    EXPECT_EQ(calls_, Calls{"on:began"});
}

TEST_F(EventTest, ANewTouchCancelsOneStillInProgress) {
    listen(child(scene(), 0), "n", true);
    press(Vec2(1, 1));
    // No release came for the first press, so its claimer is told of the cancel before the new
    // touch begins.
    press(Vec2(2, 2));
    release(Vec2(2, 2));
    EXPECT_EQ(calls_, (Calls{"n:began", "n:cancelled", "n:began", "n:ended"}));
}

TEST_F(EventTest, TouchesCarryDesignPointsAndTheirHistory) {
    Vec2 start, previous, location;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // Each move overwrites the three points, so the checks see the second move: the start is still
    // the press, the previous point is the first move and the location is the current one.
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene());
    press(Vec2(100, 1300));
    move(Vec2(110, 1290));
    move(Vec2(130, 1250));
    EXPECT_EQ(start, Vec2(100, 1300));
    EXPECT_EQ(previous, Vec2(110, 1290));
    EXPECT_EQ(location, Vec2(130, 1250));
    // Finishes the touch, so none is left in progress when the test ends.
    release(Vec2(130, 1250));
}

TEST_F(EventTest, KeyReleasesReachEveryKeyboardListenerInPriorityOrder) {
    std::vector<std::string> seen;
    auto keyListener = [&](Node* node, const std::string& name) {
        auto* k = EventListenerKeyboard::create();
        // The list is captured by reference and outlives the input sent here; the name is copied
        // because each call of the helper passes another one.
        k->onKeyReleased = [&seen, name](KeyCode code, Event*) {
            seen.push_back(name + ":" + std::to_string(int(code)));
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, node);
    };
    keyListener(child(scene(), 0), "low");
    keyListener(child(scene(), 3), "high");
    // Never added to the scene, so its listener must stay silent.
    Node* outside = Node::create();
    keyListener(outside, "outside");
    key(KeyCode::BACK);
    // Both listeners in the scene get the key, the one drawn on top first; the handler has no
    // result with which to claim it. BACK has the value 6.
    EXPECT_EQ(seen, (std::vector<std::string>{"high:6", "low:6"}));
    auto order = director()->getEventDispatcher()->listenersInPriorityOrder(false);
    // Three keyboard listeners were registered, but the one outside the running scene is left out
    // of the order.
    EXPECT_EQ(order.size(), 2u);
}

}  // namespace
