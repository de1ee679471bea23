// Found by the monkey (hub --monkey 9900 --seed 2 on a pack with "isDebug"
// "0"): a share target clears the dialog flag at once, but the page slides
// its sheet down only at its next 0.1 s poll. A second press of the share
// button in between opened a new sheet and forgot the first, which stayed up
// for good, its Cancel dead.
#include <gtest/gtest.h>

#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "engine/Menu.h"

namespace {

class MonkeyRegressShareTwice : public screentest::ScreenFixture {
protected:
    // Share sheets whose panel is still (partly) on the screen.
    size_t sheetsOnScreen() {
        size_t n = 0;
        for (engine::Node* sheet : byPicture("share_popup.png"))
            if (sheet->isShown() && sheet->getWorldBoundingBox().getMaxY() > 1) ++n;
        return n;
    }
};

TEST_F(MonkeyRegressShareTwice, ASecondShareBeforeTheFirstSheetIsDownLeavesNoSheetBehind) {
    ASSERT_TRUE(launch());
    step(1.5);
    const std::vector<engine::Node*> covers = byPicture("moonvows_cover.png");
    ASSERT_FALSE(covers.empty());
    tapNode(covers.front());
    step(0.5);
    ASSERT_NE(shownItem("share.png"), nullptr);
    tapNode(shownItem("share.png"));
    step(0.4);
    ASSERT_EQ(sheetsOnScreen(), 1u);

    // Facebook, then share again two frames later: before the page's poll.
    tapNode(shownItem("facebook.png"));
    tapNode(shownItem("share.png"));
    step(0.4);
    ASSERT_NE(shownItem("cancel_btn.png"), nullptr);
    tapNode(shownItem("cancel_btn.png"));
    step(1.0);

    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
    EXPECT_EQ(sheetsOnScreen(), 0u);
}

}  // namespace
