// The typical event: a story opened from the grid, got, the store visited and
// left; the first rate-us prompt on the return and the second five launches
// after "later".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/Scenario.h"
#include "e2e/Screens.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(TypicalEvent, GetItThenRateUsNowAndFiveLaunchesLater) {
    Scenario s;
    ASSERT_PLAYED(first, s.launch("typical_event"));

    EXPECT_THAT(
        first.calls,
        ElementsAre("GAnalytics.select_content(western, MOONVOWS)", "GAnalytics.StoryGitIt(moonvows_get_it)",
                    "AppActivity.openRateURl(com.morvel.moonlitvows)", "GAnalytics.rate_us_popup1_later()"));
    EXPECT_TRUE(first.consoleHas("你选择了第1张图片2")) << first.console;
    EXPECT_THAT(debugRecords(s.debugLog()),
                ElementsAre("firebase: select_content (western, MOONVOWS)", "firebase: moonvows_get_it",
                            "firebase: rate_us_popup1_later"));

    // 0.1 s into its 0.2 s slide the page is on its way in from the right.
    SceneTree sliding = s.dump("sliding.json");
    ASSERT_TRUE(sliding.ok) << sliding.error;
    const SceneNode* page = openStoryPage(sliding);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->box[0], 100);
    EXPECT_LT(page->box[0], 650);

    SceneTree story = s.dump("story.json");
    page = openStoryPage(story);
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(page->box[0], 0);
    ASSERT_NE(page->byText("Moonlit Vows"), nullptr);
    EXPECT_NE(page->byText("(12,873)"), nullptr);  // the catalogue's rating: nothing cached yet
    EXPECT_EQ(page->allByPicture("yellow.png").size(), 4u);
    EXPECT_EQ(page->allByPicture("half_yellow.png").size(), 1u);

    // Back from the store: the prompt is up and the page has closed itself.
    SceneTree back = s.dump("rate_us1.json");
    EXPECT_THAT(promptTitles(back), ElementsAre("RATE US"));
    ASSERT_NE(back.root, nullptr);
    EXPECT_NE(back.root->byText("Enjoyed our app? Support us by leaving a review!"), nullptr);
    EXPECT_EQ(openStoryPage(back), nullptr);
    EXPECT_THAT(promptTitles(s.dump("after.json")), IsEmpty());

    EXPECT_EQ(s.settingInt("storage_get_it", -1), 50);
    EXPECT_EQ(s.settingInt("storage_later_times", -1), 100);

    // Four launches count up quietly; the fifth shows the second prompt.
    for (int n = 101; n <= 104; ++n) {
        ASSERT_PLAYED(plain, s.launch("launch"));
        EXPECT_THAT(promptTitles(s.dump("launch.json")), IsEmpty()) << "counter " << n;
        EXPECT_EQ(s.settingInt("storage_later_times", -1), n);
        EXPECT_THAT(plain.calls, IsEmpty());
        EXPECT_THAT(debugRecords(s.debugLog()), IsEmpty());  // each launch starts the log afresh
    }
    ASSERT_PLAYED(sixth, s.launch("rate_us2_yes"));
    SceneTree owed = s.dump("launch.json");
    EXPECT_THAT(promptTitles(owed), ElementsAre("RATE US"));
    ASSERT_NE(owed.root, nullptr);
    EXPECT_NE(owed.root->byText("Do you want to see more stories? Rate us and share your story ideas in the "
                                "comment. Thank you for your support!"),
              nullptr);
    EXPECT_THAT(promptTitles(s.dump("answered.json")), IsEmpty());
    // Yes opens the hub's own store page (empty text) and is reported.
    EXPECT_THAT(sixth.calls, ElementsAre("AppActivity.openRateURl()", "GAnalytics.rate_us_popup2_yes()"));
    EXPECT_EQ(s.settingInt("storage_later_times", -1), 0);
    EXPECT_EQ(s.settingInt("storage_get_it", -1), 50);

    // Answered once: the next launch asks nothing.
    Launch seventh = s.launch("launch");
    EXPECT_THAT(promptTitles(s.dump("launch.json")), IsEmpty());
    EXPECT_EQ(s.settingInt("storage_later_times", -1), 0);
}

TEST(TypicalEvent, StoryOpenedFromTheCarouselAfterASwipe) {
    Scenario s;
    ASSERT_PLAYED(run, s.launch("carousel"));
    SceneTree swiped = s.dump("swiped.json");
    ASSERT_NE(swiped.root, nullptr);
    const SceneNode* indicator =
        swiped.root->find([](const SceneNode& n) { return n.picture.find("/point") != std::string::npos; });
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->showsPicture("point2.png")) << indicator->picture;
    SceneTree story = s.dump("story.json");
    ASSERT_NE(openStoryPage(story), nullptr);
    EXPECT_NE(openStoryPage(story)->byText("Sakura Letters"), nullptr);
    EXPECT_THAT(run.calls, ElementsAre("GAnalytics.select_content(eastern, SAKURLET)"));
    EXPECT_TRUE(run.consoleHas("FeaturedLayer::你选择了第2张图片")) << run.console;
}
