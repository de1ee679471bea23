// The screens used together, as a new user would, in the phone, tablet and
// status-bar layouts: the carousel's touch band wherever the grid came to
// rest, covering screens keeping every touch off the home, one dialog at a
// time on each screen, delayed actions that end with their moment, the
// carousel judging each touch by itself and resting on whole pages, and the
// debug button only on an uncovered home.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Debug/DebugLayer.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/SharePopupLayer.h"
#include "Dialogs/SidePulllLayer.h"
#include "Main.h"
#include "app/support/GridFixture.h"
#include "app/support/PageFixture.h"
#include "app/support/PrivacyServer.h"
#include "engine/UserDefault.h"

namespace {

using screentest::kPhone;
using screentest::kStatusBar;
using screentest::kTablet;
using screentest::Layout;

class Together : public gridtest::GridFixture, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        if (HasFatalFailure()) return;
        // The privacy page is asked of a port nothing listens on: offline, quick.
        configure(
            {{"PrivacyPolicy", "http://127.0.0.1:" + std::to_string(screentest::unusedPort()) + "/privacy"}});
    }

    void storeSetting(const char* key, int value) {
        engine::UserDefault::getInstance()->setIntegerForKey(key, value);
        ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
        engine::UserDefault::destroyInstance();
    }

    void launchIn(const Layout& layout) {
        answerLayout(layout);
        ASSERT_NE(launchGrid(layout.window), nullptr);
        home_ = findFirst<Main>("Main");
        ASSERT_NE(home_, nullptr);
    }
    Main* home() const { return home_; }

    // A finger from `from` to `to`, one move a frame for `seconds`, then lifted.
    // Calls `during` after every move.
    void drag(const engine::Vec2& from, const engine::Vec2& to, double seconds,
              const std::function<void()>& during = nullptr) {
        press(from);
        const int moves = std::max(1, static_cast<int>(std::lround(seconds * 60)));
        for (int i = 1; i <= moves; ++i) {
            move(from + (to - from) * (static_cast<float>(i) / moves));
            if (during) during();
        }
        release(to);
    }

    // Prompts still on the scene (a closed prompt leaves it).
    std::vector<PopupLayer*> prompts() const {
        std::vector<PopupLayer*> out;
        for (engine::Node* n : byClass("PopupLayer"))
            if (n->isRunning() && static_cast<PopupLayer*>(n)->getPopupBg())
                out.push_back(static_cast<PopupLayer*>(n));
        return out;
    }
    std::vector<IntroduceLayer*> storyPages() const {
        std::vector<IntroduceLayer*> out;
        for (engine::Node* n : byClass("IntroduceLayer")) out.push_back(static_cast<IntroduceLayer*>(n));
        return out;
    }
    size_t callsOf(const std::string& method) const {
        size_t n = 0;
        for (const screentest::JavaCall& c : calls())
            if (c.method == method) ++n;
        return n;
    }
    std::string openedStoryName() const {
        const AppRecord r = StorageCenter::GetInstance()->getCurrentAppData();
        auto it = r.find("name");
        return it == r.end() ? "" : it->second;
    }

    // The carousel rests on a whole page: its offset is the current page's.
    void expectCarouselOnAWholePage() {
        EXPECT_FLOAT_EQ(carouselOffset(),
                        -static_cast<float>(carousel()->getCurrentPage() * carousel()->getPagePitch()));
    }
    // Waits until no page change of the carousel is under way.
    void settleCarousel() {
        for (int i = 0; i < 240 && (carousel()->isSliding() || carousel()->getScrollView()->isScrolling());
             ++i)
            frames(1);
        frames(1);
    }

    // The home in the test's layout, left `settle` seconds, then the first
    // story's page opened from its grid cover.
    IntroduceLayer* launchWithFirstStoryOpen(double settle = 0.5) {
        launchIn(GetParam());
        if (HasFatalFailure()) return nullptr;
        step(settle);
        return openFirstStory();
    }
    // A like, then `next` tapped 0.2 s later: within the 0.7 s before the
    // like's notification prompt.
    void likeThenTap(IntroduceLayer* page, const engine::Node* next) {
        tapNode(page->getLikeItem());
        step(0.2);
        tapNode(next);
    }
    // No notification prompt is up, and none was raised.
    void expectNoNotificationPrompt() {
        EXPECT_TRUE(prompts().empty());
        EXPECT_EQ(callsOf("push_notification_popup"), 0u);
    }
    void openSideMenu() {
        tapNode(shownItem("menu.png"));
        step(0.5);
        ASSERT_TRUE(StorageCenter::GetInstance()->getSidePullOpenStatus());
    }

    Main* home_ = nullptr;
};

// --- 1. the carousel's touch band -------------------------------------------

// After the grid was pulled past its top and sprang back, the band is where
// the carousel is drawn: a tap low on a top-row cover opens that cover, a tap
// on the featured picture opens the featured story, and a swipe pages.
TEST_P(Together, CarouselBandIsWhereTheCarouselIsDrawnAfterASpringBack) {
    launchIn(GetParam());
    const float W = winSize().width;
    const float H = winSize().height;
    step(0.5);
    const float rest = gridOffset();
    drag(engine::Vec2(W * 0.4f, H * 0.6f), engine::Vec2(W * 0.4f, H * 0.6f - H * 0.22f), 0.3);
    step(2.0);
    ASSERT_NEAR(gridOffset(), rest, 1);  // sprang back to the whole-point top offset

    const engine::Rect view = carousel()->getScrollView()->getViewRect();
    EXPECT_NEAR(carousel()->bandBottom(), view.getMinY(), 6);

    // Low on the second top-row cover ("Lantern Tides").
    const engine::Rect box = cover(1)->getWorldBoundingBox();
    tap(engine::Vec2(box.getMidX(), box.getMinY() + box.size.height * 0.1f));
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(openedStoryName(), gridtest::kGridNames[1]);
    closeStoryPages();

    // Most of the featured picture opens the featured story at the first tap.
    const engine::Rect picture = page(carousel()->getCurrentPage())->getWorldBoundingBox();
    tap(engine::Vec2(picture.getMidX(), picture.getMaxY() - picture.size.height * 0.2f));
    ASSERT_EQ(selectContentCalls().size(), 2u);
    EXPECT_EQ(openedStoryName(), gridtest::kFeaturedNames[carousel()->getCurrentPage() - 2]);
    closeStoryPages();

    // A swipe pages.
    const int before = carousel()->getCurrentPage();
    const float y = picture.getMidY();
    drag(engine::Vec2(W * 0.8f, y), engine::Vec2(W * 0.3f, y), 0.2);
    settleCarousel();
    EXPECT_EQ(carousel()->getCurrentPage(), before + 1);
}

// A finger put down on the grid while it springs back holds it: the tap opens
// the cover that was under the finger, and the grid springs back after.
TEST_P(Together, TapDuringTheGridsSpringBackOpensTheCoverUnderTheFinger) {
    launchIn(GetParam());
    const float W = winSize().width;
    const float H = winSize().height;
    step(0.5);
    const float rest = gridOffset();
    drag(engine::Vec2(W * 0.4f, H * 0.6f), engine::Vec2(W * 0.4f, H * 0.6f - H * 0.22f), 0.3);
    engine::ScrollView* view = gridView();
    for (int i = 0; i < 120 && !view->isAnimatingOffset(); ++i) frames(1);
    ASSERT_TRUE(view->isAnimatingOffset());
    frames(2);
    // The point of the cover that the spring-back would carry off first.
    const float before = gridOffset();
    frames(1);
    const bool rising = gridOffset() > before;
    const engine::Rect box = cover(1)->getWorldBoundingBox();
    const engine::Vec2 p(box.getMidX(), rising ? box.getMinY() + box.size.height * 0.04f
                                               : box.getMaxY() - box.size.height * 0.04f);
    press(p);
    frames(18);
    release(p);
    frames(2);
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(openedStoryName(), gridtest::kGridNames[1]);
    closeStoryPages();
    step(2.0);
    EXPECT_NEAR(gridOffset(), rest, 1);
}

// The grid and the carousel judge a tap where the finger came down, also when
// the grid moves under a held finger (its scrolling switched off, a bounce).
TEST_P(Together, GridTapOpensTheCoverTheFingerCameDownOn) {
    launchIn(GetParam());
    step(0.5);
    const engine::Rect box = cover(1)->getWorldBoundingBox();
    const engine::Vec2 p(box.getMidX(), box.getMidY());
    press(p);
    frames(2);
    // One row up: the cover below comes under the finger.
    const int below = 1 + grid()->getColumns();
    const float pitch = box.getMidY() - cover(below)->getWorldBoundingBox().getMidY();
    const engine::Vec2 off = gridView()->getContentOffset();
    gridView()->setContentOffset(engine::Vec2(off.x, off.y + pitch), false);
    frames(2);
    release(p);
    frames(2);
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(openedStoryName(), gridtest::kGridNames[1]);
}

TEST_P(Together, CarouselIgnoresATapThatBeganOffItsBand) {
    launchIn(GetParam());
    step(0.5);
    // Just above the carousel's band: the grid's title, not a story.
    const engine::Vec2 p(winSize().width / 2, static_cast<float>(carousel()->bandTop()) + 8);
    press(p);
    frames(2);
    const engine::Vec2 off = gridView()->getContentOffset();
    gridView()->setContentOffset(engine::Vec2(off.x, off.y + 30), false);
    frames(2);
    ASSERT_LT(carousel()->bandBottom(), p.y);
    ASSERT_GT(carousel()->bandTop(), p.y);  // the band is under the finger now
    release(p);
    frames(2);
    EXPECT_EQ(selectContentCalls().size(), 0u);
}

// --- 2. covering screens ----------------------------------------------------

struct Cover {
    const char* name;
    std::function<void()> open;
    std::function<void()> close;
    // Still up (a tap beside the side menu closes it).
    std::function<bool()> up;
};

// While a covering screen is up, no drag reaches the grid or the carousel:
// neither scroll view drags, the grid's offset stays put, and no swipe pages.
TEST_P(Together, CoveringScreensKeepEveryDragOffTheHome) {
    launchIn(GetParam());
    const float W = winSize().width;
    const float H = winSize().height;
    step(0.5);
    StorageCenter* storage = StorageCenter::GetInstance();
    auto always = [] { return true; };
    const std::vector<Cover> covers = {
        {"story page", [this] { openFirstStory(); }, [this] { key(engine::KeyCode::BACK); }, always},
        {"side menu", [this] { openSideMenu(); }, [this] { key(engine::KeyCode::BACK); },
         [storage] { return storage->getSidePullOpenStatus(); }},
        {"debug overlay", [this] { tapNode(shownItem("story_debug.png")); },
         [this] { tapNode(shownItem("story_debug.png")); }, always},
        {"exit prompt", [this] { key(engine::KeyCode::BACK); },
         [this] { tapNode(prompts().front()->getNoItem()); }, always},
        {"privacy page",
         [this] {
             openSideMenu();
             tapNode(home()->getSidePulllLayer()->getProvicyPolicyItem());
         },
         [this] { tapNode(shownItem("close.png")); }, always},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        c.open();
        step(0.6);
        const float offset = gridOffset();
        bool dragged = false;
        auto watch = [&] {
            dragged = dragged || gridView()->isDragging() || carousel()->getScrollView()->isDragging();
        };
        // Up and down the middle, sideways across the carousel, and down the
        // left edge (the side menu's panel).
        const float band = static_cast<float>((carousel()->bandBottom() + carousel()->bandTop()) / 2);
        const std::vector<std::pair<engine::Vec2, engine::Vec2>> drags = {
            {engine::Vec2(W * 0.5f, H * 0.3f), engine::Vec2(W * 0.5f, H * 0.7f)},
            {engine::Vec2(W * 0.5f, H * 0.7f), engine::Vec2(W * 0.5f, H * 0.2f)},
            {engine::Vec2(W * 0.9f, band), engine::Vec2(W * 0.1f, band)},
            {engine::Vec2(W * 0.05f, H * 0.3f), engine::Vec2(W * 0.05f, H * 0.7f)},
            {engine::Vec2(W * 0.05f, band), engine::Vec2(W * 0.3f, band)}};
        for (const auto& d : drags) {
            if (!c.up()) {
                c.open();
                step(0.6);
            }
            drag(d.first, d.second, 0.3, watch);
        }
        EXPECT_FALSE(dragged);
        EXPECT_FALSE(carousel()->isScheduled("correctPicPostion"));
        step(1.0);
        EXPECT_FLOAT_EQ(gridOffset(), offset);
        c.close();
        step(0.6);
        if (StorageCenter::GetInstance()->getSidePullOpenStatus()) {
            key(engine::KeyCode::BACK);
            step(0.6);
        }
    }
    // Uncovered, the grid drags again.
    const float offset = gridOffset();
    drag(engine::Vec2(W * 0.5f, H * 0.3f), engine::Vec2(W * 0.5f, H * 0.5f), 0.3);
    EXPECT_NE(gridOffset(), offset);
}

// A prompt appearing while a finger drags the grid ends that drag: the grid
// stops where it was.
TEST_P(Together, PromptAppearingMidDragStopsTheGrid) {
    storeSetting("storage_later_times", 104);  // the launch makes it 105: a prompt at 1 s
    launchIn(GetParam());
    const float W = winSize().width;
    const float H = winSize().height;
    step(0.5);
    press(engine::Vec2(W * 0.5f, H * 0.3f));
    float atPrompt = 0;
    for (int i = 1; i <= 60; ++i) {
        move(engine::Vec2(W * 0.5f, H * 0.3f + i * 4));
        if (!prompts().empty() && atPrompt == 0) atPrompt = gridOffset();
    }
    release(engine::Vec2(W * 0.5f, H * 0.3f + 240));
    ASSERT_EQ(prompts().size(), 1u);
    step(1.0);
    EXPECT_NEAR(gridOffset(), atPrompt, 0.5);
}

// --- 3. one dialog at a time ------------------------------------------------

// The second rate prompt owed at launch does not open over the exit prompt:
// it waits for it, and each prompt's answer clears only its own state.
TEST_P(Together, OwedRatePromptWaitsForTheExitPrompt) {
    storeSetting("storage_later_times", 104);
    launchIn(GetParam());
    StorageCenter* storage = StorageCenter::GetInstance();
    step(0.3);
    key(engine::KeyCode::BACK);
    step(1.5);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts().front()->getCurrentPopupType(), "exit_for_android");
    EXPECT_EQ(storage->getIntoAppAfaterChooseLater(), 105);  // still owed

    tapNode(prompts().front()->getNoItem());
    step(0.5);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts().front()->getCurrentPopupType(), "rate_us2");
    EXPECT_EQ(storage->getPopupInHomeStatus(), 100);
    EXPECT_EQ(storage->getIntoAppAfaterChooseLater(), 0);

    // Covered by the prompt: neither the back key nor the menu button opens more.
    key(engine::KeyCode::BACK);
    tapNode(shownItem("menu.png"));
    step(0.5);
    EXPECT_EQ(prompts().size(), 1u);
    EXPECT_FALSE(storage->getSidePullOpenStatus());

    tapNode(prompts().front()->getNoItem());
    step(0.5);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(storage->getPopupInHomeStatus(), 0);
    EXPECT_EQ(callsOf("rate_us_popup2_no"), 1u);
}

// Rate Us in the side menu within the first second: the owed prompt waits for
// the menu's prompt and the menu, so the store opens once per yes.
TEST_P(Together, SideMenuRatePromptAndTheOwedOneComeOneAfterTheOther) {
    storeSetting("storage_later_times", 104);
    launchIn(GetParam());
    StorageCenter* storage = StorageCenter::GetInstance();
    step(0.1);
    openSideMenu();
    tapNode(home()->getSidePulllLayer()->getRateUsItem());
    step(1.0);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(storage->getSidePullBntStatus());
    EXPECT_NE(storage->getPopupInHomeStatus(), 100);

    tapNode(prompts().front()->getYesItem());
    EXPECT_EQ(callsOf("openRateURl"), 1u);
    step(0.5);
    EXPECT_TRUE(prompts().empty());  // the menu is still open
    key(engine::KeyCode::BACK);
    step(0.5);
    ASSERT_EQ(prompts().size(), 1u);  // now the owed one
    EXPECT_EQ(storage->getPopupInHomeStatus(), 100);
    EXPECT_FALSE(storage->getSidePullBntStatus());
    tapNode(prompts().front()->getNoItem());
    step(0.5);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(callsOf("openRateURl"), 1u);
    EXPECT_EQ(callsOf("rate_us_popup2_no"), 1u);
}

// Like, then share within 0.7 s: the notification prompt does not open over
// the share sheet, and Cancel leaves the page with live buttons.
TEST_P(Together, LikePromptDoesNotOpenOverTheShareSheet) {
    IntroduceLayer* page = launchWithFirstStoryOpen();
    ASSERT_NE(page, nullptr);
    likeThenTap(page, page->getShareItem());
    step(1.0);
    expectNoNotificationPrompt();
    ASSERT_NE(page->getSharePopup(), nullptr);
    tapNode(page->getSharePopup()->getCancelItem());
    step(0.5);
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
    EXPECT_FALSE(page->getToumingSprite()->isVisible());
    // The buttons are live again: get it reaches the store.
    tapNode(shownItem("getit_btn.png"));
    EXPECT_EQ(callsOf("openRateURl"), 1u);
}

// Back from the store with the notification prompt up on the page: the
// first rate prompt is not opened over it; it follows once the page has
// closed itself, and is shown once.
TEST_P(Together, RatePromptOnTheReturnFromTheStoreWaitsForThePagesPrompt) {
    IntroduceLayer* page = launchWithFirstStoryOpen(1.5);
    ASSERT_NE(page, nullptr);
    tapNode(shownItem("getit_btn.png"));
    tapNode(page->getLikeItem());
    step(1.0);
    ASSERT_EQ(prompts().size(), 1u);  // the notification prompt
    app()->enterBackground();
    app()->enterForeground();
    EXPECT_LE(prompts().size(), 1u);
    step(0.5);
    EXPECT_TRUE(storyPages().empty());
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts().front()->getCurrentPopupType(), "rate_us1");
    EXPECT_EQ(StorageCenter::GetInstance()->getGitItStatus(), 50);
    EXPECT_EQ(callsOf("push_notification_popup"), 1u);
}

// --- 4. delayed actions end with their moment -------------------------------

// Like, then unlike within 0.7 s: no notification prompt for a story that is
// no longer liked.
TEST_P(Together, UnlikeCancelsTheNotificationPrompt) {
    IntroduceLayer* page = launchWithFirstStoryOpen();
    ASSERT_NE(page, nullptr);
    likeThenTap(page, page->getLikeItem());
    step(1.5);
    expectNoNotificationPrompt();
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
}

// Copy Link, Cancel during the notice, Share again: the old notice's end
// leaves the new sheet up, and closed sheets leave the scene.
TEST_P(Together, OldCopyLinkNoticeLeavesTheNewSheetAlone) {
    IntroduceLayer* page = launchWithFirstStoryOpen();
    ASSERT_NE(page, nullptr);
    size_t nodesAfterFirst = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        tapNode(page->getShareItem());
        step(0.5);
        SharePopupLayer* sheet = page->getSharePopup();
        ASSERT_NE(sheet, nullptr);
        tapNode(sheet->getCopyLinkItem());
        step(0.3);
        tapNode(sheet->getCancelItem());
        step(0.5);
        tapNode(page->getShareItem());
        step(1.5);  // past the first notice's end
        SharePopupLayer* second = page->getSharePopup();
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
        EXPECT_GT(second->getPositionY(), 1.f);  // still up
        tapNode(second->getCancelItem());
        step(1.0);
        EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
        EXPECT_EQ(byClass("SharePopupLayer").size(), 0u);
        if (round == 0) nodesAfterFirst = screentest::allNodes(scene()).size();
    }
    EXPECT_EQ(screentest::allNodes(scene()).size(), nodesAfterFirst);
}

// --- 5. carousel gestures ---------------------------------------------------

// A tap during the auto slide is judged from its own begin point: it opens
// the story drawn under the finger and does not turn the slide round.
TEST_P(Together, TapDuringTheAutoSlideOpensTheStoryUnderTheFinger) {
    launchIn(GetParam());
    step(3.2);
    ASSERT_TRUE(carousel()->isSliding());
    const int target = carousel()->getCurrentPage();
    const engine::Vec2 p = inCarousel(winSize().width / 2);
    tap(p);
    ASSERT_EQ(selectContentCalls().size(), 1u);
    EXPECT_EQ(openedStoryName(), gridtest::kFeaturedNames[target - 3]);  // the page it leaves
    closeStoryPages();
    settleCarousel();
    EXPECT_EQ(carousel()->getCurrentPage(), target);
    expectCarouselOnAWholePage();
}

// A swipe during the auto slide moves one page from the page shown.
TEST_P(Together, SwipeDuringTheAutoSlideMovesOnePage) {
    launchIn(GetParam());
    const float W = winSize().width;
    step(3.1);
    ASSERT_TRUE(carousel()->isSliding());
    drag(inCarousel(W * 0.3f), inCarousel(W * 0.8f), 0.2);  // right: back one page
    settleCarousel();
    EXPECT_EQ(carousel()->getCurrentPage(), carousel()->getPageCount() - 3);  // from page 2 to the last
    expectCarouselOnAWholePage();
    EXPECT_TRUE(selectContentCalls().empty());
}

// A carousel swipe ending over the navigation bar leaves the grid draggable.
TEST_P(Together, CarouselSwipeEndingOverTheBarLeavesTheGridDraggable) {
    launchIn(GetParam());
    const float W = winSize().width;
    const float H = winSize().height;
    step(0.5);
    drag(inCarousel(W * 0.8f), engine::Vec2(W * 0.3f, H - 5), 0.3);
    settleCarousel();
    EXPECT_TRUE(gridView()->isTouchEnabled());
    EXPECT_FALSE(StorageCenter::GetInstance()->getRemoveDisplayDraggingStatus());
    const float offset = gridOffset();
    drag(engine::Vec2(W * 0.5f, H * 0.3f), engine::Vec2(W * 0.5f, H * 0.5f), 0.3);
    EXPECT_NE(gridOffset(), offset);
}

// Drags too short to page, and drags that are neither tap nor swipe, leave
// the carousel on a whole page.
TEST_P(Together, ShortCarouselDragsComeToRestOnAWholePage) {
    launchIn(GetParam());
    const float W = winSize().width;
    const float H = winSize().height;
    step(0.5);
    // 4 % sideways: a tap that opens the story.
    drag(inCarousel(W * 0.53f), inCarousel(W * 0.49f), 0.3);
    EXPECT_EQ(selectContentCalls().size(), 1u);
    closeStoryPages();
    step(0.5);
    expectCarouselOnAWholePage();
    // 4 % sideways and 6 % down: neither.
    drag(inCarousel(W * 0.53f), inCarousel(W * 0.49f) - engine::Vec2(0, H * 0.06f), 0.3);
    step(0.5);
    expectCarouselOnAWholePage();
    EXPECT_EQ(carousel()->getCurrentPage(), 2);
}

// --- 6. the debug button ----------------------------------------------------

// The debug button opens nothing under the privacy page, a side-menu prompt
// or the open side menu (a tap there closes the menu, as any tap beside it).
TEST_P(Together, DebugButtonOnlyOnAnUncoveredHome) {
    launchIn(GetParam());
    step(0.5);
    StorageCenter* storage = StorageCenter::GetInstance();
    const engine::Rect debug = shownItem("story_debug.png")->getWorldBoundingBox();
    const engine::Vec2 at(debug.getMidX(), debug.getMidY());

    openSideMenu();
    tap(at);
    EXPECT_FALSE(home()->isDebugLayerOpen());
    EXPECT_FALSE(storage->getSidePullOpenStatus());
    step(0.5);

    openSideMenu();
    tapNode(home()->getSidePulllLayer()->getContactUsItem());
    step(0.5);
    ASSERT_EQ(prompts().size(), 1u);
    tap(at);
    EXPECT_FALSE(home()->isDebugLayerOpen());
    tapNode(prompts().front()->getNoItem());
    step(0.5);

    tapNode(home()->getSidePulllLayer()->getProvicyPolicyItem());
    step(1.0);
    ASSERT_TRUE(storage->getWebStatus());
    // The page's close button lies over the debug button: its action is asked directly.
    home()->debugCallback(nullptr);
    EXPECT_FALSE(home()->isDebugLayerOpen());
    EXPECT_TRUE(byClass("DebugLayer").empty());
    tapNode(shownItem("close.png"));
    step(0.5);
    EXPECT_FALSE(storage->getWebStatus());
    EXPECT_FALSE(storage->getIntroduceLayerOpenStatus());

    // Uncovered, it works.
    tap(at);
    EXPECT_TRUE(home()->isDebugLayerOpen());
}

INSTANTIATE_TEST_SUITE_P(Layouts, Together, ::testing::Values(kPhone, kTablet, kStatusBar),
                         screentest::layoutName);

}  // namespace
