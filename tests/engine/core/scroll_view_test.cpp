// Scroll views: container placement and limits, dragging, the touch switch,
// deceleration, bounce and the animated offset.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Counts the scroll notices so that a test can tell whether movement was reported, not only that
// the offset changed.
class CountingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

// Holds plain pointers to the view and container that make() builds. The view is kept by the scene
// and the container by the view, so the pointers are good only while that view stays in the scene.
class ScrollViewTest : public EngineTest {
protected:
    // A vertical view of 750 x 600 at (0, 100) over a container of
    // 750 x `height`; bounce as given.
    void make(float height, bool bounce) {
        // The height sets the scroll range: the lowest offset is the view height minus this one,
        // so 1500 gives -900 and 5000 gives -4400, while the highest is 0.
        container_ = Layer::create();
        container_->setContentSize(Size(750, height));
        view_ = ScrollView::create(Size(750, 600), container_);
        view_->setDirection(ScrollView::Direction::VERTICAL);
        view_->setBounceable(bounce);
        view_->setPosition(0, 100);
        view_->setDelegate(&delegate_);
        scene()->addChild(view_, 1);
    }
    float offsetY() const { return view_->getContentOffset().y; }
    // Holds the finger still long enough that the release carries no speed.
    void rest() { step(0.2); }
    ScrollView* view_ = nullptr;
    Node* container_ = nullptr;
    CountingDelegate delegate_;
};

TEST_F(ScrollViewTest, TheContainerSitsByItsBottomLeftCornerAtTheOffset) {
    Node* c = Node::create();
    c->setContentSize(Size(750, 1500));
    // An anchor at the top centre, placed at (375, 1500), puts the bottom left corner at (0, 0).
    // The offset must follow that corner, not the anchor position.
    c->setAnchorPoint(Vec2(0.5f, 1.f));
    c->setPosition(375, 1500);
    auto* v = ScrollView::create(Size(750, 600), c);
    v->setAnchorPoint(Vec2(0.5f, 0.5f));  // ignored for placement
    v->setPosition(0, 100);
    scene()->addChild(v);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
    EXPECT_THAT(c->getWorldBoundingBox(), RectNear(Rect(0, 100, 750, 1500)));
    // The lowest offset: the container's bottom goes to 100 - 900 = -800 and its top to 700, level
    // with the top of the view.
    v->setContentOffset(Vec2(0, -900));
    EXPECT_THAT(c->getWorldBoundingBox(), RectNear(Rect(0, -800, 750, 1500)));
    EXPECT_THAT(v->getViewRect(), RectNear(Rect(0, 100, 750, 600)));
    EXPECT_EQ(v->minContainerOffset(), Vec2(0, -900));
    EXPECT_EQ(v->maxContainerOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, SetOffsetsAreClampedOnlyWithBounceOff) {
    // The range here is -900 to 0 in y. In x the container is exactly as wide as the view, so the
    // only offset allowed is 0 and the 30 is dropped. With bounce on, values outside the range are
    // kept as given.
    struct Case {
        bool bounce;
        Vec2 set, expected;
    } cases[] = {
        {false, Vec2(0, 50), Vec2(0, 0)},       {false, Vec2(0, -2000), Vec2(0, -900)},
        {false, Vec2(30, -100), Vec2(0, -100)}, {true, Vec2(0, 50), Vec2(0, 50)},
        {true, Vec2(0, -2000), Vec2(0, -2000)},
    };
    for (const Case& c : cases) {
        // Takes out the view of the previous case before make() points the fixture at a new one.
        scene()->removeAllChildren();
        make(1500, c.bounce);
        view_->setContentOffset(c.set);
        EXPECT_EQ(view_->getContentOffset(), c.expected) << "bounce " << c.bounce << " set " << c.set;
        // The same target by way of the animation, which has to be clamped by the same rule and
        // must have arrived once its 0.1 s are over.
        view_->setContentOffsetInDuration(c.set, 0.1f);
        step(0.1);
        EXPECT_EQ(view_->getContentOffset(), c.expected)
            << "animated, bounce " << c.bounce << " set " << c.set;
    }
}

TEST_F(ScrollViewTest, DraggingMovesTheContainerAlongTheDirectionWithTheFinger) {
    make(1500, false);
    view_->setContentOffset(Vec2(0, -900));
    press(Vec2(375, 300));
    // The flag turns on with the press, before the finger has moved; it tells that the touch is
    // claimed, not that the content has shifted.
    EXPECT_TRUE(view_->isDragging());
    // Ten moves of 20 points lift the content by 200, from -900 to -700. The 30 points sideways
    // must leave x at 0.
    for (int i = 1; i <= 10; ++i) move(Vec2(375 + 3.f * i, 300 + 20.f * i));  // sideways part ignored
    EXPECT_THAT(view_->getContentOffset(), Vec2Near(Vec2(0, -700)));
    rest();
    release(Vec2(405, 500));
    EXPECT_FALSE(view_->isDragging());
    EXPECT_FALSE(view_->isScrolling());
    step(1.0);
    EXPECT_THAT(view_->getContentOffset(), Vec2Near(Vec2(0, -700)));
    EXPECT_GT(delegate_.scrolls, 10);
}

TEST_F(ScrollViewTest, SmallMovesBelowTheThresholdDoNotDrag) {
    make(1500, false);
    view_->setContentOffset(Vec2(0, -900));
    press(Vec2(375, 300));
    // Five points are too few to start a drag, so the offset stays exactly as it was. The distance
    // is not lost: the next move makes up for it.
    move(Vec2(375, 305));
    EXPECT_EQ(offsetY(), -900.f);
    move(Vec2(375, 310));  // 10 points from the start: dragging, by the whole distance
    EXPECT_FLOAT_EQ(offsetY(), -890.f);
    release(Vec2(375, 310));
}

TEST_F(ScrollViewTest, HorizontalViewsIgnoreVerticalMoves) {
    container_ = Layer::create();
    container_->setContentSize(Size(3000, 400));
    view_ = ScrollView::create(Size(750, 400), container_);
    view_->setDirection(ScrollView::Direction::HORIZONTAL);
    scene()->addChild(view_);
    press(Vec2(700, 200));
    // The finger goes 200 points left in two moves while y swings up and down. Only x may reach
    // the offset, and -200 lies well inside the range of -2250 to 0.
    move(Vec2(600, 300));
    move(Vec2(500, 100));
    EXPECT_THAT(view_->getContentOffset(), Vec2Near(Vec2(-200, 0)));
    release(Vec2(500, 100));
}

TEST_F(ScrollViewTest, ClaimsOnlyInsideTheViewWithTheSwitchOnAndNeverSwallows) {
    make(1500, false);
    int below = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++below;
        // Returning false leaves the touch unclaimed, so this listener only counts. It belongs to
        // the scene, behind the view, and hears of a touch the view has claimed only if the view
        // lets it pass.
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene());
    press(Vec2(375, 50));  // below the view
    EXPECT_FALSE(view_->isDragging());
    release(Vec2(375, 50));
    press(Vec2(375, 300));
    EXPECT_TRUE(view_->isDragging());
    release(Vec2(375, 300));
    view_->setTouchEnabled(false);
    press(Vec2(375, 300));
    EXPECT_FALSE(view_->isDragging());
    release(Vec2(375, 300));
    view_->setTouchEnabled(true);
    // Touch is on again here, so being hidden is the only reason left to refuse the press.
    view_->setVisible(false);
    press(Vec2(375, 300));
    EXPECT_FALSE(view_->isDragging());
    release(Vec2(375, 300));
    // One count for each of the four presses, including the one the view claimed.
    EXPECT_EQ(below, 4);
}

TEST_F(ScrollViewTest, SwitchingTouchOffDropsTheClaimedTouchAtOnce) {
    make(5000, false);
    view_->setContentOffset(Vec2(0, -4400));
    press(Vec2(375, 200));
    move(Vec2(375, 260));
    move(Vec2(375, 320));
    // Switched off in the middle of a fast drag, with the finger still down. The claim has to end
    // here, not at the release.
    view_->setTouchEnabled(false);
    EXPECT_FALSE(view_->isDragging());
    // Read after the switch, so that the later move of 180 points and the release can be shown to
    // change nothing.
    float at = offsetY();
    move(Vec2(375, 500));
    release(Vec2(375, 600));  // fast, but no deceleration follows
    step(1.0);
    EXPECT_EQ(offsetY(), at);
    EXPECT_FALSE(view_->isScrolling());
}

// A fling of 40 points per 1/60 s (2400 points/s), released at once, on
// frames of `frame` seconds. Returns how far the content glided after release.
float flingGlide(ScrollViewTest* t, double frame, ScrollView* view) {
    Director* d = Director::getInstance();
    // Keeps the finger speed equal at each frame rate: 40 points a move at 1/60 s and 80 at 1/30
    // s.
    float perMove = float(2400.0 * frame);
    // Touches are queued by hand so that each is handled in a frame of the given length.
    d->queueTouchBegan(Vec2(375, 150));
    d->step(frame);
    for (int i = 1; i <= 5; ++i) {
        d->queueTouchMoved(Vec2(375, 150 + perMove * float(i)));
        d->step(frame);
    }
    // Taken before the release is handled, so the distance dragged, 200 or 400 points, is not part
    // of the glide.
    float released = view->getContentOffset().y;
    d->queueTouchEnded(Vec2(375, 150 + perMove * 5));
    // The release is still in the queue, so the view may not report scrolling yet; the test on i
    // forces the one frame that handles it. The limit of 5 s ends the loop even if the content
    // never stops.
    for (int i = 0; i < int(5.0 / frame) && (view->isScrolling() || i == 0); ++i) d->step(frame);
    (void)t;
    return view->getContentOffset().y - released;
}

TEST_F(ScrollViewTest, AfterReleaseTheContentDeceleratesAndStops) {
    make(5000, false);
    view_->setContentOffset(Vec2(0, -4400));
    director()->queueTouchBegan(Vec2(375, 150));
    frames(1);
    // Five moves of 40 points bring the offset to -4200 and set the speed carried into the
    // release.
    for (int i = 1; i <= 5; ++i) move(Vec2(375, 150 + 40.f * i));
    release(Vec2(375, 350));
    EXPECT_TRUE(view_->isScrolling());
    // It keeps the finger's speed, then slows by 0.95 per frame.
    float released = offsetY();
    frames(1);
    float first = offsetY() - released;
    frames(1);
    float second = offsetY() - released - first;
    EXPECT_NEAR(first, 40.f, 0.5f);
    EXPECT_NEAR(second, 40.f * 0.95f, 0.5f);
    // From 2400 down to 60 points/s at 0.95 a frame takes about 72 frames, or 1.2 s, so 5 s leave
    // ample time to stop.
    step(5.0);
    EXPECT_FALSE(view_->isScrolling());
    float rest1 = offsetY();
    step(1.0);
    EXPECT_EQ(offsetY(), rest1);
    // Glide from 2400 points/s at 0.95 per frame until under 60 points/s:
    // (2400 - 60) / 60 / (1 - 0.95) = 780 points.
    EXPECT_NEAR(rest1 - (-4400 + 200), 780.f, 25.f);
}

TEST_F(ScrollViewTest, DecelerationIsAboutTheSameAtAnyFrameRate) {
    make(5000, false);
    view_->setContentOffset(Vec2(0, -4400));
    float at60 = flingGlide(this, 1.0 / 60.0, view_);
    view_->setContentOffset(Vec2(0, -4400));
    // The slowing has to follow time, not frames. With a flat 0.95 a frame, the 1/30 s run would
    // glide about 1560 points, twice as far.
    float at30 = flingGlide(this, 1.0 / 30.0, view_);
    EXPECT_GT(at60, 700.f);
    EXPECT_NEAR(at30, at60, at60 * 0.05f);
}

TEST_F(ScrollViewTest, WithBounceOffAFlingStopsAtTheLimit) {
    make(1500, false);
    // The drag takes the offset to -100. The glide would go on for some 780 points, so it meets
    // the limit at 0 long before it runs out of speed.
    view_->setContentOffset(Vec2(0, -300));
    flingGlide(this, 1.0 / 60.0, view_);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, WithBounceOnTheContentSettlesBackInside) {
    make(1500, true);
    press(Vec2(375, 300));
    for (int i = 1; i <= 5; ++i) move(Vec2(375, 300 + 20.f * i));
    // The content follows the finger in full even past the limit: five moves of 20 points give
    // 100, with no resistance.
    EXPECT_FLOAT_EQ(offsetY(), 100.f);  // past the limit while dragging
    // Lets the speed die away, so that what follows the release is the return alone and not a
    // fling.
    rest();
    release(Vec2(375, 400));
    EXPECT_TRUE(view_->isScrolling());
    step(0.1);
    EXPECT_GT(offsetY(), 0.f);
    EXPECT_LT(offsetY(), 100.f);
    step(0.1);
    // An exact comparison: 0.2 s after the release the content must be on the limit, not merely
    // close to it.
    EXPECT_EQ(offsetY(), 0.f);
    EXPECT_FALSE(view_->isScrolling());

    // A fling past the limit also ends exactly on it.
    view_->setContentOffset(Vec2(0, -300));
    flingGlide(this, 1.0 / 60.0, view_);
    step(1.0);
    EXPECT_EQ(offsetY(), 0.f);
}

TEST_F(ScrollViewTest, ATouchCatchesADecelerationAndDragsOn) {
    make(5000, false);
    view_->setContentOffset(Vec2(0, -4400));
    press(Vec2(375, 150));
    for (int i = 1; i <= 5; ++i) move(Vec2(375, 150 + 40.f * i));
    release(Vec2(375, 350));
    // Leaves the glide with most of its speed, so the standstill after the next press can only
    // come from the touch.
    frames(3);
    press(Vec2(375, 300));
    EXPECT_FALSE(view_->isScrolling());
    float caught = offsetY();
    frames(10);
    EXPECT_EQ(offsetY(), caught);
    release(Vec2(375, 300));
}

TEST_F(ScrollViewTest, TheAnimatedOffsetIsLinearAndEndsExactly) {
    make(1500, false);
    view_->setContentOffset(Vec2(0, -900));
    view_->setContentOffsetInDuration(Vec2(0, -500), 0.5f);
    EXPECT_TRUE(view_->isScrolling());
    // Half of the 0.5 s has passed, so a linear path from -900 to -500 is at -700.
    step(0.25);
    EXPECT_NEAR(offsetY(), -700.f, 0.01f);
    step(0.25);
    EXPECT_EQ(offsetY(), -500.f);
    EXPECT_FALSE(view_->isScrolling());

    // A later set replaces a running animation.
    view_->setContentOffsetInDuration(Vec2(0, -100), 0.5f);
    step(0.1);
    view_->setContentOffset(Vec2(0, -800));
    // Longer than the 0.4 s the animation had left; had it lived on, it would have overwritten the
    // -800.
    step(1.0);
    EXPECT_EQ(offsetY(), -800.f);
    EXPECT_FALSE(view_->isScrolling());

    // With a flag in place of a time, the view uses its own duration, which must be over within
    // 0.15 s.
    view_->setContentOffset(Vec2(0, -600), true);
    step(0.15);
    EXPECT_EQ(offsetY(), -600.f);
}

TEST_F(ScrollViewTest, RemovingTheViewStopsItsMotion) {
    make(5000, false);
    view_->setContentOffset(Vec2(0, -4400));
    view_->setContentOffsetInDuration(Vec2(0, -100), 1.f);
    step(0.1);
    // The view may be freed by this, so the checks ask the action manager and the scheduler
    // instead. An entry left in either would still drive the removed view.
    view_->removeFromParent();
    step(1.0);  // nothing left to run on freed objects
    EXPECT_EQ(director()->getActionManager()->size(), 0u);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

}  // namespace
