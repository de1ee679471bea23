// Found by the monkey (seed 1, event 1561, in the screen fixture's pack): the
// story page's back button hands the home back at once, but the end of its
// 0.2 s slide-out cleared the story-page flag again. The debug overlay,
// opened in between, then lost its flag: the grid beneath it took taps and
// opened pages over it.
#include <gtest/gtest.h>

#include "Main.h"
#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "engine/Menu.h"

namespace {

class MonkeyRegressDebugAfterBack : public screentest::ScreenFixture {};

TEST_F(MonkeyRegressDebugAfterBack, TheOverlayOpenedWhileAPageSlidesOutKeepsTheHomeCovered) {
    ASSERT_TRUE(launch());
    step(1.5);
    const std::vector<engine::Node*> covers = byPicture("moonvows_cover.png");
    ASSERT_FALSE(covers.empty());
    tapNode(covers.front());
    step(0.5);
    ASSERT_NE(shownItem("back.png"), nullptr);
    tapNode(shownItem("back.png"));
    // The page is still sliding out.
    // The sliding page now covers the debug button, so no finger reaches it
    // there; the button's action is called directly to keep the flag's owner
    // tested.
    ASSERT_NE(shownItem("story_debug.png"), nullptr);
    findFirst<Main>("Main")->debugCallback(nullptr);
    step(0.5);

    Main* home = findFirst<Main>("Main");
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->isDebugLayerOpen());
    EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    tapNode(covers.front());
    step(0.5);
    EXPECT_TRUE(byClass("IntroduceLayer").empty());
}

}  // namespace
