// One stack of screens, tried as a user with quick hands tries it, in the
// phone, tablet and status-bar layouts: screens that open or close while
// another acts, the back key, double taps, prompts owed at launch, and the
// grid under a held finger.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Debug/DebugLayer.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Dialogs/SharePopupLayer.h"
#include "Dialogs/SidePulllLayer.h"
#include "Dialogs/VorlWebViewLayer.h"
#include "Main.h"
#include "app/support/GridFixture.h"
#include "app/support/PrivacyServer.h"
#include "engine/UserDefault.h"

namespace {

using screentest::kPhone;
using screentest::kStatusBar;
using screentest::kTablet;
using screentest::Layout;

// The fixture of the scenario tests; the layout comes from the test's parameter.
class StackFixture : public gridtest::GridFixture {
protected:
    virtual const Layout& layout() const = 0;

    void SetUp() override {
        GridFixture::SetUp();
        if (HasFatalFailure()) return;
        // Nothing listens there: the privacy page fails at once, without DNS.
        configure(
            {{"PrivacyPolicy", "http://127.0.0.1:" + std::to_string(screentest::unusedPort()) + "/privacy"}});
    }

    void storeSetting(const char* key, int value) {
        engine::UserDefault::getInstance()->setIntegerForKey(key, value);
        ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
        engine::UserDefault::destroyInstance();
    }

    // The home in the test's layout; `settle` seconds later.
    void launchIn(double settle) {
        answerLayout(layout());
        ASSERT_NE(launchGrid(layout().window), nullptr);
        home_ = findFirst<Main>("Main");
        ASSERT_NE(home_, nullptr);
        step(settle);
    }

    SidePulllLayer* menu() const { return home_->getSidePulllLayer(); }
    float closedX() const { return -winSize().width; }
    float openX() const { return -winSize().width + static_cast<float>(home_->getMenuWidth()); }
    // The menu's panel: the rightmost menu_bg.png width of its layer.
    float panelRight() const { return menu()->getPositionX() + winSize().width; }

    void tapMenuButton() { tapNode(shownItem("menu.png")); }
    void openSideMenu() {
        tapMenuButton();
        step(0.3);
        ASSERT_FLOAT_EQ(menu()->getPositionX(), openX());
    }
    // The middle of the entry's part that is on the window, however far the
    // panel is: still on the entry a frame later.
    engine::Vec2 onEntry(const engine::Node* entry) const {
        const engine::Rect box = entry->getWorldBoundingBox();
        return engine::Vec2(std::fmax(box.getMinX(), 0.f) / 2 + std::fmin(box.getMaxX(), winSize().width) / 2,
                            box.getMidY());
    }

    std::vector<PopupLayer*> promptsUp() const {
        std::vector<PopupLayer*> out;
        for (engine::Node* n : byClass("PopupLayer"))
            if (n->isRunning() && n->getChildrenCount() > 0) out.push_back(static_cast<PopupLayer*>(n));
        return out;
    }
    std::vector<IntroduceLayer*> pagesUp() const {
        std::vector<IntroduceLayer*> out;
        for (engine::Node* n : byClass("IntroduceLayer"))
            if (n->getChildrenCount() > 0) out.push_back(static_cast<IntroduceLayer*>(n));
        return out;
    }
    VorlWebViewLayer* webPageUp() const {
        for (engine::Node* n : byClass("VorlWebViewLayer"))
            if (n->getChildrenCount() > 0) return static_cast<VorlWebViewLayer*>(n);
        return nullptr;
    }
    bool debugOverlayShown() const {
        for (engine::Node* n : byClass("DebugLayer"))
            if (n->getChildrenCount() > 0 && n->isShown()) return true;
        return false;
    }
    size_t callsOf(const std::string& method) const {
        size_t n = 0;
        for (const screentest::JavaCall& c : calls())
            if (c.method == method) ++n;
        return n;
    }
    // The grid cover drawn at p, or -1.
    int coverUnder(const engine::Vec2& p) const {
        for (int i = 0; i < static_cast<int>(gridtest::kGridNames.size()); ++i)
            if (cover(i) && cover(i)->isShown() && cover(i)->getWorldBoundingBox().containsPoint(p)) return i;
        return -1;
    }
    void expectHomeIdle() {
        StorageCenter* s = StorageCenter::GetInstance();
        EXPECT_FALSE(s->getIntroduceLayerOpenStatus());
        EXPECT_NE(s->getPopupInHomeStatus(), 100);
        EXPECT_FALSE(s->getSidePullOpenStatus());
        EXPECT_FALSE(s->getSidePullBntStatus());
        EXPECT_FALSE(s->getWebStatus());
        EXPECT_FALSE(s->getIntroduceLayerPopupStatus());
    }

    Main* home_ = nullptr;
};

class Stack : public StackFixture, public ::testing::WithParamInterface<Layout> {
protected:
    const Layout& layout() const override { return GetParam(); }

    void promptOwedAtLaunchWaitsFor(const std::function<void()>& open, const char* what);
    void copiedNoticeGoesWithItsPage(bool backKey);
};

// --- the side menu sliding shut ---------------------------------------------

// An entry tapped while the menu slides shut does nothing: no page, no prompt,
// no event. The menu ends closed at its place and opens in full view again.
TEST_P(Stack, EntriesTappedWhileTheMenuSlidesShutDoNothing) {
    launchIn(1.2);
    for (const bool backKey : {true, false}) {
        for (const char* entry : {"Privacy Policy", "Rate Us"}) {
            SCOPED_TRACE(std::string(backKey ? "back key" : "tap beside the menu") + ", then " + entry);
            openSideMenu();
            const size_t calls = this->calls().size();
            if (backKey) {
                key(engine::KeyCode::BACK);
            } else {
                tap(engine::Vec2(winSize().width * 0.9f, winSize().height * 0.5f));
            }
            frames(1);
            ASSERT_LT(menu()->getPositionX(), openX());  // on its way out
            tap(onEntry(std::string(entry) == "Rate Us" ? menu()->getRateUsItem()
                                                        : menu()->getProvicyPolicyItem()));
            step(1.0);
            EXPECT_EQ(webPageUp(), nullptr);
            EXPECT_TRUE(promptsUp().empty());
            EXPECT_EQ(callsOf("menu_rate_us"), 0u);
            EXPECT_EQ(this->calls().size(), calls);
            EXPECT_FLOAT_EQ(menu()->getPositionX(), closedX());
            EXPECT_FALSE(home_->getToumingSprite()->isVisible());
            expectHomeIdle();
        }
    }
    // Still the whole menu after all that.
    openSideMenu();
    EXPECT_TRUE(home_->getToumingSprite()->isVisible());
    EXPECT_FLOAT_EQ(panelRight(), static_cast<float>(home_->getMenuWidth()));
}

// The menu button pressed at any frame of the slide-out: the menu ends at one
// of its two places, and the next press opens it in full view.
TEST_P(Stack, MenuButtonPressedWhileTheMenuSlidesShut) {
    launchIn(1.2);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("pressed " + std::to_string(k) + " frames into the slide-out");
        openSideMenu();
        key(engine::KeyCode::BACK);
        frames(k);
        tapMenuButton();
        step(1.0);
        const float x = menu()->getPositionX();
        EXPECT_TRUE(x == closedX() || x == openX()) << "the menu stands at " << x;
        if (x == openX()) key(engine::KeyCode::BACK);
        step(0.5);
        EXPECT_FLOAT_EQ(menu()->getPositionX(), closedX());
    }
    openSideMenu();
}

// --- the back key and prompts owed at launch ---------------------------------

// A rate prompt owed at 1 s waits for the side menu or the story page opened
// before it; the back key closes that screen, and the prompt then comes up
// over the home, where the back key leaves it alone.
void Stack::promptOwedAtLaunchWaitsFor(const std::function<void()>& open, const char* what) {
    storeSetting("storage_get_it", 100);
    launchIn(0.4);
    open();
    if (HasFatalFailure()) return;
    step(1.0);  // past 1 s after the launch
    EXPECT_TRUE(promptsUp().empty()) << "a prompt came up over the " << what;
    key(engine::KeyCode::BACK);
    step(0.6);
    EXPECT_TRUE(pagesUp().empty());
    EXPECT_FLOAT_EQ(menu()->getPositionX(), closedX());
    ASSERT_EQ(promptsUp().size(), 1u);
    EXPECT_EQ(promptsUp().front()->getCurrentPopupType(), "rate_us1");
    key(engine::KeyCode::BACK);
    step(0.5);
    ASSERT_EQ(promptsUp().size(), 1u);
    EXPECT_EQ(promptsUp().front()->getCurrentPopupType(), "rate_us1");
    tapNode(promptsUp().front()->getNoItem());
    step(0.5);
    EXPECT_TRUE(promptsUp().empty());
    expectHomeIdle();
    EXPECT_EQ(StorageCenter::GetInstance()->getGitItStatus(), 50);
}

TEST_P(Stack, PromptOwedAtLaunchWaitsForTheSideMenu) {
    promptOwedAtLaunchWaitsFor([this] { openSideMenu(); }, "side menu");
}

TEST_P(Stack, PromptOwedAtLaunchWaitsForTheStoryPage) {
    promptOwedAtLaunchWaitsFor([this] { ASSERT_NE(openFirstStory(), nullptr); }, "story page");
}

// The rate prompt owed at 1 s waits for a privacy page opened before it,
// instead of coming up hidden under it, and works once the page has closed.
TEST_P(Stack, PromptOwedAtLaunchWaitsForThePrivacyPage) {
    storeSetting("storage_get_it", 100);
    launchIn(0.1);
    openSideMenu();
    tapNode(menu()->getProvicyPolicyItem());
    step(1.5);
    ASSERT_NE(webPageUp(), nullptr);
    EXPECT_TRUE(promptsUp().empty()) << "a prompt came up under the privacy page";
    tapNode(shownItem("close.png"));
    step(0.6);
    EXPECT_EQ(webPageUp(), nullptr);
    ASSERT_EQ(promptsUp().size(), 1u);
    EXPECT_EQ(promptsUp().front()->getCurrentPopupType(), "rate_us1");
    tapNode(promptsUp().front()->getNoItem());
    step(0.5);
    EXPECT_TRUE(promptsUp().empty());
    expectHomeIdle();
    EXPECT_FALSE(home_->getToumingSprite()->isVisible());
}

// --- double taps --------------------------------------------------------------

// A second tap 0.1 s after "no" on the exit prompt, on the same spot, opens
// nothing under it; a tap there a moment later opens the story as usual.
TEST_P(Stack, SecondTapAfterNoOnTheExitPromptOpensNothing) {
    launchIn(1.2);
    key(engine::KeyCode::BACK);
    step(0.5);
    ASSERT_EQ(promptsUp().size(), 1u);
    const engine::Vec2 p = centre(promptsUp().front()->getNoItem());
    ASSERT_GE(coverUnder(p), 0) << "no cover under the no button";
    tap(p);
    step(0.1);
    tap(p);
    step(0.5);
    EXPECT_TRUE(pagesUp().empty());
    EXPECT_TRUE(selectContentCalls().empty());
    expectHomeIdle();
    tap(p);
    step(0.5);
    EXPECT_EQ(pagesUp().size(), 1u);
}

// A double tap on the privacy page's close button closes the page only: the
// debug button beneath it is not pressed.
TEST_P(Stack, DoubleTapOnThePrivacyPagesCloseButtonClosesItOnly) {
    launchIn(1.2);
    openSideMenu();
    tapNode(menu()->getProvicyPolicyItem());
    step(1.0);
    ASSERT_NE(webPageUp(), nullptr);
    const engine::Vec2 p = centre(shownItem("close.png"));
    ASSERT_TRUE(shownItem("story_debug.png")->getWorldBoundingBox().containsPoint(p));
    tap(p);
    step(0.1);
    tap(p);
    step(0.5);
    EXPECT_EQ(webPageUp(), nullptr);
    EXPECT_FALSE(home_->isDebugLayerOpen());
    EXPECT_FALSE(debugOverlayShown());
    expectHomeIdle();
}

// After Copy Link and Cancel, the back key or the back button closes the page:
// the "copied" notice goes with it, and a tap where it was opens nothing
// while the page slides away.
void Stack::copiedNoticeGoesWithItsPage(bool backKey) {
    launchIn(1.2);
    IntroduceLayer* page = openFirstStory();
    ASSERT_NE(page, nullptr);
    tapNode(page->getShareItem());
    step(0.4);
    SharePopupLayer* sheet = page->getSharePopup();
    ASSERT_NE(sheet, nullptr);
    engine::Sprite* notice = sheet->getLinkCopiedSprite();
    ASSERT_NE(notice, nullptr);
    notice->retain();
    tapNode(sheet->getCopyLinkItem());
    step(0.2);
    ASSERT_TRUE(notice->isShown());
    tapNode(sheet->getCancelItem());
    step(0.3);
    if (backKey) {
        key(engine::KeyCode::BACK);
    } else {
        tapNode(page->getBackItem());
    }
    const size_t opened = selectContentCalls().size();
    const engine::Vec2 middle(winSize().width / 2, winSize().height / 2);
    bool shownOverTheHome = false;
    for (int i = 0; i < 30; ++i) {
        // Once the page has moved off the middle, the home shows there.
        const bool homeThere = pagesUp().empty() || pagesUp().front()->getPositionX() > middle.x;
        shownOverTheHome = shownOverTheHome || (homeThere && notice->isShown());
        if (i == 8) tap(middle);
        frames(1);
    }
    notice->release();
    EXPECT_FALSE(shownOverTheHome);
    EXPECT_TRUE(pagesUp().empty());
    EXPECT_EQ(selectContentCalls().size(), opened);
    step(0.5);
    expectHomeIdle();
}

TEST_P(Stack, CopiedNoticeGoesWithItsPageOnTheBackButton) { copiedNoticeGoesWithItsPage(false); }

TEST_P(Stack, CopiedNoticeGoesWithItsPageOnTheBackKey) { copiedNoticeGoesWithItsPage(true); }

// --- the story page closed while it slides in --------------------------------

// The back key a quarter of the way into the slide-in slides the page out from
// where it is, every frame further right, until it has gone.
TEST_P(Stack, BackKeyDuringTheSlideInSlidesThePageOut) {
    launchIn(1.2);
    tapNode(firstStoryCover());
    frames(2);
    ASSERT_EQ(pagesUp().size(), 1u);
    IntroduceLayer* page = pagesUp().front();
    page->retain();
    const float W = winSize().width;
    ASSERT_GT(page->getPositionX(), 0);
    ASSERT_LT(page->getPositionX(), W);
    key(engine::KeyCode::BACK);
    float last = page->getPositionX();
    int frame = 0;
    for (; frame < 60 && page->getParent(); ++frame) {
        frames(1);
        EXPECT_GT(page->getPositionX(), last) << "frame " << frame << " after the back key";
        last = page->getPositionX();
    }
    EXPECT_EQ(page->getParent(), nullptr) << "the page never went";
    EXPECT_FLOAT_EQ(last, W) << "the page went before it had slid out";
    page->release();
    step(0.5);
    expectHomeIdle();
}

// --- the grid under a held finger --------------------------------------------

// A finger put down after the grid was pulled past its top, before the
// spring-back starts, holds the grid for as long as it is down.
TEST_P(Stack, FingerPutDownBeforeTheSpringBackHoldsTheGrid) {
    launchIn(0.5);
    const float W = winSize().width;
    const float H = winSize().height;
    const float rest = gridOffset();
    const engine::Vec2 from(W * 0.4f, H * 0.6f);
    const engine::Vec2 to(W * 0.4f, H * 0.6f - H * 0.22f);
    press(from);
    for (int i = 1; i <= 18; ++i) move(from + (to - from) * (i / 18.f));
    for (int i = 0; i < 12; ++i) move(to);  // still, so that nothing flings
    release(to);
    frames(2);
    ASSERT_FALSE(gridView()->isAnimatingOffset());
    const float pulled = gridOffset();
    ASSERT_GT(std::fabs(pulled - rest), 10);
    press(engine::Vec2(W * 0.6f, H * 0.5f));
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_FLOAT_EQ(gridOffset(), pulled) << "frame " << i << " of the hold";
    }
    release(engine::Vec2(W * 0.6f, H * 0.5f));
    step(2.0);
    EXPECT_NEAR(gridOffset(), rest, 1);
}

// --- beside the open side menu -----------------------------------------------

// A tap on the debug button's place beside the open menu closes the menu, as
// every other tap right of the panel does, and opens no overlay.
TEST_P(Stack, TapOnTheDebugButtonsPlaceBesideTheMenuClosesIt) {
    launchIn(1.2);
    openSideMenu();
    tapNode(shownItem("story_debug.png"));
    step(0.5);
    EXPECT_FLOAT_EQ(menu()->getPositionX(), closedX());
    EXPECT_FALSE(home_->isDebugLayerOpen());
    EXPECT_FALSE(debugOverlayShown());
    expectHomeIdle();
    // And on the uncovered home the button opens the overlay.
    tapNode(shownItem("story_debug.png"));
    step(0.5);
    EXPECT_TRUE(home_->isDebugLayerOpen());
}

INSTANTIATE_TEST_SUITE_P(Layouts, Stack, ::testing::Values(kPhone, kTablet, kStatusBar),
                         screentest::layoutName);

}  // namespace

// --- the back key against every stack of screens ------------------------------

namespace {

using Kind = ScreenStack::Kind;

enum class Build {
    kStoryPage,
    kSideMenu,
    kExitPrompt,
    kPrivacyPage,
    kDebugOverlay,
    kPageAndLikePrompt,
    kPageAndShareSheet,
    kMenuAndRatePrompt,
    kMenuAndContactPrompt,
    kClosingMenuAndPrivacyPage,
};

struct BackCase {
    const char* name;
    Build build;
    std::vector<Kind> before;  // the register, bottom first
    std::vector<Kind> after;   // 0.5 s after the back key
};
std::ostream& operator<<(std::ostream& os, const BackCase& c) { return os << c.name; }

class BackKeyStacks : public StackFixture,
                      public ::testing::WithParamInterface<std::tuple<Layout, BackCase>> {
protected:
    const Layout& layout() const override { return std::get<0>(GetParam()); }

    void build(Build b) {
        switch (b) {
            case Build::kStoryPage:
                ASSERT_NE(openFirstStory(), nullptr);
                break;
            case Build::kSideMenu:
                openSideMenu();
                break;
            case Build::kExitPrompt:
                key(engine::KeyCode::BACK);
                step(0.3);
                break;
            case Build::kPrivacyPage:
                openSideMenu();
                tapNode(menu()->getProvicyPolicyItem());
                step(0.6);
                break;
            case Build::kDebugOverlay:
                tapNode(shownItem("story_debug.png"));
                step(0.3);
                break;
            case Build::kPageAndLikePrompt: {
                IntroduceLayer* page = openFirstStory();
                ASSERT_NE(page, nullptr);
                tapNode(page->getLikeItem());
                step(1.0);
                break;
            }
            case Build::kPageAndShareSheet: {
                IntroduceLayer* page = openFirstStory();
                ASSERT_NE(page, nullptr);
                tapNode(page->getShareItem());
                step(0.3);
                break;
            }
            case Build::kMenuAndRatePrompt:
                openSideMenu();
                tapNode(menu()->getRateUsItem());
                step(0.3);
                break;
            case Build::kMenuAndContactPrompt:
                openSideMenu();
                tapNode(menu()->getContactUsItem());
                step(0.3);
                break;
            case Build::kClosingMenuAndPrivacyPage:
                openSideMenu();
                tapNode(menu()->getProvicyPolicyItem());
                frames(2);
                break;
        }
    }
    static std::vector<Kind> kinds() {
        std::vector<Kind> out;
        for (const ScreenStack::Entry& e : ScreenStack::entries()) out.push_back(e.kind);
        return out;
    }
    static std::string names(const std::vector<Kind>& kinds) {
        std::string out;
        for (Kind k : kinds) out += std::string(out.empty() ? "" : ", ") + ScreenStack::kindName(k);
        return "[" + out + "]";
    }
};

}  // namespace

// The topmost screen takes the key (a page or a menu closes, a share sheet
// goes down, a prompt, the privacy page and the overlay take none); every
// screen under it stays as it was.
TEST_P(BackKeyStacks, TheBackKeyChangesOnlyTheTopmostScreen) {
    const BackCase& c = std::get<1>(GetParam());
    launchIn(1.2);
    build(c.build);
    if (HasFatalFailure()) return;
    ASSERT_EQ(names(kinds()), names(c.before));
    std::vector<engine::Vec2> places;
    for (const ScreenStack::Entry& e : ScreenStack::entries()) places.push_back(e.screen->getPosition());
    const ScreenStack::Entry below = ScreenStack::entries().front();
    const bool belowWasGoing = below.state == ScreenStack::State::kGoing;
    below.screen->retain();

    key(engine::KeyCode::BACK);
    if (c.before.size() == 2 && !belowWasGoing) {
        // The screen under the top neither moves nor goes, even for a frame.
        for (int i = 0; i < 30; ++i) {
            frames(1);
            ASSERT_TRUE(ScreenStack::contains(below.screen)) << "frame " << i;
            ASSERT_NE(ScreenStack::stateOf(below.screen), ScreenStack::State::kGoing) << "frame " << i;
            ASSERT_EQ(below.screen->getPosition(), places.front()) << "frame " << i;
        }
    } else {
        step(0.5);
    }
    below.screen->release();
    EXPECT_EQ(names(kinds()), names(c.after));
    // Nothing else came up: no exit prompt over a covered home.
    EXPECT_EQ(logs().count("====KeyCode1111"), c.build == Build::kExitPrompt ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, BackKeyStacks,
    ::testing::Combine(
        ::testing::Values(kPhone, kTablet),
        ::testing::Values(
            BackCase{"StoryPage", Build::kStoryPage, {Kind::kStoryPage}, {}},
            BackCase{"SideMenu", Build::kSideMenu, {Kind::kSideMenu}, {}},
            BackCase{"ExitPrompt", Build::kExitPrompt, {Kind::kPrompt}, {Kind::kPrompt}},
            BackCase{"PrivacyPage", Build::kPrivacyPage, {Kind::kWebPage}, {Kind::kWebPage}},
            BackCase{"DebugOverlay", Build::kDebugOverlay, {Kind::kDebugOverlay}, {Kind::kDebugOverlay}},
            BackCase{"PageAndLikePrompt",
                     Build::kPageAndLikePrompt,
                     {Kind::kStoryPage, Kind::kPrompt},
                     {Kind::kStoryPage, Kind::kPrompt}},
            BackCase{"PageAndShareSheet",
                     Build::kPageAndShareSheet,
                     {Kind::kStoryPage, Kind::kShareSheet},
                     {Kind::kStoryPage}},
            BackCase{"MenuAndRatePrompt",
                     Build::kMenuAndRatePrompt,
                     {Kind::kSideMenu, Kind::kPrompt},
                     {Kind::kSideMenu, Kind::kPrompt}},
            BackCase{"MenuAndContactPrompt",
                     Build::kMenuAndContactPrompt,
                     {Kind::kSideMenu, Kind::kPrompt},
                     {Kind::kSideMenu, Kind::kPrompt}},
            BackCase{"ClosingMenuAndPrivacyPage",
                     Build::kClosingMenuAndPrivacyPage,
                     {Kind::kSideMenu, Kind::kWebPage},
                     {Kind::kWebPage}})),
    [](const ::testing::TestParamInfo<std::tuple<Layout, BackCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });
