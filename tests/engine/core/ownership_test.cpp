// Ownership: nodes that remove themselves or their parent from inside their
// own callbacks live until the callback returns, and nothing leaks.
#include <gtest/gtest.h>

#include <set>

#include "engine/Action.h"
#include "engine/Event.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Counts its own destruction and has a member to read after removal, so that
// the sanitizer build sees any use after free.
class Probe : public Node {
public:
    static Probe* create(int* destroyed) {
        auto* p = new Probe();
        p->destroyed_ = destroyed;
        p->init();
        p->autorelease();
        return p;
    }
    ~Probe() override { ++*destroyed_; }
    int value = 42;

private:
    int* destroyed_ = nullptr;
};

class OwnershipTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        start_ = Ref::liveCount();
    }
    // A parent under the scene and a probe under it.
    Probe* build() {
        parent_ = Node::create();
        scene()->addChild(parent_);
        Probe* p = Probe::create(&destroyed_);
        parent_->addChild(p);
        return p;
    }
    void expectAllFreed() {
        frames(1);
        EXPECT_EQ(destroyed_, 1);
        EXPECT_EQ(scene()->getChildrenCount(), 0u);
        EXPECT_EQ(Ref::liveCount(), start_);
    }
    long start_ = 0;
    int destroyed_ = 0;
    Node* parent_ = nullptr;
};

TEST_F(OwnershipTest, RemovingSelfOrParentInsideATouchHandler) {
    for (bool parentToo : {false, true}) {
        destroyed_ = 0;
        Probe* p = build();
        int seen = 0;
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&, p, parentToo](Touch*, Event*) {
            if (parentToo)
                parent_->removeFromParent();
            else
                p->removeFromParent();
            seen = p->value;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, p);
        tap(Vec2(1, 1));
        EXPECT_EQ(seen, 42);
        if (!parentToo) parent_->removeFromParent();
        expectAllFreed();
    }
}

TEST_F(OwnershipTest, RemovingSelfInsideATimer) {
    Probe* p = build();
    int seen = 0, runs = 0;
    p->schedule(
        [&, p](float) {
            ++runs;
            parent_->removeFromParent();
            seen = p->value;
        },
        "t", 0.1f);
    step(1.0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, 42);
    expectAllFreed();
}

TEST_F(OwnershipTest, RemovingSelfAtTheEndOfAnAction) {
    Probe* p = build();
    int seen = 0;
    p->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(5, 0)), CallFunc::create([&, p]() {
                                       parent_->removeFromParent();
                                       seen = p->value;
                                   }),
                                   MoveBy::create(0.1f, Vec2(5, 0))}));
    step(1.0);
    EXPECT_EQ(seen, 42);
    expectAllFreed();
}

TEST_F(OwnershipTest, NodesNeverAddedDieWithTheFramesPool) {
    Probe::create(&destroyed_);
    Node::create()->addChild(Node::create());
    EXPECT_GT(Ref::liveCount(), start_);
    frames(1);
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(Ref::liveCount(), start_);
}

TEST_F(OwnershipTest, ResetReleasesTheRunningSceneAndEverythingInIt) {
    long beforeScene = 0;
    {
        // Measured without the fixture's scene and view.
        Director::reset();
        beforeScene = Ref::liveCount();
    }
    Probe* p = Probe::create(&destroyed_);
    Scene* s = Scene::create();
    s->addChild(p);
    director()->runWithScene(s);
    p->schedule([](float) {}, "poll", 0.1f);
    p->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1, 0))));
    frames(2);
    Director::reset();
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(Ref::liveCount(), beforeScene);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
}

TEST_F(OwnershipTest, RefPtrHoldsAndReleases) {
    {
        RefPtr<Node> held(Node::create());
        frames(1);
        EXPECT_EQ(held->getReferenceCount(), 1u);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is counted
        RefPtr<Node> copy = held;
        EXPECT_EQ(held->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Ref::liveCount(), start_);
}

}  // namespace

namespace {

// An object freed and another made in its place may share the address, never
// the serial: the monkey counts prompts by serial for that reason.
TEST(RefSerial, ANewObjectInAFreedOnesPlaceHasANewSerial) {
    // The usual allocator hands a freed block straight back, so these nodes
    // mostly share one address (a sanitizer's quarantine spreads them out).
    std::set<uint64_t> seen;
    for (int i = 0; i < 64; ++i) {
        Node* n = Node::create();
        EXPECT_TRUE(seen.insert(n->getSerial()).second) << i;
        PoolManager::drain();
    }
}

}  // namespace
