// Taps on the story grid: which cover a point opens in both layouts, what
// opening a story does, the tap-versus-drag threshold, the navigation bar,
// empty cells, the screens that block taps, the offset report for the
// carousel and the spring-back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "Dialogs/DialogSlot.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/VorlWebViewLayer.h"
#include "Main.h"
#include "app/support/GridFixture.h"
#include "app/support/PrivacyServer.h"

using gridtest::GridFixture;

namespace {

class GridTaps : public GridFixture, public ::testing::WithParamInterface<screentest::Layout> {
protected:
    // Taps the middle of cover i where it is now; returns the opened story's
    // name ("" for none) and closes the page again.
    std::string tapCover(int i) {
        engine::Sprite* c = cover(i);
        if (!c) return "(no cover)";
        StorageCenter::GetInstance()->setCurrentAppData(AppRecord());
        tap(centre(c));
        const AppRecord opened = StorageCenter::GetInstance()->getCurrentAppData();
        const bool flag = StorageCenter::GetInstance()->getIntroduceLayerOpenStatus();
        closeStoryPages();
        step(0.5);
        if (!flag) return "";
        auto it = opened.find("name");
        return it == opened.end() ? "(empty record)" : it->second;
    }
    bool visible(int i) const {
        const float y = centre(cover(i)).y;
        return y > 0 && y < winSize().height - grid()->getNavSize().height;
    }
};

class GridTouch : public GridFixture {};

}  // namespace

// The row and column of every cover of the sample catalogue, first at the
// resting offset (the covers on screen there), then with the grid scrolled
// so that each cover sits low on the screen.
TEST_P(GridTaps, EveryCoverOpensItsOwnStoryUnscrolledAndScrolled) {
    ASSERT_NE(launchGrid(GetParam().window), nullptr);
    const int count = static_cast<int>(gridtest::kGridNames.size());
    const float rest = gridOffset();

    int onScreenAtRest = 0;
    std::vector<bool> tappedAtRest(count, false);
    for (int i = 0; i < count; ++i) {
        setGridOffset(rest);
        if (!visible(i)) continue;
        ++onScreenAtRest;
        tappedAtRest[i] = true;
        EXPECT_EQ(tapCover(i), gridtest::kGridNames[i]) << "unscrolled, cover " << i;
    }
    EXPECT_GE(onScreenAtRest, GetParam().name == std::string("tablet") ? 8 : 6);

    const float H = winSize().height;
    for (int i = 0; i < count; ++i) {
        // Bring the cover's middle to 30 % of the height (as far as the grid goes).
        setGridOffset(rest);
        setGridOffset(gridOffset() + (H * 0.3f - centre(cover(i)).y));
        ASSERT_TRUE(visible(i)) << "cover " << i;
        EXPECT_NE(gridOffset(), rest);
        EXPECT_EQ(tapCover(i), gridtest::kGridNames[i]) << "scrolled to " << gridOffset() << ", cover " << i;
    }

    // Every tap above reported its story with the grid's selection code.
    const std::vector<std::vector<std::string>> sent = selectContentCalls();
    ASSERT_EQ(sent.size(), static_cast<size_t>(onScreenAtRest + count));
    for (int i = 0; i < count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "你选择了第%d张图片2\n跳转", i + 1);
        EXPECT_EQ(logs().count(line), tappedAtRest[i] ? 2u : 1u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GridTaps, ::testing::Values(screentest::kPhone, screentest::kTablet));

TEST_F(GridTouch, OpeningAStoryPlaysStoresReportsAndSlidesInThePage) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    const size_t soundsBefore = sounds().size();
    tap(centre(cover(0)));

    EXPECT_TRUE(logs().contains("你选择了第1张图片2\n跳转"));
    ASSERT_EQ(sounds().size(), soundsBefore + 1);
    EXPECT_EQ(sounds().back(), "click.mp3");
    EXPECT_EQ(engine::AudioEngine::requests().back().path, "kiv/res/common/music/click.mp3");
    EXPECT_EQ(StorageCenter::GetInstance()->getCurrentAppData(),
              FileManagement::GetInstance()->getCurrentAppDataByFileManagement(201));
    EXPECT_EQ(StorageCenter::GetInstance()->getCurrentAppData().at("name"), "Moonlit Vows");
    EXPECT_EQ(selectContentCalls(), (std::vector<std::vector<std::string>>{{"western", "MOONVOWS"}}));
    EXPECT_NE(debugFireLog().find("firebase: select_content (western, MOONVOWS)\n"), std::string::npos);
    EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());

    std::vector<engine::Node*> pages = byClass("IntroduceLayer");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->getParent(), scene());
    EXPECT_EQ(pages[0]->getLocalZOrder(), 30);
    // Slides in from the right edge over 0.2 s.
    EXPECT_GT(pages[0]->getPositionX(), 600);
    step(0.1);
    EXPECT_NEAR(pages[0]->getPositionX(), 375, 20);
    step(0.15);
    EXPECT_EQ(pages[0]->getPosition(), engine::Vec2(0, 0));

    // While the page is up the grid ignores taps.
    tap(centre(cover(1)));
    EXPECT_EQ(selectContentCalls().size(), 1u);
}

// The story code is the first 8 characters of "icon", upper-cased; "JP" and
// "WS" become the two content types and any other type passes unchanged.
TEST_F(GridTouch, ContentTypeAndStoryCodeRules) {
    struct Case {
        const char* icon;
        const char* type;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"ab12cd34_icon.png", "JP", {"eastern", "AB12CD34"}},
        {"moonvows_icon.png", "WS", {"western", "MOONVOWS"}},
        {"Xy_9", "XX", {"XX", "XY_9"}},
        {"abcdefghij", "jp", {"jp", "ABCDEFGH"}},
    };
    std::vector<std::string> stories;
    for (size_t i = 0; i < cases.size(); ++i)
        stories.push_back(apptest::storyJson(static_cast<int>(i) + 1,
                                             {{"icon", "\"" + std::string(cases[i].icon) + "\""},
                                              {"Content Typle", "\"" + std::string(cases[i].type) + "\""},
                                              {"cover_pic", "\"moonvows_cover.png\""}}));
    useCatalogue(stories);
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].icon);
        ASSERT_NE(cover(static_cast<int>(i)), nullptr);
        tap(centre(cover(static_cast<int>(i))));
        ASSERT_EQ(selectContentCalls().size(), i + 1);
        EXPECT_EQ(selectContentCalls().back(), cases[i].sent);
        closeStoryPages();
        step(0.5);
    }
}

// A tap may wander up to 5 % of the window size in each direction; one point
// more is a drag. At 800 x 1400 the limits are exactly 40 and 70 points.
TEST_F(GridTouch, TapToleranceIsFivePercentInclusive) {
    ASSERT_NE(showGrid(engine::Size(800, 1400)), nullptr);
    const float rest = gridOffset();
    struct Case {
        float dx, dy;
        bool opens;
    };
    const std::vector<Case> cases = {{40, 0, true},   {41, 0, false},  {-40, 0, true},
                                     {-41, 0, false}, {0, 70, true},   {0, 71, false},
                                     {0, -70, true},  {0, -71, false}, {40, 70, true}};
    // A cover of the top row, with room above and below for the moves.
    const int target = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "moved by " << c.dx << ", " << c.dy);
        setGridOffset(rest);
        const engine::Vec2 from = centre(cover(target));
        const size_t before = selectContentCalls().size();
        press(from);
        move(from + engine::Vec2(c.dx, c.dy));
        release(from + engine::Vec2(c.dx, c.dy));
        EXPECT_EQ(selectContentCalls().size(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(StorageCenter::GetInstance()->getCurrentAppData().at("name"), gridtest::kGridNames[1]);
        }
        closeStoryPages();
        step(1.0);
    }
}

// A touch that ends over the navigation bar is no tap, even on a cover that
// scrolled under the bar; half a point lower it is (the end is judged in
// whole points). A finger that comes down on the bar is on no cover.
TEST_F(GridTouch, TapOverTheNavigationBarOpensNothing) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    const float barBottom = winSize().height - grid()->getNavSize().height;  // 1206
    ASSERT_EQ(barBottom, 1206);
    setGridOffset(gridOffset() + (barBottom - centre(cover(0)).y));
    const float x = centre(cover(0)).x;

    tap(engine::Vec2(x, barBottom + 1));
    step(0.3);
    EXPECT_TRUE(selectContentCalls().empty());
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    // The touch end still reported the offset.
    EXPECT_EQ(StorageCenter::GetInstance()->getDisplayscrollViewContentOff(),
              static_cast<int>(gridOffset() + 852.576));

    tap(engine::Vec2(x, barBottom + 0.5f));
    step(0.3);
    EXPECT_TRUE(selectContentCalls().empty());

    press(engine::Vec2(x, barBottom - 10));
    release(engine::Vec2(x, barBottom + 0.5f));
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(StorageCenter::GetInstance()->getCurrentAppData().at("name"), "Moonlit Vows");
}

// Four stories in three columns: the last row holds one cover and two empty cells.
TEST_F(GridTouch, EmptyCellOfTheLastRowOpensNothing) {
    std::vector<std::string> stories;
    for (int i = 1; i <= 4; ++i)
        stories.push_back(apptest::storyJson(i, {{"cover_pic", "\"moonvows_cover.png\""}}));
    useCatalogue(stories);
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    ASSERT_EQ(grid()->getRows(), 2);

    const engine::Vec2 last = centre(cover(3));
    const float step2 = centre(cover(1)).x - centre(cover(0)).x;
    for (float x : {last.x + step2, last.x + 2 * step2}) {
        tap(engine::Vec2(x, last.y));
        step(0.5);
    }
    EXPECT_TRUE(selectContentCalls().empty());
    EXPECT_EQ(grid()->coverAt(last.x + step2, last.y), 0);

    tap(last);
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(StorageCenter::GetInstance()->getCurrentAppData().at("name"), "Story 4");
}

namespace {

struct CoverCase {
    const char* what;
    // Puts the covering screen up over the home of the running scene.
    void (*cover)(engine::Scene*, Main*);
    bool touchSeen;
};
std::ostream& operator<<(std::ostream& os, const CoverCase& c) { return os << c.what; }

class GridCovered : public GridFixture, public ::testing::WithParamInterface<CoverCase> {};

}  // namespace

// What each covering screen does to a tap on a cover or on the carousel: a
// prompt, the side menu, a story page and the web view all keep the touch
// from the grid (no offset report, no spring-back) and open nothing.
TEST_P(GridCovered, TapsOpenNothing) {
    const CoverCase& c = GetParam();
    // The web view asks a port nothing listens on: offline, quick.
    configure(
        {{"PrivacyPolicy", "http://127.0.0.1:" + std::to_string(screentest::unusedPort()) + "/privacy"}});
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    StorageCenter* storage = StorageCenter::GetInstance();
    ASSERT_EQ(storage->getDisplayscrollViewContentOff(), 0);
    Main* home = findFirst<Main>("Main");
    ASSERT_NE(home, nullptr);
    c.cover(scene(), home);
    const size_t soundsBefore = sounds().size();
    const size_t pagesBefore = byClass("IntroduceLayer").size();
    // Off the resting place, so that a report shows as a non-zero value.
    setGridOffset(gridOffset() + 50);

    tap(centre(cover(1)));
    EXPECT_EQ(grid()->isScheduled("setSelfTanHuanXiaoguo"), c.touchSeen);
    step(0.3);
    tap(centre(page(2)));  // the carousel's picture
    step(0.3);
    EXPECT_TRUE(selectContentCalls().empty());
    EXPECT_EQ(byClass("IntroduceLayer").size(), pagesBefore);
    EXPECT_EQ(sounds().size(), soundsBefore);
    EXPECT_EQ(storage->getDisplayscrollViewContentOff(), c.touchSeen ? 50 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GridCovered,
    ::testing::Values(
        CoverCase{"prompt",
                  [](engine::Scene* s, Main*) {
                      DialogSlot::raise(s, PopupType::kExitForAndroid, DialogSlot::Opener::kHome);
                  },
                  false},
        CoverCase{"side menu", [](engine::Scene*, Main* home) { home->navBntCallback(nullptr); }, false},
        CoverCase{"story page",
                  [](engine::Scene* s, Main*) { s->addChild(IntroduceLayer::createLayer(), 30); }, false},
        CoverCase{"web view", [](engine::Scene* s, Main*) { s->addChild(VorlWebViewLayer::create(), 199); },
                  false}));

namespace {

struct OffsetCase {
    screentest::Layout layout;
    float offset;
    int reported;
};
std::ostream& operator<<(std::ostream& os, const OffsetCase& c) { return os << c.layout << " " << c.offset; }

class GridOffsetReport : public GridFixture, public ::testing::WithParamInterface<OffsetCase> {};

}  // namespace

// 0.2 s after a touch ends the grid stores how far it is from its resting
// offset (phone -852.576, tablet -813.16), truncated.
TEST_P(GridOffsetReport, StoredTwoTenthsOfASecondAfterTheTouch) {
    const OffsetCase& c = GetParam();
    ASSERT_NE(launchGrid(c.layout.window), nullptr);
    setGridOffset(c.offset);
    // On the bar, so that nothing opens and nothing scrolls.
    tap(engine::Vec2(winSize().width / 2, winSize().height - 5));
    step(0.15);
    EXPECT_EQ(StorageCenter::GetInstance()->getDisplayscrollViewContentOff(), 0);
    step(0.1);
    EXPECT_EQ(StorageCenter::GetInstance()->getDisplayscrollViewContentOff(), c.reported);
}

INSTANTIATE_TEST_SUITE_P(Offsets, GridOffsetReport,
                         ::testing::Values(OffsetCase{screentest::kPhone, -700, 152},
                                           OffsetCase{screentest::kPhone, -400.5f, 452},
                                           OffsetCase{screentest::kPhone, -852.576f, 0},
                                           OffsetCase{screentest::kTablet, -700, 113},
                                           OffsetCase{screentest::kTablet, -300, 513}));

namespace {

struct SpringCase {
    const char* what;
    float restAt;
    float settlesAt;
    double duration;  // of the animation that starts at the second tick
};
std::ostream& operator<<(std::ostream& os, const SpringCase& c) { return os << c.what; }

class GridSpringBack : public GridFixture, public ::testing::WithParamInterface<SpringCase> {};

}  // namespace

// Phone: top offset -852, T = 160. The tick sees the offset unchanged at its
// second run (0.2 s after the touch) and then springs back or leaves it.
TEST_P(GridSpringBack, ThreeOutcomes) {
    const SpringCase& c = GetParam();
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    ASSERT_EQ(grid()->getTopOffset(), -852);
    setGridOffset(c.restAt);
    tap(engine::Vec2(375, 1300));  // over the bar: no scroll, no story
    ASSERT_TRUE(grid()->isScheduled("setSelfTanHuanXiaoguo"));

    step(0.15);
    EXPECT_EQ(grid()->getLastSampledOffset(), static_cast<int>(c.restAt));
    EXPECT_EQ(gridOffset(), c.restAt);
    // The second tick finds the offset unchanged and ends the ticking.
    int waited = 0;
    while (grid()->isScheduled("setSelfTanHuanXiaoguo") && waited < 30) {
        frames(1);
        ++waited;
    }
    ASSERT_FALSE(grid()->isScheduled("setSelfTanHuanXiaoguo"));
    if (c.duration > 0) {
        step(c.duration / 2);
        // Linear over the duration, give or take two frames.
        const double slack = std::fabs(c.settlesAt - c.restAt) * (2.0 / 60) / c.duration + 1;
        EXPECT_NEAR(gridOffset(), (c.restAt + c.settlesAt) / 2, slack);
        step(c.duration / 2 + 0.05);
    } else {
        step(1.0);
    }
    EXPECT_EQ(gridOffset(), c.settlesAt);
    EXPECT_EQ(grid()->getLastSampledOffset(), static_cast<int>(c.restAt));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, GridSpringBack,
                         ::testing::Values(SpringCase{"in the top margin", -912, -852, 60.0 / 160 * 0.4},
                                           SpringCase{"in the bottom margin", -40, -160,
                                                      (1 - 40.0 / 160) * 0.4},
                                           SpringCase{"between", -500, -500, 0}));

// The spring tick remembers its last sample: a later touch that leaves the
// content where it rested finds it at rest at the very first tick, while a
// new offset is only sampled then.
TEST_F(GridTouch, SpringTickKeepsItsLastSample) {
    ASSERT_NE(launchGrid(screentest::kPhoneWindow), nullptr);
    setGridOffset(-500);
    tap(engine::Vec2(375, 1300));
    step(1.0);
    ASSERT_FALSE(grid()->isScheduled("setSelfTanHuanXiaoguo"));
    ASSERT_EQ(grid()->getLastSampledOffset(), -500);

    tap(engine::Vec2(375, 1300));
    step(0.12);
    EXPECT_FALSE(grid()->isScheduled("setSelfTanHuanXiaoguo"));

    setGridOffset(-400);
    tap(engine::Vec2(375, 1300));
    step(0.12);
    EXPECT_TRUE(grid()->isScheduled("setSelfTanHuanXiaoguo"));
    EXPECT_EQ(grid()->getLastSampledOffset(), -400);
    step(0.1);
    EXPECT_FALSE(grid()->isScheduled("setSelfTanHuanXiaoguo"));
    EXPECT_EQ(gridOffset(), -400);
}
