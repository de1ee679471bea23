// The story page's flags ("a page is open", "a dialog is up on the page")
// belong to whoever holds the screen at the moment: faults the monkey found
// where a page sliding out, or its poll, cleared a flag another screen
// (the debug overlay, a second share sheet) had taken meanwhile. Each case
// names the run that found it. A screen on its way out now still covers the
// home, so none of those screens can open over it any more.
#include <gtest/gtest.h>

#include "Main.h"
#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "engine/Menu.h"

namespace {

class PageFlags : public screentest::ScreenFixture {
protected:
    // The home settled (1.5 s) and the first story's page open; the cover
    // that opened it, or null with a failure.
    engine::Node* launchWithFirstStoryOpen() {
        EXPECT_TRUE(launch());
        step(1.5);
        engine::Node* cover = firstStoryCover();
        return openStory(cover) ? cover : nullptr;
    }

    // Asks for the debug overlay while a page slides out. The sliding page
    // covers the debug button, so no finger reaches it there; the button's
    // action is called directly.
    void openDebugOverlayUnderTheSlidingPage() {
        ASSERT_NE(shownItem("story_debug.png"), nullptr);
        Main* home = findFirst<Main>("Main");
        ASSERT_NE(home, nullptr);
        home->debugCallback(nullptr);
    }

    // Share sheets whose panel is still (partly) on the screen.
    size_t sheetsOnScreen() {
        size_t n = 0;
        for (engine::Node* sheet : byPicture("share_popup.png"))
            if (sheet->isShown() && sheet->getWorldBoundingBox().getMaxY() > 1) ++n;
        return n;
    }
};

// Seed 1, event 1561, in the screen fixture's pack: the story page's back
// button hands the home back at once, but the end of its 0.2 s slide-out
// cleared the story-page flag again. The debug overlay, opened in between,
// then lost its flag: the grid beneath it took taps and opened pages over it.
TEST_F(PageFlags, TheOverlayOpenedWhileAPageSlidesOutKeepsTheHomeCovered) {
    engine::Node* cover = launchWithFirstStoryOpen();
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(tapShown("back.png"));
    // The page is still sliding out: the home is covered until it has gone.
    openDebugOverlayUnderTheSlidingPage();
    Main* home = findFirst<Main>("Main");
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->isDebugLayerOpen());
    step(0.5);
    EXPECT_TRUE(byClass("IntroduceLayer").empty());

    home->debugCallback(nullptr);
    step(0.3);
    ASSERT_TRUE(home->isDebugLayerOpen());
    EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    tapNode(cover);
    step(0.5);
    EXPECT_TRUE(byClass("IntroduceLayer").empty());
}

// hub --monkey 50 --seed 3: the debug button lies under an open story page,
// and toggling the overlay there cleared the story-page flag while the page
// was still shown, so the grid beneath took the next tap and opened a second
// page over the first.
TEST_F(PageFlags, TheDebugButtonUnderAStoryPageLeavesThePageInCharge) {
    engine::Node* cover = launchWithFirstStoryOpen();
    ASSERT_NE(cover, nullptr);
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
    tapNode(cover);
    step(0.5);
    EXPECT_EQ(byClass("IntroduceLayer").size(), 1u);
}

// hub --monkey 9900 --seed 2 on a pack with "isDebug" "0": a share target
// clears the dialog flag at once, but the page slides its sheet down only at
// its next 0.1 s poll. A second press of the share button in between opened
// a new sheet and forgot the first, which stayed up for good, its Cancel dead.
TEST_F(PageFlags, ASecondShareBeforeTheFirstSheetIsDownLeavesNoSheetBehind) {
    ASSERT_NE(launchWithFirstStoryOpen(), nullptr);
    ASSERT_TRUE(tapShown("share.png"));
    step(0.4);
    ASSERT_EQ(sheetsOnScreen(), 1u);

    // Facebook, then share again two frames later, before the page's poll:
    // the sheet is going, so the page's share button takes nothing yet.
    tapNode(shownItem("facebook.png"));
    tapNode(shownItem("share.png"));
    step(0.4);
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
    EXPECT_EQ(sheetsOnScreen(), 0u);

    // Once it is down, share opens a sheet again, and Cancel takes it down.
    ASSERT_TRUE(tapShown("share.png"));
    step(0.4);
    ASSERT_EQ(sheetsOnScreen(), 1u);
    ASSERT_TRUE(tapShown("cancel_btn.png"));
    step(1.0);
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
    EXPECT_EQ(sheetsOnScreen(), 0u);
}

// hub --monkey 243450 --seed 4: a page whose get it was pressed keeps polling
// for the return from the store while it slides out after its back button.
// Back from the store, that poll cleared the story-page flag, which by then
// belonged to the debug overlay opened meanwhile: the overlay stayed up over
// a home that took taps.
TEST_F(PageFlags, TheReturnFromTheStoreLeavesTheOverlaysFlagAlone) {
    ASSERT_NE(launchWithFirstStoryOpen(), nullptr);
    ASSERT_TRUE(tapShown("getit_btn.png"));
    ASSERT_EQ(StorageCenter::GetInstance()->getGotoStoreAndBackHomeStatus(), 100);
    tapNode(shownItem("back.png"));
    // While the page slides out: the debug button (it takes nothing yet), then
    // a trip to the store.
    openDebugOverlayUnderTheSlidingPage();
    app()->enterBackground();
    app()->enterForeground();
    step(0.5);

    Main* home = findFirst<Main>("Main");
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->isDebugLayerOpen());
    EXPECT_TRUE(byClass("IntroduceLayer").empty());
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    // The first rate prompt came once the page had gone; answered, the overlay
    // opens and keeps its flag.
    ASSERT_TRUE(tapShown("later_btn.png"));
    step(0.5);
    home->debugCallback(nullptr);
    step(0.5);
    ASSERT_TRUE(home->isDebugLayerOpen());
    EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
}

}  // namespace
