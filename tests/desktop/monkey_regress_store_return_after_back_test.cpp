// Found by the monkey (hub --monkey 243450 --seed 4): a page whose get it was
// pressed keeps polling for the return from the store while it slides out
// after its back button. Back from the store, that poll cleared the
// story-page flag, which by then belonged to the debug overlay opened
// meanwhile: the overlay stayed up over a home that took taps.
#include <gtest/gtest.h>

#include "Main.h"
#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "engine/Menu.h"

namespace {

class MonkeyRegressStoreReturnAfterBack : public screentest::ScreenFixture {};

TEST_F(MonkeyRegressStoreReturnAfterBack, TheReturnFromTheStoreLeavesTheOverlaysFlagAlone) {
    ASSERT_TRUE(launch());
    step(1.5);
    const std::vector<engine::Node*> covers = byPicture("moonvows_cover.png");
    ASSERT_FALSE(covers.empty());
    tapNode(covers.front());
    step(0.5);
    ASSERT_NE(shownItem("getit_btn.png"), nullptr);
    tapNode(shownItem("getit_btn.png"));
    ASSERT_EQ(StorageCenter::GetInstance()->getGotoStoreAndBackHomeStatus(), 100);
    tapNode(shownItem("back.png"));
    // While the page slides out: the debug overlay, then a trip to the store.
    // The sliding page now covers the debug button, so no finger reaches it
    // there; the button's action is called directly to keep the flag's owner
    // tested.
    ASSERT_NE(shownItem("story_debug.png"), nullptr);
    findFirst<Main>("Main")->debugCallback(nullptr);
    app()->enterBackground();
    app()->enterForeground();
    step(0.5);

    Main* home = findFirst<Main>("Main");
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->isDebugLayerOpen());
    EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    EXPECT_TRUE(byClass("IntroduceLayer").empty());
}

}  // namespace
