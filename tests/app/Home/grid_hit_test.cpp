// What a tap opens, judged from what is drawn: a table of (catalogue, layout,
// point) -> story for the grid and the carousel, points placed on the covers
// as they are drawn (their edges, the badge past the edge, the gaps, the
// last row's empty cells, the top row of a long catalogue, the status-bar
// layout), and the sample pack's taps against the mapping the grid used to
// compute from its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/AndroidThirdPartyManager.h"
#include "app/support/CatalogueFixture.h"

using cataloguetest::CatalogueFixture;
using screentest::Layout;

namespace {

// A point on the drawn box of a story's cover: its bottom-left corner plus
// (fx x width + dx, fy x height + dy).
struct Aim {
    int story;
    float fx, fy, dx, dy;
};

struct Row {
    const char* what;
    int scrollTo;  // 0: the resting offset; else that story's cover brought to 45 % of the height
    Aim aim;
    int opens;  // the grid story opened (1-based), 0 for none
};

struct HitTable {
    const char* kind;  // "" for the sample pack
    Layout layout;
    std::vector<Row> rows;
};
std::ostream& operator<<(std::ostream& os, const HitTable& t) {
    return os << (*t.kind ? t.kind : "sample") << " " << t.layout;
}

// The edges of a cover, the badge that reaches past its left edge, the gaps
// around it: the same on any cover of any catalogue.
std::vector<Row> edgesOf(int story, int scrollTo) {
    return {
        {"the centre", scrollTo, {story, 0.5f, 0.5f, 0, 0}, story},
        {"the top edge", scrollTo, {story, 0.5f, 1, 0, 0}, story},
        {"just above the top edge", scrollTo, {story, 0.5f, 1, 0, 0.5f}, 0},
        {"a few points under the top edge", scrollTo, {story, 0.5f, 1, 0, -5}, story},
        {"the bottom edge", scrollTo, {story, 0.5f, 0, 0, 0}, story},
        {"just below the bottom edge, on the shadow", scrollTo, {story, 0.5f, 0, 0, -0.5f}, 0},
        {"the left edge", scrollTo, {story, 0, 0.5f, 0, 0}, story},
        {"just left of the left edge", scrollTo, {story, 0, 0.5f, -0.5f, 0}, 0},
        {"the right edge", scrollTo, {story, 1, 0.5f, 0, 0}, story},
        {"just right of the right edge", scrollTo, {story, 1, 0.5f, 0.5f, 0}, 0},
        {"under the name, between the rows", scrollTo, {story, 0.5f, 0, 0, -40}, 0},
    };
}

std::vector<Row> join(std::vector<std::vector<Row>> parts) {
    std::vector<Row> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Row kBadge{"the badge, past the left edge", 0, {1, 0, 0.9f, -2, 0}, 1};

class GridHits : public CatalogueFixture, public ::testing::WithParamInterface<HitTable> {
protected:
    engine::Vec2 pointOf(const Aim& a) {
        engine::Sprite* c = cover(a.story - 1);
        if (!c) return engine::Vec2(-1, -1);
        const engine::Rect box = c->getWorldBoundingBox();
        return engine::Vec2(box.getMinX() + a.fx * box.size.width + a.dx,
                            box.getMinY() + a.fy * box.size.height + a.dy);
    }
    // Only the rows near the screen have cells: the grid is carried down to
    // the story's row a half view at a time, a frame for its cells each.
    void scrollTo(int story) {
        setGridOffset(rest_);
        frames(1);
        if (story == 0) return;
        const float end = gridView()->maxContainerOffset().y;
        while (!cover(story - 1) && gridOffset() < end) {
            setGridOffset(std::min(end, gridOffset() + gridView()->getViewSize().height / 2));
            frames(1);
        }
        ASSERT_NE(cover(story - 1), nullptr);
        setGridOffset(gridOffset() + (winSize().height * 0.45f - centre(cover(story - 1)).y));
        frames(1);
    }
    float rest_ = 0;
};

}  // namespace

TEST_P(GridHits, ATapOpensTheCoverDrawnUnderTheFinger) {
    const HitTable& t = GetParam();
    useCatalogueKind(t.kind);
    answerLayout(t.layout);
    ASSERT_NE(launchGrid(t.layout.window), nullptr);
    ASSERT_EQ(AndroidThirdPartyManager::GetInstance()->getAndroidVesion(), !t.layout.statusBar);
    rest_ = gridOffset();
    for (const Row& r : t.rows) {
        SCOPED_TRACE(::testing::Message() << "story " << r.aim.story << ", " << r.what);
        scrollTo(r.scrollTo);
        ASSERT_NE(cover(r.aim.story - 1), nullptr);
        const engine::Vec2 p = pointOf(r.aim);
        ASSERT_GT(p.y, 0);
        ASSERT_LT(p.y, winSize().height - grid()->getNavSize().height);
        EXPECT_EQ(tapOpens(p), gridName(r.opens)) << "tap at (" << p.x << ", " << p.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, GridHits,
    ::testing::Values(
        HitTable{"", screentest::kPhone, join({edgesOf(1, 0), {kBadge}, edgesOf(12, 12)})},
        HitTable{"", screentest::kTablet, join({edgesOf(1, 0), {kBadge}, edgesOf(10, 10)})},
        // The covers are drawn 0.6 S higher than the bands the grid used to compute.
        HitTable{"", screentest::kStatusBar,
                 join({edgesOf(1, 0),
                       {{"the top fifth", 0, {1, 0.5f, 0.85f, 0, 0}, 1},
                        {"the top fifth", 0, {5, 0.5f, 0.9f, 0, 0}, 5}}})},
        // One row: one cover and two empty cells.
        HitTable{"1", screentest::kPhone,
                 join({edgesOf(1, 0), {{"the empty cell right of it", 0, {1, 1.7f, 0.5f, 0, 0}, 0}}})},
        HitTable{"7", screentest::kPhone,
                 join({edgesOf(7, 7),
                       {{"the first empty cell of the last row", 7, {7, 1.7f, 0.5f, 0, 0}, 0},
                        {"the second empty cell of the last row", 7, {7, 2.9f, 0.5f, 0, 0}, 0}}})},
        HitTable{"7", screentest::kTablet,
                 join({edgesOf(5, 5), {{"the empty cells of the last row", 5, {7, 1.5f, 0.5f, 0, 0}, 0}}})},
        // With 300 stories the bands had drifted by more than a row at the top.
        HitTable{"300", screentest::kPhone,
                 join({edgesOf(1, 0),
                       {{"the centre", 0, {2, 0.5f, 0.5f, 0, 0}, 2},
                        {"the centre", 0, {3, 0.5f, 0.5f, 0, 0}, 3},
                        {"the centre", 0, {4, 0.5f, 0.5f, 0, 0}, 4}},
                       edgesOf(300, 300),
                       edgesOf(151, 151)})},
        HitTable{"300", screentest::kTablet, join({edgesOf(1, 0), edgesOf(5, 0), edgesOf(300, 300)})},
        HitTable{"300", screentest::kStatusBar, join({edgesOf(1, 0), edgesOf(4, 0), edgesOf(299, 299)})},
        // Long names under the covers: the names are no covers.
        HitTable{"long", screentest::kPhone, join({edgesOf(3, 0), edgesOf(10, 10)})}),
    [](const ::testing::TestParamInfo<HitTable>& info) {
        return std::string(*info.param.kind ? info.param.kind : "sample") + "_" + info.param.layout.name;
    });

namespace {

// The mapping the grid used to compute from its layout, for the sample pack:
// column and row bands, 1-based story, 0 for none.
int bandStory(const DisplayAreaLayer* g, float x, float y, int count) {
    const int off = static_cast<int>(g->getScrollView()->getContentOffset().y);
    const double G = g->getGap(), W = g->getCellWidth(), Hc = g->getCellHeight(), E = g->getBase();
    const double T = g->getHeaderMargin(), B = g->getBottomInset();
    int column = 0;
    for (int c = 0; c < g->getColumns() && !column; ++c)
        if (G * (c + 1) + c * W <= x && x <= (c + 1) * (G + W)) column = c + 1;
    int row = 0;
    for (int j = 0; j < g->getRows() && !row; ++j) {
        const double shift = off - 0.08 * Hc * (j + 1) + T + B;
        if (E * (j + 1) + j * Hc + shift <= y && y <= (E + Hc) * (j + 1) + shift) row = g->getRows() - j;
    }
    const int n = (row - 1) * g->getColumns() + column;
    return column == 0 || row == 0 || n > count ? 0 : n;
}

// A cover's box with its badge's.
engine::Rect drawnBox(const engine::Node* cover) {
    engine::Rect box = cover->getWorldBoundingBox();
    for (const engine::Node* badge : cover->getChildren())
        box = box.unionWithRect(badge->getWorldBoundingBox());
    return box;
}

class GridSampleTaps : public CatalogueFixture, public ::testing::WithParamInterface<Layout> {};

}  // namespace

// Every point of the view, at rest and scrolled to the end: where the old
// bands opened a story the lookup opens the same one, or none where no cover
// is drawn (the shadows and names the bands reached into); it opens one where
// the bands opened none only on that story's drawn cover (the strips the
// bands' drift left dead at the top of the covers).
TEST_P(GridSampleTaps, OpenTheStoriesTheyOpenedBeforeOrNoneOffTheCovers) {
    answerLayout(GetParam());
    ASSERT_NE(launchGrid(GetParam().window), nullptr);
    const int count = static_cast<int>(FileManagement::GetInstance()->getDisplayAreaPicSource().size());
    const float rest = gridOffset();
    const float top = winSize().height - grid()->getNavSize().height;
    int same = 0, gaps = 0, gained = 0;
    for (const float offset : {rest, rest + 400.f, gridView()->maxContainerOffset().y}) {
        setGridOffset(offset);
        for (float y = 1; y < top; y += 3)
            for (float x = 1; x < winSize().width; x += 3) {
                const int before = bandStory(grid(), x, y, count);
                const int now = grid()->coverAt(x, y);
                if (before == 0 && now == 0) continue;
                if (now == before) {
                    ++same;
                    continue;
                }
                const bool onIt = drawnBox(cover((now ? now : before) - 1)).containsPoint(engine::Vec2(x, y));
                if (before != 0 && now == 0) {
                    ASSERT_FALSE(onIt) << "(" << x << ", " << y << "): the cover of story " << before
                                       << " is drawn here and no longer opens";
                    ++gaps;
                } else if (now != 0) {
                    ASSERT_EQ(before, 0)
                        << "(" << x << ", " << y << "): story " << before << " became " << now;
                    ASSERT_TRUE(onIt) << "(" << x << ", " << y << ")";
                    ++gained;
                }
            }
    }
    EXPECT_GT(same, 1000);
    RecordProperty("same", same);
    RecordProperty("gaps", gaps);
    RecordProperty("gained", gained);
    // The bands' drift: they reached below the covers and left their tops.
    EXPECT_GT(gaps, 0);
    EXPECT_GT(gained, 0);

    // And through the touch: a tap on each story's cover that the bands
    // opened opens it still.
    setGridOffset(rest);
    for (int i = 0; i < count; ++i) {
        const engine::Vec2 c = centre(cover(i));
        if (c.y <= 0 || c.y >= top || bandStory(grid(), c.x, c.y, count) != i + 1) continue;
        EXPECT_EQ(tapOpens(c), gridName(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GridSampleTaps,
                         ::testing::Values(screentest::kPhone, screentest::kTablet, screentest::kStatusBar),
                         screentest::layoutName);

namespace {

struct CarouselRow {
    const char* what;
    float fx, fy, dx, dy;  // on the drawn box of the centred page's picture
    bool opens;            // the centred page's story, else none
};
struct CarouselTable {
    const char* kind;
    Layout layout;
};
std::ostream& operator<<(std::ostream& os, const CarouselTable& t) {
    return os << (*t.kind ? t.kind : "sample") << " " << t.layout;
}

class CarouselHits : public CatalogueFixture, public ::testing::WithParamInterface<CarouselTable> {};

}  // namespace

// The carousel at rest on its first page: its picture opens its story to
// its edges; beside it (the margins), below it (the shadow inside the touch
// band) and between pictures nothing opens.
TEST_P(CarouselHits, ATapOpensThePictureDrawnUnderTheFinger) {
    useCatalogueKind(GetParam().kind);
    answerLayout(GetParam().layout);
    ASSERT_NE(launchGrid(GetParam().layout.window), nullptr);
    step(1.0);  // before the first auto slide
    const std::vector<CarouselRow> rows = {
        {"the centre", 0.5f, 0.5f, 0, 0, true},
        {"the bottom edge", 0.5f, 0, 0, 0, true},
        {"just below the bottom edge, inside the band", 0.5f, 0, 0, -1, false},
        {"the left edge", 0, 0.5f, 0, 0, true},
        {"the left margin", 0, 0.5f, -5, 0, false},
        {"the right edge", 1, 0.5f, 0, 0, true},
        {"the right margin", 1, 0.5f, 5, 0, false},
        {"the top, a point under the edge", 0.5f, 1, 0, -1, true},
    };
    for (const CarouselRow& r : rows) {
        SCOPED_TRACE(r.what);
        // A tap's touch end springs the grid to its whole-point top offset.
        const engine::Rect box = page(2)->getWorldBoundingBox();
        const engine::Vec2 p(box.getMinX() + r.fx * box.size.width + r.dx,
                             box.getMinY() + r.fy * box.size.height + r.dy);
        ASSERT_EQ(carousel()->getCurrentPage(), 2);
        EXPECT_EQ(carousel()->pictureAt(p), r.opens ? 2 : 0);
        EXPECT_EQ(tapOpens(p), r.opens ? featuredName(2) : "") << "tap at (" << p.x << ", " << p.y << ")";
    }
    // Half way through a slide the finger is on one of two pictures or
    // between them: the lookup follows them as they are drawn.
    const float y = page(2)->getWorldBoundingBox().getMidY();
    for (int i = 0; i < 600 && !carousel()->isSliding(); ++i) frames(1);
    step(0.4);
    ASSERT_TRUE(carousel()->isSliding());
    const int count = carousel()->getPageCount();
    int on = 0, between = 0;
    for (float x = 1; x < winSize().width; x += 2.5f) {
        int drawn = 0;
        for (int i = 0; i < count && !drawn; ++i)
            if (page(i)->getWorldBoundingBox().containsPoint(engine::Vec2(x, y)))
                drawn = i < 2 ? i + count - 4 : i > count - 3 ? i - (count - 4) : i;
        EXPECT_EQ(carousel()->pictureAt(engine::Vec2(x, y)), drawn) << x;
        ++(drawn ? on : between);
    }
    EXPECT_GT(on, 0);
    EXPECT_GT(between, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, CarouselHits,
    ::testing::Values(CarouselTable{"", screentest::kPhone}, CarouselTable{"", screentest::kTablet},
                      CarouselTable{"", screentest::kStatusBar}, CarouselTable{"2", screentest::kPhone},
                      CarouselTable{"300", screentest::kTablet}),
    [](const ::testing::TestParamInfo<CarouselTable>& info) {
        return std::string(*info.param.kind ? info.param.kind : "sample") + "_" + info.param.layout.name;
    });
