// The story grid's layout in both layouts with the sample catalogue: the
// metrics, the container and scroll view, the decorations, every cell and its
// badge; the status-bar and bottom-bar offsets; and an empty grid.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/support/GridFixture.h"
#include "engine/Label.h"

using gridtest::GridFixture;

using screentest::baseName;
using screentest::endsWith;

namespace {

// The case in four parts (aggregate bases: the test reads c.columns, c.pitch).
struct GridMetrics {
    // The widths are whole points. On the phone three cells of 193 and four gaps of 42 take 747 of
    // the 750 points, and on the tablet four cells of 300 and five gaps of 67 take 1535 of 1536. T
    // is compared with the grid's header margin.
    int columns, cellW, cellH, gap, base, rows, T, topOffset;
};
struct GridFrame {
    // The container is the scrolled content and the view the window onto it, so the offset at rest
    // follows from both heights.
    engine::Size container;
    engine::Size view;
    float carouselY;
};
struct GridDecorations {
    engine::Vec2 indicator, line, block, title;
    float titleSize, titleWidth;
};
struct GridCells {
    // Column centres, not left edges, because covers, shadows and names share this x. Phone column
    // 1 is 2 x 42 + 1.5 x 193 = 373.5.
    std::vector<float> columnX;
    // The cell height times 1.33, cut to a whole number: 264 gives 351 and 400 gives 532.
    int pitch;
    float coverY0, shadowY0, nameY0;  // row 0 (bottom); each row adds pitch
    float nameSize;
    // The width scale comes before the cut to whole points: 0.646 x 300 is 193.8, while the cell
    // width is 193. The two therefore can't be derived from each other exactly.
    engine::Vec2 coverScale;
};
// Brace initialisation fills the bases in the order they are listed here and then the layout, so
// reordering the bases or their fields means reordering both cases below. A constructor would stop
// this being an aggregate.
struct LayoutCase : GridMetrics, GridFrame, GridDecorations, GridCells {
    screentest::Layout layout;
};

// GoogleTest uses this to name the failing parameter in its messages; without it the value would
// be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << c.layout; }

// Worked out by hand from the sample pictures: covers 300 x 400, roll1 750 x 400
// (tablet 1536 x 600), nav 750 x 128 (tablet 1536 x 196).
const LayoutCase kPhoneCase{
    // columns, cell width and height, gap, base, rows, header margin, top offset
    {3, 193, 264, 42, 105, 4, 160, -852},
    // container, scroll view, carousel y
    {engine::Size(750, 2269), engine::Size(750, 1208.56f), 824.558f},
    // page indicator, separator, title mark, title; title size and width
    {engine::Vec2(375, 1710.354f), engine::Vec2(375, 1651.658f), engine::Vec2(37.5f, 1613.639f),
     engine::Vec2(52.5f, 1610.304f), 34, 375},
    // column x, row pitch, cover, shadow and name y of row 0, name size, cover scale
    {{138.5f, 373.5f, 608.5f}, 351, 255.662f, 240.321f, 203.496f, 22, engine::Vec2(0.646f, 0.66f)},
    screentest::kPhone};
// The tablet cell is the cover picture's own 300 x 400, so the scale is 1 on both axes. With four
// columns the same catalogue needs three rows instead of four.
const LayoutCase kTabletCase{
    {4, 300, 400, 67, 160, 3, 245, -813},
    {engine::Size(1536, 2906), engine::Size(1536, 1855.92f), 782.44f},
    {engine::Vec2(768, 2064.488f), engine::Vec2(768, 1974.376f), engine::Vec2(58.368f, 1930.344f),
     engine::Vec2(76.8f, 1929.32f), 50, 768},
    {{217, 584, 951, 1318}, 532, 409.096f, 386.568f, 334.888f, 36, engine::Vec2(1, 1)},
    screentest::kTablet};

// Tests on this fixture take a LayoutCase and run once for each case in the instantiation below;
// those on GridBuild set up their own catalogue or answers and run once.
class GridLayout : public GridFixture, public ::testing::WithParamInterface<LayoutCase> {};
class GridBuild : public GridFixture {};

// The expected values are written to at most three decimals, hence the tolerance. EXPECT rather
// than ASSERT lets a failure on x still report y.
void expectNear(const engine::Vec2& actual, const engine::Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 2e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 2e-3) << what;
}

}  // namespace

TEST_P(GridLayout, MetricsContainerAndDecorations) {
    const LayoutCase& c = GetParam();
    DisplayAreaLayer* g = launchGrid(c.layout.window);
    ASSERT_NE(g, nullptr);

    EXPECT_EQ(g->getParent()->getClassName(), "Main");
    EXPECT_EQ(g->getLocalZOrder(), 3);
    EXPECT_EQ(g->getColumns(), c.columns);
    EXPECT_EQ(g->getCellWidth(), c.cellW);
    EXPECT_EQ(g->getCellHeight(), c.cellH);
    EXPECT_EQ(g->getGap(), c.gap);
    EXPECT_EQ(g->getBase(), c.base);
    EXPECT_EQ(g->getRows(), c.rows);
    EXPECT_EQ(g->getHeaderMargin(), c.T);
    EXPECT_EQ(g->getBottomInset(), 0);
    EXPECT_EQ(g->getTopOffset(), c.topOffset);
    EXPECT_EQ(g->getLastSampledOffset(), 10000);

    engine::ScrollView* view = gridView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), g);
    EXPECT_EQ(view->getLocalZOrder(), 30);
    EXPECT_EQ(view->getDirection(), engine::ScrollView::Direction::VERTICAL);
    EXPECT_FALSE(view->isBounceable());
    // The cast compares against the delegate base of the grid, whose address may differ from that
    // of the object itself.
    EXPECT_EQ(view->getDelegate(), static_cast<engine::ScrollViewDelegate*>(g));
    EXPECT_EQ(view->getPosition(), engine::Vec2(0, 0));
    EXPECT_NEAR(view->getViewSize().width, c.view.width, 1e-3);
    EXPECT_NEAR(view->getViewSize().height, c.view.height, 1e-3);
    // The decoration checks below search under disScrollLayer, so they mean something only if it
    // is this view's container.
    ASSERT_EQ(view->getContainer(), disScrollLayer);
    EXPECT_EQ(disScrollLayer->getContentSize(), c.container);
    // At rest the offset is the unrounded top position.
    EXPECT_NEAR(gridOffset(), c.topOffset, 1.0);
    // With the line above, this holds the phone's offset between -853 and -852, as cutting toward
    // zero would leave it. Lining up the container's top with the view's would need 1208.56 - 2269
    // = -1060.44, so at rest about 208 points of container stay above the view.
    EXPECT_LT(gridOffset(), c.topOffset);

    ASSERT_NE(carousel(), nullptr);
    EXPECT_EQ(carousel()->getParent(), disScrollLayer);
    EXPECT_NEAR(carousel()->getPositionX(), 0, 1e-3);
    EXPECT_NEAR(carousel()->getPositionY(), c.carouselY, 2e-3);

    engine::Sprite* indicator = g->getPageIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getParent(), disScrollLayer);
    EXPECT_EQ(indicator->getLocalZOrder(), 3);
    EXPECT_TRUE(endsWith(indicator->getDescriptionPicture(), "/point1.png"));
    expectNear(indicator->getPosition(), c.indicator, "page indicator");

    std::vector<engine::Node*> lines = byPicture("home_line.png", disScrollLayer);
    ASSERT_EQ(lines.size(), 1u);
    // The separator is built and placed but stays hidden, so its position is checked even though
    // nothing of it shows.
    EXPECT_FALSE(lines[0]->isVisible());
    EXPECT_EQ(lines[0]->getLocalZOrder(), 10);
    expectNear(lines[0]->getPosition(), c.line, "separator");

    std::vector<engine::Node*> blocks = byPicture("block.png", disScrollLayer);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->getLocalZOrder(), 10);
    expectNear(blocks[0]->getPosition(), c.block, "title mark");

    std::vector<engine::Node*> titles = byText("STORIES", disScrollLayer);
    ASSERT_EQ(titles.size(), 1u);
    auto* title = dynamic_cast<engine::Label*>(titles[0]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getLocalZOrder(), 30);
    EXPECT_EQ(title->getAnchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(title->getFontSize(), c.titleSize);
    EXPECT_EQ(title->getMaxLineWidth(), c.titleWidth);
    EXPECT_EQ(title->getFontFile(), "fonts/Roboto-Light.ttf");
    EXPECT_EQ(title->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(title->getTextColor(), engine::Color4B(0, 0, 0, 255));
    expectNear(title->getPosition(), c.title, "section title");
}

TEST_P(GridLayout, EveryCellWithShadowNameAndBadge) {
    const LayoutCase& c = GetParam();
    ASSERT_NE(launchGrid(c.layout.window), nullptr);
    const AppList records = FileManagement::GetInstance()->getDisplayAreaSource();
    ASSERT_EQ(records.size(), gridtest::kGridNames.size());

    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        SCOPED_TRACE("cover " + std::to_string(i));
        // Rows count up from the bottom while stories fill from the top. On the phone story 4 is
        // in column 1 and row 4 - 1 - 1 = 2, so its cover is at x 373.5 and y 255.662 + 2 x 351 =
        // 957.662.
        const int r = c.rows - 1 - i / c.columns;
        const float x = c.columnX[i % c.columns];

        engine::Sprite* coverSprite = cover(i);
        ASSERT_NE(coverSprite, nullptr);
        EXPECT_TRUE(endsWith(coverSprite->getDescriptionPicture(),
                             "kiv/res/common/ui/" + records[i].at("cover_pic")));
        EXPECT_EQ(coverSprite->getLocalZOrder(), 10);
        EXPECT_EQ(coverSprite->getAnchorPoint(), engine::Vec2(0.5f, 0));
        EXPECT_FLOAT_EQ(coverSprite->getScaleX(), c.coverScale.x);
        EXPECT_FLOAT_EQ(coverSprite->getScaleY(), c.coverScale.y);
        expectNear(coverSprite->getPosition(), engine::Vec2(x, c.coverY0 + r * c.pitch), "cover");

        std::vector<engine::Node*> shadows;
        // The cover and its shadow carry the same tag, 101 plus the index, so the picture name
        // tells them apart.
        for (engine::Node* n : tagged(disScrollLayer, 101 + i))
            if (endsWith(n->getDescriptionPicture(), "/img_shadow.png")) shadows.push_back(n);
        ASSERT_EQ(shadows.size(), 1u);
        EXPECT_EQ(shadows[0]->getLocalZOrder(), 10);
        EXPECT_FLOAT_EQ(shadows[0]->getScaleX(), c.coverScale.x);
        EXPECT_FLOAT_EQ(shadows[0]->getScaleY(), c.coverScale.y);
        expectNear(shadows[0]->getPosition(), engine::Vec2(x, c.shadowY0 + r * c.pitch), "shadow");
        // The shadow is drawn first, under its cover.
        const std::vector<engine::Node*>& order = disScrollLayer->getChildren();
        // Both have z order 10, so their order among the children decides which is drawn first.
        // The reference above matters too: both searches must run over one vector for the
        // iterators to be comparable.
        EXPECT_LT(std::find(order.begin(), order.end(), shadows[0]),
                  std::find(order.begin(), order.end(), coverSprite));

        std::vector<engine::Node*> names = byText(gridtest::kGridNames[i], disScrollLayer);
        ASSERT_EQ(names.size(), 1u);
        auto* name = dynamic_cast<engine::Label*>(names[0]);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getFontSize(), c.nameSize);
        EXPECT_EQ(name->getMaxLineWidth(), c.cellW);
        EXPECT_EQ(name->getAnchorPoint(), engine::Vec2(0.5f, 0));
        EXPECT_EQ(name->getTextColor(), engine::Color4B(0, 0, 0, 255));
        expectNear(name->getPosition(), engine::Vec2(x, c.nameY0 + r * c.pitch), "name");

        // Sample types: "new", "updata" or empty.
        const std::string type = records[i].at("type");
        // The record's "updata" maps to a picture spelled "update.png"; a type that is neither of
        // the two leaves the name empty, meaning no badge.
        const std::string badge = type == "new" ? "new.png" : type == "updata" ? "update.png" : "";
        // An ASSERT, because the code below takes the front child and must not do so on an empty
        // list.
        ASSERT_EQ(coverSprite->getChildrenCount(), badge.empty() ? 0u : 1u) << type;
        if (!badge.empty()) {
            engine::Node* b = coverSprite->getChildren().front();
            EXPECT_TRUE(endsWith(b->getDescriptionPicture(),
                                 "kiv/res/language/english/" + std::string(c.layout.uiFolder) + badge));
            EXPECT_EQ(b->getAnchorPoint(), engine::Vec2(0, 1));
            // The badge is a child of the cover and inherits its scale, so it carries the inverse:
            // on the phone 1 / 0.646 is about 1.548, and the two cancel out. Its position is still
            // in the cover's unscaled points, where 384 is 16 below the top edge of a 400-point
            // picture.
            EXPECT_FLOAT_EQ(b->getScaleX(), static_cast<float>(1 / static_cast<double>(c.coverScale.x)));
            EXPECT_FLOAT_EQ(b->getScaleY(), static_cast<float>(1 / static_cast<double>(c.coverScale.y)));
            expectNear(b->getPosition(), engine::Vec2(-6, 384), "badge");
            // Shown at its own size: 90 x 90 on screen.
            EXPECT_NEAR(b->getWorldBoundingBox().size.width, 90, 0.01);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GridLayout, ::testing::Values(kPhoneCase, kTabletCase));

// Only "new" and "updata" carry a badge; "update" is no badge value.
TEST_F(GridBuild, BadgeOnlyForNewAndUpdata) {
    // These are raw JSON fragments, so strings bring their own quotes and null stands bare. "NEW"
    // shows that the match is case-sensitive.
    const std::vector<std::string> types = {"\"new\"", "\"updata\"", "\"update\"", "\"\"", "null", "\"NEW\""};
    std::vector<std::string> stories;
    for (size_t i = 0; i < types.size(); ++i)
        stories.push_back(apptest::storyJson(static_cast<int>(i) + 1,
                                             {{"type", types[i]}, {"cover_pic", "\"moonvows_cover.png\""}}));
    useCatalogue(stories);
    ASSERT_NE(showGrid(screentest::kPhoneDesign), nullptr);

    // Matched to the types by index; an empty entry means the cover must have no child at all.
    const std::vector<std::string> expected = {"new.png", "update.png", "", "", "", ""};
    for (size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i]);
        engine::Sprite* coverSprite = cover(static_cast<int>(i));
        ASSERT_NE(coverSprite, nullptr);
        if (expected[i].empty()) {
            EXPECT_EQ(coverSprite->getChildrenCount(), 0u);
        } else {
            ASSERT_EQ(coverSprite->getChildrenCount(), 1u);
            EXPECT_EQ(baseName(coverSprite->getChildren().front()->getDescriptionPicture()), expected[i]);
        }
    }
}

// Without the Android version (Java answers 0) the layout leaves room for the
// status bar; the bottom bar raises everything and deepens the container.
TEST_F(GridBuild, StatusBarAndBottomBarOffsets) {
    // Both answers are set before the launch, because the checks read the grid as soon as it is
    // built.
    answerLayout(screentest::kStatusBar);
    answer("bottomStatusHeight", "300");
    DisplayAreaLayer* g = launchGrid(screentest::kStatusBar.window);
    ASSERT_NE(g, nullptr);

    const double H = 1334;
    const double S = H * 0.0625f;
    // The expected inset is 3% of the height, 40.02 cut to 40, even though the answer given above
    // is 300.
    const int B = static_cast<int>(H * 0.03f);
    ASSERT_EQ(B, 40);
    EXPECT_EQ(g->getBottomInset(), B);
    // The grid measures "nav.png" whatever the bar picture; the carousel follows the bar.
    EXPECT_EQ(g->getNavSize().height, 128);
    EXPECT_EQ(carousel()->getNavSize().height, 100);
    EXPECT_EQ(disScrollLayer->getContentSize().height, 2269 + B);
    // The container's contents rise by B and the resting offset drops by B, so the inset alone
    // leaves them at the same height on the screen.
    EXPECT_EQ(g->getTopOffset(), -852 - B);
    EXPECT_NEAR(carousel()->getPositionY(), 824.558 + B, 2e-3);
    // The status bar's share differs by item. With S = 83.375 the indicator rises 37.5 points, the
    // title 62.5, the mark 54.2 and the covers 50, while the separator and the carousel's own
    // position get none.
    EXPECT_NEAR(g->getPageIndicator()->getPositionY(), 1710.354 + S * 0.45 + B, 2e-3);
    EXPECT_NEAR(byText("STORIES", disScrollLayer)[0]->getPositionY(), 1610.304 + S * 0.75 + B, 2e-3);
    EXPECT_NEAR(byPicture("block.png", disScrollLayer)[0]->getPositionY(), 1613.639 + S * 0.65 + B, 2e-3);
    EXPECT_NEAR(byPicture("home_line.png", disScrollLayer)[0]->getPositionY(), 1651.658 + B, 2e-3);
    // Cover 0 is in the top row, row 3 of 0 to 3, hence three pitches above row 0.
    EXPECT_NEAR(cover(0)->getPositionY(), 255.662 + 3 * 351 + S * 0.6 + B, 2e-3);
}

// An empty grid list: no first cover is read, the title and the carousel are
// still built, and no tap opens anything.
TEST_F(GridBuild, EmptyGridListBuildsTitleAndCarouselOnly) {
    // A null order_normal keeps these stories out of the grid list, while their feature pictures
    // still fill the carousel.
    const char* const featured[] = {"moonvows", "sakurlet", "wolfacad"};
    std::vector<std::string> stories;
    for (int i = 1; i <= 3; ++i)
        stories.push_back(
            apptest::storyJson(i, {{"order_normal", "null"},
                                   {"feature_pic", "\"" + std::string(featured[i - 1]) + "_feature.png\""}}));
    useCatalogue(stories);
    DisplayAreaLayer* g = launchGrid(screentest::kPhoneWindow);
    ASSERT_NE(g, nullptr);

    EXPECT_EQ(g->getRows(), 0);
    EXPECT_EQ(g->getCellWidth(), 0);
    EXPECT_EQ(g->getCellHeight(), 0);
    EXPECT_EQ(logs().countContaining("TEXTURE: "), 0u);
    EXPECT_EQ(byText("STORIES", disScrollLayer).size(), 1u);
    ASSERT_NE(carousel(), nullptr);
    // Four pages more than the three featured stories.
    EXPECT_EQ(carousel()->getPageCount(), 7);
    EXPECT_EQ(cover(0), nullptr);

    // Taps all over the screen below the carousel, where covers would be.
    const float carouselBottom = carousel()->getScrollView()->getViewRect().getMinY();
    // Without this floor the loop could run few times or not at all, and the checks after it would
    // pass with nothing tapped. Above 300 it covers at least four heights, 20 to 290, with six
    // taps each.
    ASSERT_GT(carouselBottom, 300);
    for (int y = 20; y < carouselBottom - 10; y += 90)
        for (int x = 30; x < 750; x += 120) tap(engine::Vec2(float(x), float(y)));
    // Gives a tap's reaction time to appear before the checks that nothing opened.
    step(0.3);
    EXPECT_TRUE(selectContentCalls().empty());
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    EXPECT_TRUE(byClass("IntroduceLayer").empty());
}
