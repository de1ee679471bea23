// The tablet layout and the status-bar layout, for the home scene and the
// story page, against the phone layout of the same catalogue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "e2e/Scenario.h"
#include "e2e/Screens.h"

namespace {

// The grid's covers (pictures named *_cover.png), in catalogue order.
std::vector<const SceneNode*> covers(const SceneTree& tree) {
    // No scene or no grid gives an empty list, so callers check the size before they use the first
    // cover.
    if (!tree.root) return {};
    const SceneNode* grid = tree.root->byClass("DisplayAreaLayer");
    if (!grid) return {};
    return grid->findAll([](const SceneNode& n) {
        // "_cover.png" has 10 characters. The length test must come first: for a shorter name
        // size() - 10 would wrap round and compare would throw.
        return n.cls == "Sprite" && n.picture.size() > 10 &&
               n.picture.compare(n.picture.size() - 10, 10, "_cover.png") == 0;
    });
}

// How many covers share the first cover's row.
int firstRowLength(const std::vector<const SceneNode*>& all) {
    int n = 0;
    // Bottom edges less than half a unit apart count as one row, which absorbs rounding. An empty
    // list gives 0, as all[0] is read only inside the loop.
    for (const SceneNode* c : all) n += std::fabs(c->box[1] - all[0]->box[1]) < 0.5f;
    return n;
}

// Finds the bar of either layout, so that a test can then check which of the two pictures it
// shows. A null parent gives null.
const SceneNode* navBar(const SceneNode* parent) {
    return parent ? parent->find([](const SceneNode& n) {
        return n.showsPicture("nav.png") || n.showsPicture("android_nav.png");
    })
                  : nullptr;
}

// The chain under the story picture: name top, then star row, each truncated,
// with the status offset's 0.3 and 0.2 taken off.
void checkChain(const SceneNode* page, double S) {
    const double H = 1334;
    const SceneNode* nav = navBar(page);
    const SceneNode* intro = page->byPicture("moonvows_intro.png");
    const SceneNode* name = page->byText("Moonlit Vows");
    const SceneNode* star = page->byPicture("yellow.png");
    // A failed ASSERT here leaves only this helper, not the test that called it. The page itself
    // must be non-null on entry, as it is dereferenced above.
    ASSERT_TRUE(nav && intro && name && star);
    // Each position is cut to a whole number before the next is worked out from it, so the casts
    // have to stay at every step; one sum truncated at the end could land a unit or more away.
    const int introTop = static_cast<int>(H - nav->height + H * 0.003);
    EXPECT_FLOAT_EQ(intro->box[3], introTop);
    // With S = 83.375 the offset takes 25.0125 off here and another 16.675 off the star row,
    // before truncation. With S = 0 both terms vanish and the plain phone layout remains.
    const int nameTop = static_cast<int>(introTop - intro->height / 0.95 - H * 0.03 - S * 0.3);
    EXPECT_FLOAT_EQ(name->box[3], nameTop);
    EXPECT_FLOAT_EQ(star->y, static_cast<int>(nameTop - name->height - H * 0.02 - S * 0.2));
}

}  // namespace

TEST(Layout, TabletHomeAndStoryPage) {
    Scenario s;
    s.window(1536, 2048);
    ASSERT_PLAYED(run, s.launch("layout"));
    EXPECT_TRUE(run.consoleHas("ipad+++++++++++++++++++++++++++++++++++++"));

    SceneTree home = s.dump("home.json");
    // The design size equals the window here, so the tablet's expected positions are worked out
    // from 1536 and not from the phone's design size.
    EXPECT_FLOAT_EQ(home.design[0], 1536);
    EXPECT_FLOAT_EQ(home.design[1], 2048);
    const SceneNode* nav = navBar(home.root.get());
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->picture, "kiv/res/language/english/ui_pad/nav.png");
    auto all = covers(home);
    // An ASSERT, because all[0] is read below.
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(firstRowLength(all), 4);  // four columns
    // Covers come from the "ui" folder even on the tablet, while the bar and the story picture
    // come from "ui_pad". The slash that ends the prefix keeps "ui_pad/" from matching.
    for (const SceneNode* c : all) EXPECT_EQ(c->picture.find("kiv/res/common/ui/"), 0u) << c->picture;
    EXPECT_FLOAT_EQ(all[0]->width, 300);  // covers at their own size
    const SceneNode* menuButton = home.root->byPicture("menu.png");
    ASSERT_NE(menuButton, nullptr);
    EXPECT_NEAR(menuButton->x, nav->width * 0.055, 0.01);

    SceneTree story = s.dump("story.json");
    const SceneNode* page = openStoryPage(story);
    ASSERT_NE(page, nullptr);
    const SceneNode* pageNav = navBar(page);
    ASSERT_NE(pageNav, nullptr);
    EXPECT_EQ(pageNav->picture, "kiv/res/language/english/ui_pad/nav.png");
    ASSERT_NE(page->byPicture("back.png"), nullptr);
    EXPECT_NEAR(page->byPicture("back.png")->x, pageNav->width * 0.045, 0.01);
    EXPECT_NEAR(page->byPicture("share.png")->x, pageNav->width * 0.95, 0.01);
    ASSERT_NE(page->byPicture("moonvows_intro.png"), nullptr);
    EXPECT_EQ(page->byPicture("moonvows_intro.png")->picture, "kiv/res/common/ui_pad/moonvows_intro.png");
    ASSERT_NE(page->byText("Moonlit Vows"), nullptr);
    // The name's left edge is expected at 1536 x 0.345 = 529.92.
    EXPECT_NEAR(page->byText("Moonlit Vows")->box[0], 1536 * 0.345, 0.5);
}

TEST(Layout, StatusBarLayoutShiftsHomeAndStoryPage) {
    Scenario phone;
    ASSERT_PLAYED(plain, phone.launch("layout"));
    Scenario bar;
    // The height of 625 set here acts as 0.0625 of the design height in the sums below.
    bar.javaProp("androidVersion", "0").javaProp("statusBarHeightInHome", "625");
    ASSERT_PLAYED(shifted, bar.launch("layout"));
    EXPECT_THAT(shifted.allCalls, ::testing::Contains("AppActivity.getstatusBarHeightInHome()"));

    SceneTree home0 = phone.dump("home.json"), home1 = bar.dump("home.json");
    const SceneNode* nav = navBar(home1.root.get());
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->picture, "kiv/res/language/english/ui/android_nav.png");
    EXPECT_EQ(navBar(home0.root.get())->picture, "kiv/res/language/english/ui/nav.png");
    // The status offset S = H x 0.0625 lifts every cover by S x 0.6.
    const double S = 1334 * 0.0625;
    auto c0 = covers(home0), c1 = covers(home1);
    ASSERT_EQ(c0.size(), c1.size());
    ASSERT_FALSE(c0.empty());
    // S is 83.375, so each cover must sit 50.025 higher. Covers are paired by index, which holds
    // because both runs show the same catalogue in the same order.
    for (size_t i = 0; i < c0.size(); ++i) EXPECT_NEAR(c1[i]->box[1] - c0[i]->box[1], S * 0.6, 0.01) << i;
    // Title and menu button sit lower in the thinner bar (0.44 and 0.5 of its height).
    const SceneNode* title = home1.root->byText("Morvel");
    ASSERT_NE(title, nullptr);
    // Positions are measured up from the bar's bottom edge, box[1], so the check follows the bar
    // wherever the layout puts it.
    EXPECT_NEAR(title->y, nav->box[1] + nav->height * 0.44, 0.01);
    EXPECT_NEAR(home1.root->byPicture("menu.png")->y, nav->box[1] + nav->height * 0.5, 0.01);

    SceneTree story0 = phone.dump("story.json"), story1 = bar.dump("story.json");
    const SceneNode* page0 = openStoryPage(story0);
    const SceneNode* page1 = openStoryPage(story1);
    ASSERT_NE(page0, nullptr);
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(navBar(page1)->picture, "kiv/res/language/english/ui/android_nav.png");
    EXPECT_NEAR(page1->byPicture("back.png")->y, navBar(page1)->box[1] + navBar(page1)->height * 0.5, 0.01);
    // One formula serves both pages. If both calls fail, look at the common chain; if only the
    // second does, look at the status offset.
    checkChain(page0, 0);
    checkChain(page1, S);
}
