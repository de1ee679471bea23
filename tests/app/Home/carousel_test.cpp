// The featured carousel: its page list and layout, the auto slide every 3 s
// with its wrap, the hold that pauses it, one-page swipes with the invisible
// jump at both ends, touches that begin on the grid, taps, the page
// indicator, and catalogues with fewer than two featured stories.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/support/GridFixture.h"

using gridtest::GridFixture;

using screentest::baseName;
using screentest::endsWith;

namespace {

struct CarouselCase {
    screentest::Layout layout;
    int pitch, viewHeight;
    float viewY, containerWidth;
    float shadowY, pictureY;
    engine::Vec2 badge;
};
std::ostream& operator<<(std::ostream& os, const CarouselCase& c) { return os << c.layout; }

// Sample featured pictures 690 x 280 (tablet 1380 x 500), roll_shadow 710 x 290
// (tablet 1410 x 520).
const CarouselCase kPhoneCarousel{screentest::kPhone,         736, 307, 899, 6638, 294.002f, 295.336f,
                                  engine::Vec2(-6.9f, 268.8f)};
const CarouselCase kTabletCarousel{screentest::kTablet,      1472, 551, 1301, 13312, 524.096f, 526.144f,
                                   engine::Vec2(-13.8f, 480)};

// Page i of the sample: the five featured stories with two copies at each end.
const std::vector<std::string> kPages = {"jadepala", "starfinn", "moonvows", "sakurlet", "wolfacad",
                                         "jadepala", "starfinn", "moonvows", "sakurlet"};
const std::vector<std::string> kPageBadges = {"update.png", "new.png", "new.png", "new.png", "",
                                              "update.png", "new.png", "new.png", "new.png"};

class CarouselLayout : public GridFixture, public ::testing::WithParamInterface<CarouselCase> {};

class Carousel : public GridFixture {
protected:
    // A finger from `from` to `to` in a few moves, then lifted.
    void swipe(const engine::Vec2& from, const engine::Vec2& to, int moves = 6) {
        press(from);
        for (int i = 1; i <= moves; ++i) move(from + (to - from) * (static_cast<float>(i) / moves));
        release(to);
    }
    // Runs frames until the carousel's page change has ended.
    void settle() {
        for (int i = 0; i < 120 && (carousel()->isScheduled("correctPicPostion") ||
                                    carousel()->isScheduled("setSlideStatusFalse"));
             ++i)
            frames(1);
        frames(1);
    }
    std::string pictureAt(int i) const { return page(i) ? baseName(page(i)->getDescriptionPicture()) : ""; }
};

class CarouselSwipe : public Carousel, public ::testing::WithParamInterface<screentest::Layout> {};

}  // namespace

TEST_P(CarouselLayout, PageListFirstPageAndPlacement) {
    const CarouselCase& c = GetParam();
    ASSERT_NE(launchGrid(c.layout.window), nullptr);
    FeaturedLayer* f = carousel();
    ASSERT_NE(f, nullptr);
    const float W = winSize().width;

    EXPECT_EQ(f->getPageCount(), 9);
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_EQ(f->getPagePitch(), c.pitch);
    EXPECT_FALSE(f->isSliding());
    EXPECT_FALSE(f->isHeld());
    EXPECT_TRUE(f->isScheduled("slideBySelf"));

    engine::ScrollView* view = f->getScrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), f);
    EXPECT_EQ(view->getLocalZOrder(), 30);
    EXPECT_EQ(view->getDirection(), engine::ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(view->isBounceable());
    EXPECT_EQ(view->getDelegate(), static_cast<engine::ScrollViewDelegate*>(f));
    EXPECT_EQ(view->getViewSize(), engine::Size(W, static_cast<float>(c.viewHeight)));
    EXPECT_EQ(view->getPosition(), engine::Vec2(0, c.viewY));
    ASSERT_EQ(view->getContainer(), scrollLayer);
    EXPECT_EQ(scrollLayer->getContentSize(),
              engine::Size(c.containerWidth, static_cast<float>(c.viewHeight)));
    EXPECT_EQ(carouselOffset(), static_cast<float>(-2 * c.pitch));

    const std::string folder = c.layout.uiFolder;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        std::vector<engine::Node*> both = tagged(scrollLayer, 101 + i);
        ASSERT_EQ(both.size(), 2u);
        EXPECT_TRUE(
            endsWith(both[0]->getDescriptionPicture(), "kiv/res/common/" + folder + "roll_shadow.png"));
        EXPECT_TRUE(endsWith(both[1]->getDescriptionPicture(),
                             "kiv/res/common/" + folder + kPages[i] + "_feature.png"));
        const float x = W * 0.5f + static_cast<float>(i * c.pitch);
        EXPECT_NEAR(both[0]->getPositionX(), x, 1e-3);
        EXPECT_NEAR(both[0]->getPositionY(), c.shadowY, 2e-3);
        EXPECT_NEAR(both[1]->getPositionX(), x, 1e-3);
        EXPECT_NEAR(both[1]->getPositionY(), c.pictureY, 2e-3);
        for (engine::Node* n : both) {
            EXPECT_EQ(n->getAnchorPoint(), engine::Vec2(0.5f, 1));
            EXPECT_EQ(n->getLocalZOrder(), 10);
        }
        if (kPageBadges[i].empty()) {
            EXPECT_EQ(both[1]->getChildrenCount(), 0u);
        } else {
            ASSERT_EQ(both[1]->getChildrenCount(), 1u);
            engine::Node* badge = both[1]->getChildren().front();
            EXPECT_TRUE(endsWith(badge->getDescriptionPicture(), "english/" + folder + kPageBadges[i]));
            EXPECT_EQ(badge->getAnchorPoint(), engine::Vec2(0, 1));
            EXPECT_NEAR(badge->getPositionX(), c.badge.x, 1e-3);
            EXPECT_NEAR(badge->getPositionY(), c.badge.y, 1e-3);
        }
    }
    // The first real page, F(0), sits in the middle of the window.
    EXPECT_NEAR(page(2)->getWorldBoundingBox().getMidX(), W / 2, 1e-3);
    EXPECT_EQ(centredPicture(), "moonvows_feature.png");
}

INSTANTIATE_TEST_SUITE_P(Layouts, CarouselLayout, ::testing::Values(kPhoneCarousel, kTabletCarousel));

// Untouched, the carousel moves one page to the right every 3 s, over 0.8 s,
// and after the last real page goes on to the first without rewinding.
TEST_F(Carousel, AutoSlideEveryThreeSecondsAndWrapsForward) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    FeaturedLayer* f = carousel();
    const int pitch = f->getPagePitch();

    step(2.9);
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_EQ(carouselOffset(), -2.f * pitch);
    step(0.15);  // the third tick
    EXPECT_EQ(f->getCurrentPage(), 3);
    EXPECT_EQ(_sequenceNum, 3);
    EXPECT_TRUE(f->isSliding());
    step(0.4);
    EXPECT_NEAR(carouselOffset(), -2.5f * pitch, pitch * 0.1f);
    step(0.45);
    EXPECT_FALSE(f->isSliding());
    EXPECT_EQ(carouselOffset(), -3.f * pitch);
    EXPECT_EQ(centredPicture(), "sakurlet_feature.png");
    EXPECT_TRUE(endsWith(grid()->getPageIndicator()->getDescriptionPicture(), "/point2.png"));

    // Pages 4, 5 and 6 follow at 6, 9 and 12 s.
    for (int expected : {4, 5, 6}) {
        step(3.0);
        EXPECT_EQ(f->getCurrentPage(), expected);
        EXPECT_EQ(carouselOffset(), -static_cast<float>(expected * pitch));
    }
    EXPECT_EQ(centredPicture(), "starfinn_feature.png");

    // Past the last real page: the copy of it before the first page takes
    // its place in the same frame, then the slide goes on to the first.
    int waited = 0;
    while (f->getCurrentPage() == 6 && waited++ < 400) frames(1);
    ASSERT_EQ(f->getCurrentPage(), 2);
    EXPECT_EQ(_sequenceNum, 2);
    EXPECT_EQ(carouselOffset(), -static_cast<float>(pitch));
    EXPECT_EQ(centredPicture(), "starfinn_feature.png");
    EXPECT_NEAR(page(1)->getWorldBoundingBox().getMidX(), winSize().width / 2, 1e-3);
    step(0.9);
    EXPECT_EQ(carouselOffset(), -2.f * pitch);
    EXPECT_EQ(centredPicture(), "moonvows_feature.png");
    EXPECT_TRUE(endsWith(grid()->getPageIndicator()->getDescriptionPicture(), "/point1.png"));
}

// A touch pauses the auto slide for three ticks (held), and resets the idle
// time; while a slide is under way the tick starts nothing.
TEST_F(Carousel, HoldingPausesTheAutoSlide) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    FeaturedLayer* f = carousel();
    step(0.5);
    press(inCarousel(375));
    EXPECT_TRUE(f->isHeld());
    EXPECT_EQ(f->getIdleTime(), 0.f);

    step(2.6);  // ticks at 1, 2 and 3 s are held ticks
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_FALSE(f->isHeld());
    EXPECT_EQ(f->getHeldTicks(), 0);
    step(1.0);  // the tick at 4 s slides, the finger still down
    EXPECT_EQ(f->getCurrentPage(), 3);
    EXPECT_TRUE(f->isSliding());

    // Ticks that come while a slide is under way only reset the idle time.
    for (int i = 0; i < 3; ++i) f->slideBySelf(1.f);
    EXPECT_EQ(f->getCurrentPage(), 3);
    EXPECT_EQ(f->getIdleTime(), 0.f);

    // A second finger-down while sliding is judged from its own begin point:
    // it holds the carousel like any touch, and the slide goes on.
    release(engine::Vec2(375, 1300));
    press(inCarousel(100));
    EXPECT_TRUE(f->isHeld());
    EXPECT_EQ(f->getIdleTime(), 0.f);
    EXPECT_TRUE(f->isSliding());
}

// Swipes move one page; on the first real page a right swipe shows the copy
// of the last story and then swaps in the real last page without a visible
// jump, and a left swipe on the last real page does the mirror image.
TEST_P(CarouselSwipe, OnePagePerSwipeWrappingInvisiblyAtBothEnds) {
    ASSERT_NE(launchGrid(GetParam().window), nullptr);
    FeaturedLayer* f = carousel();
    const float W = winSize().width;
    const int pitch = f->getPagePitch();
    StorageCenter* storage = StorageCenter::GetInstance();
    step(0.5);

    // Right swipe on page 2, far enough for several pages: one page.
    press(inCarousel(W * 0.2f));
    move(inCarousel(W * 0.3f));
    EXPECT_FALSE(gridView()->isTouchEnabled());  // the grid holds still
    EXPECT_TRUE(storage->getRemoveDisplayDraggingStatus());
    move(inCarousel(W * 0.9f));
    release(inCarousel(W * 0.9f));
    EXPECT_TRUE(gridView()->isTouchEnabled());
    EXPECT_FALSE(storage->getRemoveDisplayDraggingStatus());
    EXPECT_TRUE(storage->getRemoveFeatureDraggingStatus());
    EXPECT_FALSE(f->getScrollView()->isTouchEnabled());
    frames(2);  // the snap, 0.01 s later
    EXPECT_EQ(f->getCurrentPage(), 6);
    EXPECT_EQ(_sequenceNum, 6);

    // The snap animates to page 1 (the copy of the last story) ...
    std::string before;
    while (f->isScheduled("setSlideStatusFalse")) {
        before = centredPicture();
        frames(1);
    }
    // ... and the real last page takes over in the same place.
    EXPECT_EQ(before, "starfinn_feature.png");
    EXPECT_EQ(carouselOffset(), -6.f * pitch);
    EXPECT_EQ(centredPicture(), "starfinn_feature.png");
    EXPECT_NEAR(page(6)->getWorldBoundingBox().getMidX(), W / 2, 1e-3);
    EXPECT_FALSE(storage->getRemoveFeatureDraggingStatus());
    EXPECT_TRUE(f->getScrollView()->isTouchEnabled());
    EXPECT_FALSE(f->isSliding());
    EXPECT_FALSE(f->isHeld());
    EXPECT_TRUE(selectContentCalls().empty());

    // Left swipe on the last real page: to the copy of the first, then page 2.
    swipe(inCarousel(W * 0.8f), inCarousel(W * 0.5f));
    frames(2);
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_EQ(_sequenceNum, 2);
    before.clear();
    while (f->isScheduled("setSlideStatusFalse")) {
        before = centredPicture();
        frames(1);
    }
    EXPECT_EQ(before, "moonvows_feature.png");
    EXPECT_EQ(carouselOffset(), -2.f * pitch);
    EXPECT_NEAR(page(2)->getWorldBoundingBox().getMidX(), W / 2, 1e-3);

    // Plain steps in between, both ways.
    swipe(inCarousel(W * 0.8f), inCarousel(W * 0.6f));
    settle();
    EXPECT_EQ(f->getCurrentPage(), 3);
    EXPECT_EQ(carouselOffset(), -3.f * pitch);
    swipe(inCarousel(W * 0.3f), inCarousel(W * 0.5f));
    settle();
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_EQ(carouselOffset(), -2.f * pitch);
    EXPECT_TRUE(selectContentCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, CarouselSwipe, ::testing::Values(screentest::kPhone, screentest::kTablet));

// At 800 wide 5 % is exactly 40 points: 40 is neither a swipe nor a tap, 39
// is a tap and 41 a swipe.
TEST_F(Carousel, FivePercentIsNeitherSwipeNorTap) {
    ASSERT_NE(showGrid(engine::Size(800, 1400)), nullptr);
    FeaturedLayer* f = carousel();
    step(0.2);

    swipe(inCarousel(300), inCarousel(340), 1);
    settle();
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_TRUE(selectContentCalls().empty());

    swipe(inCarousel(300), inCarousel(339), 1);
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(f->getCurrentPage(), 2);
    closeStoryPages();

    swipe(inCarousel(300), inCarousel(341), 1);
    settle();
    EXPECT_EQ(f->getCurrentPage(), 6);
    EXPECT_EQ(selectContentCalls().size(), 1u);
}

// A finger that lands on the grid, below the band, and moves sideways does
// not page the carousel; its scroll view is off meanwhile and on again after.
TEST_F(Carousel, TouchBeginningOnTheGridDoesNotPage) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    FeaturedLayer* f = carousel();
    StorageCenter* storage = StorageCenter::GetInstance();
    step(0.5);
    const float below = static_cast<float>(f->bandBottom()) - 20;

    press(engine::Vec2(200, below));
    EXPECT_TRUE(f->isTouchOutside());
    EXPECT_TRUE(storage->getRemoveFeatureDraggingStatus());
    EXPECT_FALSE(f->getScrollView()->isTouchEnabled());
    move(engine::Vec2(400, below));
    move(engine::Vec2(600, below));
    release(engine::Vec2(600, below));

    EXPECT_FALSE(f->isTouchOutside());
    EXPECT_FALSE(storage->getRemoveFeatureDraggingStatus());
    EXPECT_TRUE(f->getScrollView()->isTouchEnabled());
    settle();
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_EQ(carouselOffset(), -2.f * f->getPagePitch());

    // While a prompt shows, the touch does not reach the carousel at all,
    // and its scroll view is switched back on once the prompt has gone.
    key(engine::KeyCode::BACK);
    step(0.3);
    press(engine::Vec2(200, below));
    EXPECT_FALSE(f->isTouchOutside());
    EXPECT_FALSE(f->getScrollView()->isTouchEnabled());
    release(engine::Vec2(200, below));
    ASSERT_TRUE(tapShown("no_btn.png"));
    step(0.3);
    EXPECT_TRUE(f->getScrollView()->isTouchEnabled());
}

// A tap on the picture opens the story of the current page; a prompt or an
// end over the navigation bar keeps it shut.
TEST_F(Carousel, TapOpensTheStoryOfTheCurrentPage) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    FeaturedLayer* f = carousel();
    StorageCenter* storage = StorageCenter::GetInstance();
    step(0.5);

    storage->setPopupInHomeStatus(100);
    tap(inCarousel(375));
    storage->setPopupInHomeStatus(0);
    step(0.3);
    press(engine::Vec2(375, static_cast<float>(f->bandTop()) - 2));
    move(engine::Vec2(375, 1210));
    release(engine::Vec2(375, 1210));
    step(0.3);
    EXPECT_TRUE(selectContentCalls().empty());

    const size_t soundsBefore = sounds().size();
    tap(inCarousel(375));
    EXPECT_TRUE(logs().contains("FeaturedLayer::你选择了第1张图片\n跳转"));
    ASSERT_EQ(sounds().size(), soundsBefore + 1);
    EXPECT_EQ(sounds().back(), "click.mp3");
    EXPECT_EQ(storage->getCurrentAppData(),
              FileManagement::GetInstance()->getCurrentAppDataByFileManagement(101));
    EXPECT_EQ(selectContentCalls(), (std::vector<std::vector<std::string>>{{"western", "MOONVOWS"}}));
    EXPECT_TRUE(storage->getIntroduceLayerOpenStatus());
    ASSERT_EQ(byClass("IntroduceLayer").size(), 1u);
    EXPECT_FALSE(f->isHeld());
    closeStoryPages();

    // One auto slide later the second featured story opens.
    step(4.5);
    ASSERT_EQ(f->getCurrentPage(), 3);
    tap(inCarousel(375));
    EXPECT_TRUE(logs().contains("FeaturedLayer::你选择了第2张图片\n跳转"));
    ASSERT_EQ(selectContentCalls().size(), 2u);
    EXPECT_EQ(selectContentCalls().back(), (std::vector<std::string>{"eastern", "SAKURLET"}));
    EXPECT_EQ(storage->getCurrentAppData().at("name"), gridtest::kFeaturedNames[1]);
}

// The touch band lies over the carousel at rest, and after the grid was
// touched or scrolled it moves with it, in both layouts and for a grid of
// any number of rows.
TEST_P(CarouselSwipe, TouchBandFollowsTheCarouselAsTheGridMoves) {
    ASSERT_NE(launchGrid(GetParam().window), nullptr);
    FeaturedLayer* f = carousel();
    const engine::Rect view = f->getScrollView()->getViewRect();
    EXPECT_NEAR(f->bandBottom(), view.getMinY(), 6);
    EXPECT_NEAR(f->bandTop() - f->bandBottom(), f->getShadowHeight(), 0.01);

    // A touch on the grid at rest leaves the band where it was.
    tap(engine::Vec2(winSize().width / 2, winSize().height - 5));
    step(0.5);
    EXPECT_NEAR(f->bandBottom(), view.getMinY(), 6);
    tap(centre(page(2)));
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(StorageCenter::GetInstance()->getCurrentAppData().at("name"), gridtest::kFeaturedNames[0]);
    closeStoryPages();

    // Scrolled down by 100 points: the band goes with the carousel.
    setGridOffset(gridOffset() + 100);
    tap(engine::Vec2(winSize().width / 2, winSize().height - 5));
    step(0.5);
    const engine::Rect moved = f->getScrollView()->getViewRect();
    EXPECT_NEAR(moved.getMinY(), view.getMinY() + 100, 1);
    EXPECT_NEAR(f->bandBottom(), moved.getMinY(), 6);
    const engine::Vec2 lowOnPicture(winSize().width / 2, moved.getMinY() + 30);
    tap(lowOnPicture);
    EXPECT_EQ(selectContentCalls().size(), 2u);
}

// Pages 2 to 5 show the four indicator pictures; other pages leave it alone.
TEST_F(Carousel, PageIndicatorFollowsPagesTwoToFive) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    engine::Sprite* indicator = grid()->getPageIndicator();
    ASSERT_NE(indicator, nullptr);
    const std::vector<std::pair<int, const char*>> cases = {
        {3, "point2.png"}, {4, "point3.png"}, {5, "point4.png"}, {6, "point4.png"}, {9, "point4.png"},
        {1, "point4.png"}, {2, "point1.png"}, {0, "point1.png"}, {5, "point4.png"}};
    for (const auto& c : cases) {
        _sequenceNum = c.first;
        step(0.05);
        EXPECT_EQ(baseName(indicator->getDescriptionPicture()), c.second) << "page " << c.first;
    }
    EXPECT_TRUE(endsWith(indicator->getDescriptionPicture(), "kiv/res/language/english/ui/point4.png"));
}

namespace {

class CarouselFewStories : public Carousel {
protected:
    // Three grid stories; only the first `featured` of them in the carousel.
    void useFeatured(int featured) {
        const char* const names[] = {"moonvows", "lanterns", "crimoath"};
        std::vector<std::string> stories;
        for (int i = 1; i <= 3; ++i)
            stories.push_back(apptest::storyJson(
                i, {{"order_feature", i <= featured ? std::to_string(i) : "null"},
                    {"cover_pic", "\"" + std::string(names[i - 1]) + "_cover.png\""},
                    {"feature_pic", "\"" + std::string(names[i - 1]) + "_feature.png\""}}));
        useCatalogue(stories);
    }
};

}  // namespace

// One featured story: five pages of that story, paging and swiping without
// leaving the lists, and a tap opens it.
TEST_F(CarouselFewStories, OneFeaturedStoryPagesWithinItsLists) {
    useFeatured(1);
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    FeaturedLayer* f = carousel();
    ASSERT_EQ(f->getPageCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pictureAt(i), "moonvows_feature.png") << i;
        ASSERT_EQ(page(i)->getChildrenCount(), 1u) << i;
        EXPECT_EQ(baseName(page(i)->getChildren().front()->getDescriptionPicture()), "new.png");
    }
    const float pitch = static_cast<float>(f->getPagePitch());

    step(10.0);  // three auto slides, each a wrap
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_EQ(_sequenceNum, 2);
    EXPECT_EQ(carouselOffset(), -2 * pitch);

    const float W = winSize().width;
    for (float to : {W * 0.9f, W * 0.1f}) {
        swipe(inCarousel(W / 2), inCarousel(to));
        settle();
        EXPECT_EQ(f->getCurrentPage(), 2);
        EXPECT_EQ(carouselOffset(), -2 * pitch);
    }
    tap(inCarousel(W / 2));
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(StorageCenter::GetInstance()->getCurrentAppData().at("name"), "Story 1");
}

// No featured story: no pages, the timers change nothing, and touches on the
// carousel's place open nothing.
TEST_F(CarouselFewStories, NoFeaturedStoryShowsNothing) {
    useFeatured(0);
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    FeaturedLayer* f = carousel();
    ASSERT_EQ(f->getPageCount(), 0);
    EXPECT_EQ(scrollLayer->getChildrenCount(), 0u);
    const float offset = carouselOffset();

    step(10.0);
    EXPECT_EQ(_sequenceNum, 0);
    EXPECT_EQ(f->getIdleTime(), 0.f);
    EXPECT_EQ(carouselOffset(), offset);
    EXPECT_EQ(scrollLayer->getNumberOfRunningActions(), 0u);

    const float W = winSize().width;
    tap(inCarousel(W / 2));
    swipe(inCarousel(W * 0.2f), inCarousel(W * 0.8f));
    step(1.0);
    EXPECT_TRUE(selectContentCalls().empty());
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    EXPECT_EQ(f->getCurrentPage(), 2);
    EXPECT_TRUE(endsWith(grid()->getPageIndicator()->getDescriptionPicture(), "/point1.png"));
    // The grid below still opens its stories.
    tap(centre(cover(0)));
    EXPECT_EQ(selectContentCalls().size(), 1u);
}
