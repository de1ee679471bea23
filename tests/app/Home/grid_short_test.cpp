// Short catalogues: with fewer rows than the view holds, the top of the home
// (the carousel, its page indicator, the "STORIES" title and the first row)
// rests where it does with the sample pack, springs back there from both
// margins, and the carousel's touch band follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "app/support/CatalogueFixture.h"
#include "engine/Label.h"

using cataloguetest::CatalogueFixture;
using screentest::Layout;

namespace {

// Where the sample pack's home draws them at rest (from its scene dump).
struct Top {
    float carouselTop, indicatorY, blockY, titleY, firstCoverTop;
    double bandBottom, bandTop;
};
const Top kPhoneTop{1166.318f, 857.778f, 761.063f, 757.728f, 720.086f, 876, 1166};
const Top kTabletTop{1796.424f, 1251.328f, 1117.184f, 1116.16f, 1059.936f, 1271, 1791};
const Top kStatusBarTop{1194.318f, 895.297f, 815.257f, 820.259f, 770.111f, 904, 1194};

struct ShortCase {
    const char* kind;
    Layout layout;
    Top top;
};
std::ostream& operator<<(std::ostream& os, const ShortCase& c) { return os << c.kind << " " << c.layout; }

class ShortCatalogue : public CatalogueFixture, public ::testing::WithParamInterface<ShortCase> {
protected:
    void expectTopInPlace(const char* when) {
        SCOPED_TRACE(when);
        const Top& t = GetParam().top;
        EXPECT_NEAR(page(2)->getWorldBoundingBox().getMaxY(), t.carouselTop, 1e-3);
        EXPECT_NEAR(screentest::worldAnchor(grid()->getPageIndicator()).y, t.indicatorY, 1e-3);
        EXPECT_NEAR(screentest::worldAnchor(byPicture("block.png").at(0)).y, t.blockY, 1e-3);
        EXPECT_NEAR(screentest::worldAnchor(byText("STORIES").at(0)).y, t.titleY, 1e-3);
        EXPECT_NEAR(cover(0)->getWorldBoundingBox().getMaxY(), t.firstCoverTop, 1e-3);
        EXPECT_NEAR(carousel()->bandBottom(), t.bandBottom, 1);
        EXPECT_NEAR(carousel()->bandTop(), t.bandTop, 1);
    }
    // A drag of the grid by dy points from the middle of the screen's lower half.
    void dragGrid(float dy) {
        const engine::Vec2 from(winSize().width * 0.9f, winSize().height * 0.25f);
        press(from);
        for (int k = 1; k <= 20; ++k) move(from + engine::Vec2(0, dy * k / 20));
        release(from + engine::Vec2(0, dy));
    }
};

}  // namespace

TEST_P(ShortCatalogue, TheTopOfTheHomeRestsAndSpringsBackWhereTheSamplePacksDoes) {
    const ShortCase& c = GetParam();
    useCatalogueKind(c.kind);
    answerLayout(c.layout);
    ASSERT_NE(launchGrid(c.layout.window), nullptr);
    step(0.5);
    expectTopInPlace("at rest");
    // Rest is the bottom margin's spring target: nothing to spring back to.
    EXPECT_EQ(grid()->getTopOffset(), -grid()->getHeaderMargin());
    EXPECT_GT(grid()->getRestPadding(), 0);

    // Pulled down into the top margin, pushed up into the bottom one: back
    // to the same place either way.
    dragGrid(-150);
    step(0.05);
    EXPECT_LT(gridOffset(), grid()->getTopOffset());
    step(1.5);
    expectTopInPlace("after a pull down");
    dragGrid(120);
    step(0.05);
    EXPECT_GT(gridOffset(), grid()->getTopOffset());
    step(1.5);
    expectTopInPlace("after a push up");
    EXPECT_EQ(grid()->gridOffsetFromRest(), 0);

    // The band is where the carousel is drawn: a swipe across its middle
    // pages it (one featured story pages to itself).
    const float y = page(2)->getWorldBoundingBox().getMidY();
    const float W = winSize().width;
    press(engine::Vec2(W * 0.8f, y));
    for (int k = 1; k <= 10; ++k) move(engine::Vec2(W * (0.8f - 0.05f * k), y));
    release(engine::Vec2(W * 0.3f, y));
    step(0.5);
    EXPECT_EQ(carousel()->getCurrentPage(),
              FileManagement::GetInstance()->getFeaturedSource().size() > 1 ? 3 : 2);
    EXPECT_NEAR(carouselOffset(), -carousel()->getCurrentPage() * carousel()->getPagePitch(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, ShortCatalogue,
                         ::testing::Values(ShortCase{"1", screentest::kPhone, kPhoneTop},
                                           ShortCase{"2", screentest::kPhone, kPhoneTop},
                                           ShortCase{"3", screentest::kPhone, kPhoneTop},
                                           // Two rows a few points short of the view.
                                           ShortCase{"5", screentest::kPhone, kPhoneTop},
                                           ShortCase{"1", screentest::kTablet, kTabletTop},
                                           ShortCase{"4", screentest::kTablet, kTabletTop},
                                           ShortCase{"1", screentest::kStatusBar, kStatusBarTop},
                                           ShortCase{"3", screentest::kStatusBar, kStatusBarTop}),
                         [](const ::testing::TestParamInfo<ShortCase>& info) {
                             return std::string("stories") + info.param.kind + "_" + info.param.layout.name;
                         });

// A catalogue that fills the view keeps the resting offset of its rows: the
// sample pack's is not padded.
TEST_F(CatalogueFixture, TheSamplePackIsNotPadded) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    EXPECT_EQ(grid()->getRestPadding(), 0);
    EXPECT_EQ(grid()->getTopOffset(), -852);
}

namespace {

class ShortCarousel : public CatalogueFixture, public ::testing::WithParamInterface<ShortCase> {};

}  // namespace

// A finger that drags the carousel across the end of an auto slide (with
// one or two stories every slide, or every other, ends on the first page,
// swapped in for its copy): the carousel is not moved under the finger, and
// once it lets go it comes to rest on a page, not where the fling takes it.
TEST_P(ShortCarousel, ADragAcrossTheEndOfASlideRestsOnAPage) {
    const ShortCase& c = GetParam();
    useCatalogueKind(c.kind);
    answerLayout(c.layout);
    ASSERT_NE(launchGrid(c.layout.window), nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "slide " << round + 1);
        for (int i = 0; i < 600 && !carousel()->isSliding(); ++i) frames(1);
        ASSERT_TRUE(carousel()->isSliding());
        const engine::Vec2 from = inCarousel(winSize().width * 0.5f);
        press(from);
        float jump = 0, last = carouselOffset();
        for (int k = 1; k <= 60; ++k) {
            move(from + engine::Vec2(-0.25f * k, 0));
            if (carousel()->getScrollView()->isDragging() &&
                !carousel()->getScrollView()->isAnimatingOffset())
                jump = std::max(jump, std::fabs(carouselOffset() - last));
            last = carouselOffset();
        }
        release(from + engine::Vec2(-15, 0));
        EXPECT_FALSE(carousel()->isSliding());
        // A quarter of a point a frame, and the 8 points a drag takes up at once when it starts.
        EXPECT_LE(jump, 8.01f);
        step(1.5);
        EXPECT_NEAR(carouselOffset(), -carousel()->getCurrentPage() * carousel()->getPagePitch(), 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, ShortCarousel,
                         ::testing::Values(ShortCase{"1", screentest::kPhone, kPhoneTop},
                                           ShortCase{"2", screentest::kTablet, kTabletTop}),
                         [](const ::testing::TestParamInfo<ShortCase>& info) {
                             return std::string("stories") + info.param.kind + "_" + info.param.layout.name;
                         });
