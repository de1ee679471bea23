// Modal layers: they swallow every touch on their area after their own
// children, cover nothing off their area, and entering the scene cancels the
// touch in progress.
#include <gtest/gtest.h>

#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class ModalTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Beneath everything: a scroll view over the whole window, and a
        // listener that counts what reaches it and what is cancelled.
        Layer* content = Layer::create();
        content->setContentSize(Size(winSize().width, winSize().height * 3));
        view_ = ScrollView::create(winSize(), content);
        view_->setDirection(ScrollView::Direction::VERTICAL);
        view_->setBounceable(false);
        view_->setContentOffset(Vec2(0, -winSize().height));
        scene()->addChild(view_, 0);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++below_;
            return true;
        };
        l->onTouchCancelled = [this](Touch*, Event*) { ++cancelled_; };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, view_);
    }
    // A modal layer of the window's size at `at`, with a claiming child listener.
    Layer* addModal(const Vec2& at) {
        Layer* modal = Layer::create();
        modal->setModal(true);
        modal->setPosition(at);
        Node* child = Node::create();
        modal->addChild(child);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++child_;
            return false;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, child);
        scene()->addChild(modal, 10);
        return modal;
    }
    ScrollView* view_ = nullptr;
    int below_ = 0;
    int cancelled_ = 0;
    int child_ = 0;
};

TEST_F(ModalTest, SwallowsEveryTouchOnItsAreaAfterItsChildren) {
    addModal(Vec2(0, 0));
    const float y = view_->getContentOffset().y;
    const Vec2 mid(winSize().width / 2, winSize().height / 2);
    drag(mid, mid + Vec2(0, 200));
    EXPECT_EQ(child_, 1);
    EXPECT_EQ(below_, 0);
    EXPECT_FALSE(view_->isDragging());
    EXPECT_EQ(view_->getContentOffset().y, y);
}

TEST_F(ModalTest, CoversOnlyItsOwnAreaRightAndTopEdgesExcluded) {
    const float W = winSize().width;
    Layer* modal = addModal(Vec2(-W + 100, 0));  // shows 0..100 of the window
    tap(Vec2(50, 300));
    EXPECT_EQ(below_, 0);
    tap(Vec2(100, 300));  // its right edge
    EXPECT_EQ(below_, 1);
    modal->setPosition(-W, 0);  // parked just off the left edge
    tap(Vec2(0, 300));
    EXPECT_EQ(below_, 2);
    modal->setPosition(0, 0);
    modal->setVisible(false);  // hidden, it covers nothing
    tap(Vec2(50, 300));
    EXPECT_EQ(below_, 3);
    modal->setVisible(true);
    modal->setModal(false);
    tap(Vec2(50, 300));
    EXPECT_EQ(below_, 4);
}

TEST_F(ModalTest, EnteringTheSceneCancelsTheTouchInProgress) {
    const Vec2 mid(winSize().width / 2, winSize().height / 2);
    press(mid);
    move(mid + Vec2(0, 40));
    ASSERT_TRUE(view_->isDragging());
    const float y = view_->getContentOffset().y;
    addModal(Vec2(0, 0));
    EXPECT_EQ(cancelled_, 1);
    EXPECT_FALSE(view_->isDragging());
    move(mid + Vec2(0, 200));
    release(mid + Vec2(0, 200));
    EXPECT_EQ(view_->getContentOffset().y, y);
    EXPECT_EQ(below_, 1);

    // A plain layer entering leaves the touch alone.
    press(mid);
    scene()->addChild(Layer::create(), 20);
    EXPECT_EQ(cancelled_, 1);
    release(mid);
}

}  // namespace
