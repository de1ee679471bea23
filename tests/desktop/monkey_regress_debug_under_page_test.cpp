// Found by the monkey (hub --monkey 50 --seed 3): the debug button lies under
// an open story page, and toggling the overlay there cleared the story-page
// flag while the page was still shown, so the grid beneath took the next tap
// and opened a second page over the first.
#include <gtest/gtest.h>

#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"

namespace {

class MonkeyRegressDebugUnderPage : public screentest::ScreenFixture {};

TEST_F(MonkeyRegressDebugUnderPage, TheDebugButtonUnderAStoryPageLeavesThePageInCharge) {
    ASSERT_TRUE(launch());
    step(1.5);
    const std::vector<engine::Node*> covers = byPicture("moonvows_cover.png");
    ASSERT_FALSE(covers.empty());
    tapNode(covers.front());
    step(0.5);
    ASSERT_EQ(byClass("IntroduceLayer").size(), 1u);
    ASSERT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());

    engine::Node* debug = nullptr;
    for (engine::Node* n : byPicture("story_debug.png"))
        if (dynamic_cast<engine::MenuItem*>(n)) debug = n;
    ASSERT_NE(debug, nullptr);
    tapNode(debug);
    step(0.2);
    tapNode(debug);
    step(0.2);

    // The page is still shown, so the home must still count as covered...
    EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    // ...and a tap on the page's empty area reaches no cover beneath it.
    tapNode(covers.front());
    step(0.5);
    EXPECT_EQ(byClass("IntroduceLayer").size(), 1u);
}

}  // namespace
