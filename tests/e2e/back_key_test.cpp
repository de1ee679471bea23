// The back key wherever it matters, and the exit prompt that ends the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/Scenario.h"
#include "e2e/Screens.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(BackKey, ClosesWhatIsOpenOrAsksToExitAndYesEndsHub) {
    Scenario s;
    // The exit prompt's yes ends the app, and with it the run, normally.
    ASSERT_PLAYED(run, s.launch("back_key"));
    // Line 47 is the tap on yes.
    EXPECT_THAT(run.err, HasSubstr("SCRIPT: back_key-1.txt:47: the app ended\n"));
    EXPECT_FALSE(std::ifstream(s.dir().file("never.json")).good())
        << "the script went on after the app ended";

    // Other keys leave the home scene alone.
    EXPECT_THAT(promptTitles(s.dump("menu_key.json")), IsEmpty());
    SceneTree exit = s.dump("exit.json");
    EXPECT_THAT(promptTitles(exit), ElementsAre("EXIT"));
    ASSERT_NE(exit.root, nullptr);
    EXPECT_NE(exit.root->byText("Are you sure you want to exit?  "), nullptr);
    // A prompt takes no key: still exactly one.
    EXPECT_THAT(promptTitles(s.dump("exit_again.json")), ElementsAre("EXIT"));
    EXPECT_THAT(promptTitles(s.dump("exit_no.json")), IsEmpty());

    SceneTree menu = s.dump("side_menu_back.json");
    ASSERT_NE(menu.root, nullptr);
    ASSERT_NE(menu.root->byClass("SidePulllLayer"), nullptr);
    EXPECT_LE(menu.root->byClass("SidePulllLayer")->box[2], 0);
    EXPECT_THAT(promptTitles(menu), IsEmpty());
    EXPECT_EQ(run.consoleCount("====KeyCode2222"), 1);

    // The page slides out to the right, then goes; no exit prompt meanwhile.
    SceneTree sliding = s.dump("page_sliding.json");
    ASSERT_NE(openStoryPage(sliding), nullptr);
    EXPECT_GT(openStoryPage(sliding)->box[0], 100);
    SceneTree back = s.dump("page_back.json");
    EXPECT_EQ(openStoryPage(back), nullptr);
    EXPECT_THAT(promptTitles(back), IsEmpty());

    // Back with the share sheet up takes the sheet down and leaves the page;
    // the next back closes the page, and the next page's buttons still work.
    SceneTree shareBack = s.dump("share_back.json");
    EXPECT_NE(openStoryPage(shareBack), nullptr);
    EXPECT_TRUE(liveLayers(shareBack, "SharePopupLayer").empty());
    SceneTree again = s.dump("share_again.json");
    ASSERT_NE(openStoryPage(again), nullptr);
    EXPECT_EQ(liveLayers(again, "SharePopupLayer").size(), 1u);
    EXPECT_NE(openStoryPage(again)->byText("Lantern Tides"), nullptr);
    EXPECT_EQ(run.consoleCount("====KeyCode4444"), 3);
    EXPECT_EQ(run.consoleCount("====KeyCode1111"), 2);

    EXPECT_THAT(run.callsStartingWith("GAnalytics.share("),
                ElementsAre("GAnalytics.share(MOONVOWS)", "GAnalytics.share(LANTERNS)"));
}
