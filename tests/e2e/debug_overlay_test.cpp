// The debug button and the overlay with the events logged so far.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/PackCopy.h"
#include "e2e/Scenario.h"
#include "e2e/Screens.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(DebugOverlay, ShowsTheEventsSoFarAndCoversTheHome) {
    Scenario s;
    ASSERT_PLAYED(run, s.launch("debug_overlay"));

    SceneTree overlay = s.dump("overlay.json");
    const auto layers = liveLayers(overlay, "DebugLayer");
    ASSERT_EQ(layers.size(), 1u);
    const SceneNode* text = layers[0]->find(
        [](const SceneNode& n) { return n.hasText && n.text.rfind("Init Debug Info", 0) == 0; });
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->shown);
    // A snapshot of the file as it was when the overlay opened.
    EXPECT_THAT(debugRecords(text->text),
                ElementsAre("firebase: view_menu", "firebase: select_content (western, MOONVOWS)"));
    // Its text begins 7 % of the height below the top of the screen.
    EXPECT_NEAR(text->box[3], overlay.design[1] * (1 - 0.07), 1.0);

    // Covered: a tap on a cover and the back key do nothing.
    SceneTree covered = s.dump("covered.json");
    EXPECT_EQ(openStoryPage(covered), nullptr);
    EXPECT_THAT(promptTitles(s.dump("covered_back.json")), IsEmpty());
    SceneTree emptied = s.dump("emptied.json");
    EXPECT_TRUE(liveLayers(emptied, "DebugLayer").empty());
    SceneTree reopened = s.dump("reopened.json");
    ASSERT_NE(openStoryPage(reopened), nullptr);
    EXPECT_NE(openStoryPage(reopened)->byText("Lantern Tides"), nullptr);

    EXPECT_THAT(run.callsStartingWith("GAnalytics.select_content"),
                ElementsAre("GAnalytics.select_content(western, MOONVOWS)",
                            "GAnalytics.select_content(eastern, LANTERNS)"));
}

TEST(DebugOverlay, NoDebugButtonUnlessTheConfigurationSaysOne) {
    Scenario s;
    s.assets(packWithConfig(s.dir(), "pack", "isDebug", "0"));
    ASSERT_PLAYED(run, s.launch("launch"));
    SceneTree home = s.dump("launch.json");
    ASSERT_NE(home.root, nullptr);
    const SceneNode* button = home.root->byPicture("story_debug.png");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->shown);
    // Nor can a script aim at it.
    Launch aimed = s.launchText("aim", "wait 1.5\ntap @story_debug.png\n");
    EXPECT_EQ(aimed.status, 2);
    EXPECT_THAT(aimed.err, ::testing::HasSubstr(
                               "SCRIPT: aim-2.txt:2: no shown node shows the picture story_debug.png\n"));
}
