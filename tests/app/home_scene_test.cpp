// The home scene: what the build puts where, the rate-prompt decision, the
// menu button and its dimmer, the tap outside the side menu, the back key,
// the privacy-page poll and the debug button.
#include <gtest/gtest.h>

#include "Debug/DebugLayer.h"
#include "Main.h"
#include "app/support/ScreenFixture.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"

#include "Dialogs/SidePulllLayer.h"

using screentest::ScreenFixture;

namespace {

class HomeScene : public ScreenFixture {
protected:
    // Returns null after a failed launch instead of stopping the test, because GoogleTest's ASSERT
    // macros work only in functions returning void. Callers that use the pointer check it first.
    Main* launchHome(const engine::Size& window = screentest::kPhoneWindow) {
        EXPECT_TRUE(launch(window));
        Main* home = findFirst<Main>("Main");
        EXPECT_NE(home, nullptr);
        return home;
    }

    // Must run before launchHome. The value is flushed and the instance dropped, so the launch
    // reads it from the settings file as after a real restart.
    void storeSetting(const char* key, int value) {
        engine::UserDefault::getInstance()->setIntegerForKey(key, value);
        ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
        engine::UserDefault::destroyInstance();
    }

    // The one image item showing the picture (its own sprites show it too).
    engine::MenuItemImage* itemShowing(const std::string& picture) const {
        // Sprites showing the same picture are skipped by the cast. The result is null both when
        // no item matches and when a second one does, so an ambiguous picture fails the caller's
        // check instead of yielding an arbitrary item.
        engine::MenuItemImage* item = nullptr;
        for (engine::Node* n : byPicture(picture)) {
            if (auto* candidate = dynamic_cast<engine::MenuItemImage*>(n)) {
                if (item) return nullptr;
                item = candidate;
            }
        }
        return item;
    }
    engine::MenuItemImage* menuButton() const { return itemShowing("menu.png"); }
    engine::MenuItemImage* debugButton() const { return itemShowing("story_debug.png"); }

    // Taps the menu button and lets the slide-in finish.
    void openSideMenu() {
        // The panel needs less than the 0.3 s waited here to arrive. A failed ASSERT leaves only
        // this helper, and the calling test goes on.
        tapNode(menuButton());
        step(0.3);
        ASSERT_TRUE(StorageCenter::GetInstance()->getSidePullOpenStatus());
    }

    // Closed, the panel stands at -W; open, at -W plus the menu width. With a window 1000 wide and
    // a menu 600 wide that would be -1000 and -400.
    float sideMenuX(Main* home) const {
        engine::Node* side = home->getSidePulllLayer();
        EXPECT_NE(side, nullptr);
        return side ? side->getPositionX() : 0.f;
    }

    size_t countLogged(const std::string& line) { return logs().count(line); }

public:
    // Screens that cover the home, opened as a user opens them.
    enum class Cover { kStoryPage, kPrompt, kSideMenu, kSideMenuPrompt, kWebPage };

protected:
    // Each cover is checked to be really there, since tests that expect nothing to happen would
    // otherwise pass without it. The covers raised from the side menu leave that menu open
    // underneath, so its flag stays true for them.
    void openCover(Cover cover) {
        switch (cover) {
            case Cover::kStoryPage:
                ASSERT_NE(openFirstStory(), nullptr);
                break;
            case Cover::kPrompt:
                // The back key on an uncovered home raises the exit prompt. This also logs
                // "====KeyCode1111" once, which later counts have to include.
                key(engine::KeyCode::BACK);
                step(0.3);
                ASSERT_EQ(byClass("PopupLayer").size(), 1u);
                break;
            case Cover::kSideMenu:
                openSideMenu();
                break;
            case Cover::kSideMenuPrompt:
                openSideMenu();
                tapNode(findFirst<SidePulllLayer>("SidePulllLayer")->getRateUsItem());
                step(0.3);
                ASSERT_EQ(byClass("PopupLayer").size(), 1u);
                break;
            case Cover::kWebPage:
                openSideMenu();
                tapNode(findFirst<SidePulllLayer>("SidePulllLayer")->getProvicyPolicyItem());
                step(0.6);
                ASSERT_EQ(byClass("VorlWebViewLayer").size(), 1u);
                break;
        }
    }
};

}  // namespace

// --- the build ---------------------------------------------------------------

namespace {

struct LayoutCase {
    screentest::Layout layout;
    bool androidVesion;  // false: Android "0", whose navigation bar is another picture
};

// GoogleTest prints a parameter through this operator, so a failure names the layout and the
// navigation bar instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
    return os << c.layout << (c.androidVesion ? "" : " android_nav");
}

class HomeLayout : public HomeScene, public ::testing::WithParamInterface<LayoutCase> {};

}  // namespace

TEST_P(HomeLayout, EveryElementWhereItBelongs) {
    const LayoutCase& c = GetParam();
    // Has to be set before the launch, because the build picks the navigation bar's picture and
    // the positions on it by this answer.
    if (!c.androidVesion) answer("androidVersion", "0");
    Main* home = launchHome(c.layout.window);
    ASSERT_NE(home, nullptr);
    const float W = winSize().width;
    const float H = winSize().height;
    const std::string ui = c.layout.uiFolder;
    const std::string folder = "kiv/res/language/english/" + ui;

    // Background and dimmer.
    std::vector<engine::Node*> whites = byPicture("white.jpg", home);
    ASSERT_FALSE(whites.empty());
    // The first node showing the picture is taken as the background, and the parent check below
    // confirms that it hangs directly from the home.
    engine::Node* background = whites.front();
    EXPECT_EQ(background->getParent(), home);
    EXPECT_EQ(background->getDescriptionPicture(), folder + "white.jpg");
    EXPECT_EQ(background->getPosition(), engine::Vec2(W / 2, H / 2));
    EXPECT_EQ(background->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(background->getLocalZOrder(), 0);

    engine::Sprite* dimmer = home->getToumingSprite();
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getParent(), home);
    EXPECT_EQ(dimmer->getDescriptionPicture(), folder + "touming_bg.png");
    EXPECT_EQ(dimmer->getPosition(), engine::Vec2(W / 2, H / 2));
    // The order among the home's children is grid 3, navigation bar 10, dimmer 12, side menu 15,
    // debug overlay 80, debug button 100. The dimmer thus darkens the grid and the bar but not the
    // menu, and the debug button stays reachable above its overlay.
    EXPECT_EQ(dimmer->getLocalZOrder(), 12);
    EXPECT_FALSE(dimmer->isVisible());

    // Created only to measure the picture. The home's menu width is that width cut to a whole
    // number, and the panel's slide and the outside tap both depend on it.
    engine::Sprite* menuBg = engine::Sprite::create(folder + "menu_bg.png");
    ASSERT_NE(menuBg, nullptr);
    EXPECT_EQ(home->getMenuWidth(), static_cast<int>(menuBg->getContentSize().width));

    // Navigation bar.
    const std::string navPicture = c.androidVesion ? "nav.png" : "android_nav.png";
    std::vector<engine::Node*> navs = byPicture(navPicture, home);
    ASSERT_FALSE(navs.empty());
    // More than one node may show this picture, so the search keeps the one that is a direct child
    // of the home.
    engine::Node* nav = nullptr;
    for (engine::Node* n : navs)
        if (n->getParent() == home) nav = n;
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->getDescriptionPicture(), folder + navPicture);
    EXPECT_EQ(nav->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    EXPECT_EQ(nav->getPosition(), engine::Vec2(W / 2, H));
    EXPECT_EQ(nav->getLocalZOrder(), 10);
    const double navW = nav->getContentSize().width;
    const double navH = nav->getContentSize().height;

    std::vector<engine::Node*> titles = byText("Morvel", nav);
    ASSERT_EQ(titles.size(), 1u);
    engine::Label* title = dynamic_cast<engine::Label*>(titles.front());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getParent(), nav);
    EXPECT_EQ(title->getFontFile(), "fonts/BALONEY_.TTF");
    EXPECT_FLOAT_EQ(title->getFontSize(), c.layout.pad ? 92 : 60);
    // Half the bar's width is cut to a whole number before it becomes a float: a bar 641 wide
    // gives 320, not 320.5.
    EXPECT_FLOAT_EQ(title->getMaxLineWidth(), static_cast<float>(static_cast<int>(navW * 0.5)));
    EXPECT_EQ(title->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(title->getTextColor(), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(title->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(title->getPositionX(), static_cast<float>(navW * 0.5));
    // The two bar pictures place the title at different heights: 0.3 of the bar with nav.png, 0.44
    // with android_nav.png.
    EXPECT_FLOAT_EQ(title->getPositionY(), static_cast<float>(navH * (c.androidVesion ? 0.3 : 0.44)));
    EXPECT_EQ(title->getLocalZOrder(), 3);

    engine::MenuItemImage* button = menuButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getDescriptionPicture(), folder + "menu.png");
    ASSERT_NE(button->getSelectedImage(), nullptr);
    EXPECT_EQ(button->getSelectedImage()->getDescriptionPicture(), folder + "menu.png");
    engine::Node* navMenu = button->getParent();
    ASSERT_NE(navMenu, nullptr);
    EXPECT_EQ(navMenu->getClassName(), "Menu");
    EXPECT_EQ(navMenu->getParent(), nav);
    // With the menu at the bar's origin, the button's own position can be read directly as a point
    // on the bar.
    EXPECT_EQ(navMenu->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(navMenu->getLocalZOrder(), 3);
    // Height in tenths of the bar: 3.5 puts the button at 0.35 of it, 5.0 in the middle.
    const double k = c.androidVesion ? 3.5 : 5.0;
    EXPECT_FLOAT_EQ(button->getPositionX(), static_cast<float>(navW * (c.layout.pad ? 0.055 : 0.07)));
    EXPECT_FLOAT_EQ(button->getPositionY(), static_cast<float>(navH * k / 10));
    EXPECT_EQ(button->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

    // Story grid and side menu.
    std::vector<engine::Node*> grids = byClass("DisplayAreaLayer", home);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids.front()->getParent(), home);
    EXPECT_EQ(grids.front()->getLocalZOrder(), 3);
    std::vector<engine::Node*> sides = byClass("SidePulllLayer", home);
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(sides.front()->getParent(), home);
    // One full window width to the left, so nothing of the closed panel is on screen.
    EXPECT_EQ(sides.front()->getPosition(), engine::Vec2(-W, 0));
    EXPECT_EQ(sides.front()->getLocalZOrder(), 15);

    // Debug button (the fixture's configuration has isDebug "1").
    engine::MenuItemImage* debug = debugButton();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->getDescriptionPicture(), folder + "story_debug.png");
    ASSERT_NE(debug->getSelectedImage(), nullptr);
    EXPECT_EQ(debug->getSelectedImage()->getDescriptionPicture(), folder + "story_debug.png");
    EXPECT_FLOAT_EQ(debug->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(debug->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(debug->getPositionX(), W * 0.88f);
    EXPECT_FLOAT_EQ(debug->getPositionY(), H * 0.95f);
    engine::Node* debugMenu = debug->getParent();
    ASSERT_NE(debugMenu, nullptr);
    EXPECT_EQ(debugMenu->getParent(), home);
    EXPECT_EQ(debugMenu->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(debugMenu->getLocalZOrder(), 100);
    EXPECT_TRUE(debugMenu->isVisible());

    EXPECT_TRUE(byClass("DebugLayer").empty());
    EXPECT_FALSE(home->isDebugLayerOpen());
    EXPECT_EQ(home->getFadeOpacity(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HomeLayout,
                         ::testing::Values(LayoutCase{screentest::kPhone, true},
                                           LayoutCase{screentest::kTablet, true},
                                           LayoutCase{screentest::kPhone, false},
                                           LayoutCase{screentest::kTablet, false}));

TEST_F(HomeScene, BuildClearsTheScreenFlags) {
    StorageCenter* storage = StorageCenter::GetInstance();
    // Raised before the launch, so the checks afterwards pass only if the build itself lowers
    // these flags again.
    storage->setSidePullOpenStatus(true);
    storage->setWebStatus(true);
    storage->setIntroduceLayerOpenStatus(true);
    storage->setSidePullBntStatus(true);
    storage->setGotoStoreAndBackHomeStatus(100);

    launchHome();

    EXPECT_FALSE(storage->getSidePullOpenStatus());
    EXPECT_FALSE(storage->getWebStatus());
    EXPECT_FALSE(storage->getIntroduceLayerOpenStatus());
    EXPECT_FALSE(storage->getSidePullBntStatus());
    // A pending store visit survives the rebuild.
    EXPECT_EQ(storage->getGotoStoreAndBackHomeStatus(), 100);
}

// --- rate-us decision one second after the build -------------------------------

namespace {

// The first two numbers are stored before the launch, the rest is expected after the decision. An
// empty popupType means that no prompt appears.
struct RateCase {
    const char* name;
    int getIt;       // stored before launch
    int laterTimes;  // stored before launch (launch adds one above 99)
    const char* popupType;
    int getItAfter;
    int laterAfter;
    int home2After;
};

std::ostream& operator<<(std::ostream& os, const RateCase& c) { return os << c.name; }

class HomeRateDecision : public HomeScene, public ::testing::WithParamInterface<RateCase> {};

}  // namespace

TEST_P(HomeRateDecision, OneSecondAfterTheBuild) {
    const RateCase& c = GetParam();
    // Both settings are read by the launch and the decision that follows it, so they have to be in
    // the file first.
    storeSetting("storage_get_it", c.getIt);
    storeSetting("storage_later_times", c.laterTimes);
    launchHome();
    StorageCenter* storage = StorageCenter::GetInstance();

    // Time runs at 60 frames a second. After 59 frames the decision is still one frame away, and
    // nothing may have changed yet; the next frame brings it.
    frames(59);
    EXPECT_EQ(storage->getPopupType(), "");
    EXPECT_EQ(storage->getPopupInHomeStatus(), 0);
    EXPECT_EQ(storage->getGitItStatus(), c.getIt);

    frames(1);
    const bool shown = !std::string(c.popupType).empty();
    EXPECT_EQ(storage->getPopupType(), c.popupType);
    EXPECT_EQ(storage->getPopupInHomeStatus(), shown ? 100 : 0);
    EXPECT_EQ(storage->getGitItStatus(), c.getItAfter);
    EXPECT_EQ(storage->getIntoAppAfaterChooseLater(), c.laterAfter);
    EXPECT_EQ(storage->getDispalyRatepopupInHome2(), c.home2After);
    std::vector<engine::Node*> popups = byClass("PopupLayer");
    ASSERT_EQ(popups.size(), shown ? 1u : 0u);
    if (shown) {
        // The prompt hangs from the scene, beside the home, so its order of 30 is compared with
        // the home as a whole and not with the home's children.
        EXPECT_EQ(popups.front()->getParent(), scene());
        EXPECT_EQ(popups.front()->getLocalZOrder(), 30);
    }
    // It is decided once.
    storage->setPopupType("");
    // The type was just emptied, so a second decision within these three seconds would fill it
    // again and be noticed.
    step(3.0);
    EXPECT_EQ(storage->getPopupType(), "");
}

// A stored 104 becomes 105 at launch, which is due: the second prompt shows and the count returns
// to 0. A stored 103 becomes 104 and shows nothing. When both prompts are due the first one wins,
// and the count stays at 105 for a later launch.
INSTANTIATE_TEST_SUITE_P(Cases, HomeRateDecision,
                         ::testing::Values(RateCase{"GetItOwed", 100, 0, "rate_us1", 50, 0, 0},
                                           RateCase{"FifthLaunchAfterLater", 0, 104, "rate_us2", 0, 0, 100},
                                           RateCase{"BothDueFirstWins", 100, 104, "rate_us1", 50, 105, 0},
                                           RateCase{"FourthLaunchAfterLater", 0, 103, "", 0, 104, 0},
                                           RateCase{"FirstPromptAlreadyShown", 50, 0, "", 50, 0, 0}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// --- the menu button, the dimmer, the tap outside --------------------------------

TEST_F(HomeScene, MenuButtonOpensTheSideMenu) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(menuButton(), nullptr);
    const float W = winSize().width;
    // Lets the rate decision, due one second after the build, pass before the tap. With default
    // settings it raises no prompt that could cover the button.
    step(1.2);

    tapNode(menuButton());

    StorageCenter* storage = StorageCenter::GetInstance();
    EXPECT_TRUE(storage->getSidePullOpenStatus());
    EXPECT_EQ(countLogged("navBntCallback"), 1u);
    // One tap leaves four traces: the callback's log line, one click sound, one analytics event
    // and one record in the Fire log. Each list is compared whole, so a doubled callback would
    // fail here.
    EXPECT_EQ(sounds(), std::vector<std::string>{"click.mp3"});
    ASSERT_FALSE(engine::AudioEngine::requests().empty());
    EXPECT_EQ(engine::AudioEngine::requests().front().path, "kiv/res/common/music/click.mp3");
    EXPECT_EQ(methodsCalled("GAnalytics"), std::vector<std::string>{"view_menu"});
    EXPECT_NE(debugFireLog().find("firebase: view_menu\n"), std::string::npos);
    EXPECT_TRUE(home->getToumingSprite()->isVisible());

    step(0.2);
    // The panel has moved right by exactly the menu width and has come to rest within 0.2 s.
    EXPECT_FLOAT_EQ(sideMenuX(home), -W + home->getMenuWidth());
}

namespace {

struct GuardCase {
    const char* name;
    HomeScene::Cover cover;
};

std::ostream& operator<<(std::ostream& os, const GuardCase& c) { return os << c.name; }

class HomeMenuGuard : public HomeScene, public ::testing::WithParamInterface<GuardCase> {
public:
    using HomeScene::Cover;
};

}  // namespace

TEST_P(HomeMenuGuard, TapIsIgnoredWhileTheHomeIsCovered) {
    const GuardCase& c = GetParam();
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    step(1.2);
    openCover(c.cover);
    StorageCenter* storage = StorageCenter::GetInstance();
    // Taken after the cover is open, because some covers open the side menu on their way and so
    // already account for one callback, one event and a visible dimmer. The checks compare with
    // this state, not with zero.
    const bool sideOpen = storage->getSidePullOpenStatus();
    const bool dimmed = home->getToumingSprite()->isVisible();
    const float before = sideMenuX(home);
    const size_t logged = countLogged("navBntCallback");
    const size_t events = methodsCalled("GAnalytics").size();

    tapNode(menuButton());
    step(0.3);

    // The tap may land on a control of the covering screen (the story page's
    // back button lies there), never on the home's.
    EXPECT_EQ(countLogged("navBntCallback"), logged);
    EXPECT_EQ(methodsCalled("GAnalytics").size(), events);
    EXPECT_EQ(storage->getSidePullOpenStatus(), sideOpen);
    EXPECT_EQ(home->getToumingSprite()->isVisible(), dimmed);
    EXPECT_FLOAT_EQ(sideMenuX(home), before);
}

INSTANTIATE_TEST_SUITE_P(Guards, HomeMenuGuard,
                         ::testing::Values(GuardCase{"StoryPageOpen", HomeMenuGuard::Cover::kStoryPage},
                                           GuardCase{"WebPageOpen", HomeMenuGuard::Cover::kWebPage},
                                           GuardCase{"SideMenuOpen", HomeMenuGuard::Cover::kSideMenu},
                                           GuardCase{"PromptOpen", HomeMenuGuard::Cover::kPrompt}),
                         [](const ::testing::TestParamInfo<GuardCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HomeScene, SecondMenuTapWhileOpenDoesNotMoveThePanelFurther) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    openSideMenu();
    // The resting place after the first tap. A second run of the callback would show as another
    // log line, another event or a changed position.
    const float opened = sideMenuX(home);

    tapNode(menuButton());
    step(0.3);

    EXPECT_EQ(countLogged("navBntCallback"), 1u);
    EXPECT_EQ(methodsCalled("GAnalytics"), std::vector<std::string>{"view_menu"});
    EXPECT_FLOAT_EQ(sideMenuX(home), opened);
}

TEST_F(HomeScene, DimmerFadesInInFiveSteps) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    engine::Sprite* dimmer = home->getToumingSprite();

    tapNode(menuButton());
    ASSERT_TRUE(dimmer->isVisible());
    // Starts with the opacity right after the tap, and the loop then adds a value only when it
    // changes. Thirty frames are half a second, well beyond the end of the fade, so extra steps
    // would be caught too.
    std::vector<int> seen = {dimmer->getOpacity()};
    double firstStep = -1, lastStep = -1;
    for (int frame = 1; frame <= 30; ++frame) {
        frames(1);
        if (dimmer->getOpacity() != seen.back()) {
            seen.push_back(dimmer->getOpacity());
            if (firstStep < 0) firstStep = frame / 60.0;
            lastStep = frame / 60.0;
        }
    }

    // Five equal steps of 51 lead from 0 to 255.
    EXPECT_EQ(seen, (std::vector<int>{0, 51, 102, 153, 204, 255}));
    // Five runs 0.04 s apart: the last comes 0.16 s after the first.
    EXPECT_NEAR(lastStep - firstStep, 0.16, 1.0 / 60 + 1e-9);
    // The fade's counter returns to 0 when the fade is done, while the dimmer itself keeps its
    // full opacity.
    EXPECT_EQ(home->getFadeOpacity(), 0);
    EXPECT_TRUE(dimmer->isVisible());
}

// A close and reopen during the fade starts the new fade from the beginning.
TEST_F(HomeScene, ReopeningDuringTheFadeEndsFullyDimmed) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    const float H = winSize().height;
    engine::Sprite* dimmer = home->getToumingSprite();

    tapNode(menuButton());
    frames(1);
    // These two checks make sure that the fade is under way, neither waiting nor finished, when
    // the menu is closed; otherwise the test would not cover the overlap.
    ASSERT_GT(home->getFadeOpacity(), 0);
    ASSERT_LT(home->getFadeOpacity(), 255);
    // A point 50 to the right of the open panel, low on the screen, where a tap closes the menu.
    tap(engine::Vec2(home->getMenuWidth() + 50.f, H * 0.15f));
    ASSERT_FALSE(StorageCenter::GetInstance()->getSidePullOpenStatus());
    // Once the menu has slid shut, before the first fade has run its course.
    step(0.1);
    // The counter is still between its ends, so the first fade was not finished when the menu is
    // opened again.
    ASSERT_LT(home->getFadeOpacity(), 255);
    ASSERT_GT(home->getFadeOpacity(), 0);
    tapNode(menuButton());
    ASSERT_TRUE(StorageCenter::GetInstance()->getSidePullOpenStatus());
    step(0.5);

    EXPECT_TRUE(dimmer->isVisible());
    // Full opacity and a counter back at 0 show that the second fade ran to its end and that
    // nothing of the first one disturbed it.
    EXPECT_EQ(dimmer->getOpacity(), 255);
    EXPECT_EQ(home->getFadeOpacity(), 0);
}

TEST_F(HomeScene, TapRightOfThePanelClosesItStrictlyBeyondMenuWidth) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    const float W = winSize().width;
    const float H = winSize().height;
    const float menuWidth = static_cast<float>(home->getMenuWidth());
    ASSERT_GT(menuWidth, 0.f);
    openSideMenu();
    StorageCenter* storage = StorageCenter::GetInstance();

    // Exactly on the panel's edge still counts as inside and leaves the menu open; half a unit
    // further right, in the tap below, closes it.
    tap(engine::Vec2(menuWidth, H * 0.15f));
    step(0.2);
    EXPECT_TRUE(storage->getSidePullOpenStatus());
    EXPECT_TRUE(home->getToumingSprite()->isVisible());

    tap(engine::Vec2(menuWidth + 0.5f, H * 0.15f));
    // The flag and the dimmer change with the tap itself, while the panel needs up to 0.1 s more
    // to slide back to -W.
    EXPECT_FALSE(storage->getSidePullOpenStatus());
    EXPECT_FALSE(home->getToumingSprite()->isVisible());
    step(0.1);
    EXPECT_FLOAT_EQ(sideMenuX(home), -W);
}

// A tap right of the panel while a prompt raised from the menu is on its way
// or up leaves the menu open behind it.
TEST_F(HomeScene, TapOutsideIsIgnoredWhileAMenuActionShows) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    const float H = winSize().height;
    step(1.2);
    openSideMenu();
    StorageCenter* storage = StorageCenter::GetInstance();
    SidePulllLayer* menu = home->getSidePulllLayer();

    tapNode(menu->getRateUsItem());
    // The first tap comes right after the menu item was tapped, before the prompt has settled. The
    // 0.3 s at the end of the round bring it up for the second tap.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "prompt on its way" : "prompt up");
        tap(engine::Vec2(home->getMenuWidth() + 50.f, H * 0.15f));
        EXPECT_TRUE(storage->getSidePullOpenStatus());
        EXPECT_TRUE(home->getToumingSprite()->isVisible());
        EXPECT_FLOAT_EQ(sideMenuX(home), -winSize().width + home->getMenuWidth());
        step(0.3);
    }
    // Neither tap closed the prompt or raised another.
    EXPECT_EQ(byClass("PopupLayer").size(), 1u);
}

TEST_F(HomeScene, DimmerHidesOnceThePrivacyPageHasClosed) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    openSideMenu();
    StorageCenter* storage = StorageCenter::GetInstance();

    for (int round = 0; round < 2; ++round) {
        // The dimmer and the flag are set by hand in place of opening and closing the page. The
        // home's poll has to notice the flag, lower it and hide the dimmer within 0.1 s. The
        // second round shows that the poll goes on after its first hit.
        home->getToumingSprite()->setVisible(true);
        storage->setProvicyPolicyCloseStatus(true);
        step(0.1);
        EXPECT_FALSE(storage->getProvicyPolicyCloseStatus());
        EXPECT_FALSE(home->getToumingSprite()->isVisible());
    }
}

// --- the back key ----------------------------------------------------------------

TEST_F(HomeScene, BackKeyWithNothingOpenAsksWhetherToExit) {
    launchHome();
    step(1.2);
    StorageCenter* storage = StorageCenter::GetInstance();

    key(engine::KeyCode::BACK);

    // Every key is logged as "KeyCode" and its number, and the back key's is 6. "====KeyCode1111"
    // marks the branch that asks whether to exit, "====KeyCode2222" the one that closes the side
    // menu.
    EXPECT_EQ(countLogged("KeyCode6"), 1u);
    EXPECT_EQ(countLogged("====KeyCode1111"), 1u);
    EXPECT_EQ(storage->getPopupType(), "exit_for_android");
    EXPECT_EQ(storage->getPopupInHomeStatus(), 100);
    ASSERT_EQ(byClass("PopupLayer").size(), 1u);
    EXPECT_EQ(byClass("PopupLayer").front()->getParent(), scene());
    EXPECT_EQ(byClass("PopupLayer").front()->getLocalZOrder(), 30);

    // The prompt takes no key; the home scene sees its status and waits.
    key(engine::KeyCode::BACK);
    EXPECT_EQ(countLogged("KeyCode6"), 2u);
    EXPECT_EQ(countLogged("====KeyCode1111"), 1u);
    EXPECT_EQ(byClass("PopupLayer").size(), 1u);
}

// The exit prompt's confirm button ends the app.
TEST_F(HomeScene, ExitPromptYesEndsTheApp) {
    launchHome();
    step(1.2);
    key(engine::KeyCode::BACK);
    step(0.5);
    // itemShowing finds the button only if exactly one item shows the picture, so a null here can
    // also mean two prompts on screen.
    engine::MenuItemImage* yes = itemShowing("yes_btn.png");
    ASSERT_NE(yes, nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());

    tapNode(yes);

    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    // The confirm button also lowers the prompt's status, not just ends the director.
    EXPECT_EQ(StorageCenter::GetInstance()->getPopupInHomeStatus(), 0);
}

TEST_F(HomeScene, BackKeyClosesTheOpenSideMenu) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    const float W = winSize().width;
    openSideMenu();
    StorageCenter* storage = StorageCenter::GetInstance();

    key(engine::KeyCode::BACK);

    EXPECT_EQ(countLogged("====KeyCode2222"), 1u);
    // With the menu open, the key is used up by closing it; the exit question needs another press.
    EXPECT_EQ(countLogged("====KeyCode1111"), 0u);
    EXPECT_FALSE(storage->getSidePullOpenStatus());
    EXPECT_FALSE(home->getToumingSprite()->isVisible());
    EXPECT_EQ(storage->getPopupInHomeStatus(), 0);
    EXPECT_NE(storage->getPopupType(), "exit_for_android");
    step(0.1);
    EXPECT_FLOAT_EQ(sideMenuX(home), -W);
}

namespace {

struct CoveredCase {
    const char* name;
    HomeScene::Cover cover;
};

std::ostream& operator<<(std::ostream& os, const CoveredCase& c) { return os << c.name; }

class HomeBackCovered : public HomeScene, public ::testing::WithParamInterface<CoveredCase> {
public:
    using HomeScene::Cover;
};

}  // namespace

// The home takes the back key only when nothing covers it (or its side menu
// is on top): it neither asks to exit nor closes anything here.
TEST_P(HomeBackCovered, BackKeyDoesNothingHere) {
    const CoveredCase& c = GetParam();
    launchHome();
    step(1.2);
    openCover(c.cover);
    StorageCenter* storage = StorageCenter::GetInstance();
    // Remembered after the cover is open, since opening it may itself set the popup type, the
    // prompt status and the side menu's flag.
    const std::string type = storage->getPopupType();
    const int popupInHome = storage->getPopupInHomeStatus();
    const bool sideOpen = storage->getSidePullOpenStatus();
    const size_t prompts = byClass("PopupLayer").size();

    key(engine::KeyCode::BACK);

    // The one line for the prompt case comes from openCover, which raised that prompt with the
    // back key; the press under test adds none.
    EXPECT_EQ(countLogged("====KeyCode1111"), c.cover == Cover::kPrompt ? 1u : 0u);
    // This matters for the prompt and the web page opened from the side menu: the menu is still
    // open below them, yet the key must not close it from here.
    EXPECT_EQ(countLogged("====KeyCode2222"), 0u);
    EXPECT_EQ(storage->getPopupType(), type);
    EXPECT_EQ(storage->getPopupInHomeStatus(), popupInHome);
    EXPECT_EQ(storage->getSidePullOpenStatus(), sideOpen);
    EXPECT_EQ(byClass("PopupLayer").size(), prompts);
}

INSTANTIATE_TEST_SUITE_P(
    Covered, HomeBackCovered,
    ::testing::Values(CoveredCase{"StoryPage", HomeBackCovered::Cover::kStoryPage},
                      CoveredCase{"Prompt", HomeBackCovered::Cover::kPrompt},
                      CoveredCase{"SideMenuPrompt", HomeBackCovered::Cover::kSideMenuPrompt},
                      CoveredCase{"WebPage", HomeBackCovered::Cover::kWebPage}),
    [](const ::testing::TestParamInfo<CoveredCase>& info) { return std::string(info.param.name); });

// Only the back key closes or exits: other keys are logged and nothing else.
TEST_F(HomeScene, OtherKeysAreOnlyLogged) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    step(1.2);
    StorageCenter* storage = StorageCenter::GetInstance();
    // Neighbours of the back key in use, such as menu and volume, and ordinary keys. They are
    // tried with nothing open and again with the side menu open, the two states in which the back
    // key acts.
    const std::vector<engine::KeyCode> keys = {engine::KeyCode::MENU, engine::KeyCode::VOLUME_UP,
                                               engine::KeyCode::VOLUME_DOWN, engine::KeyCode::ENTER,
                                               engine::KeyCode::A};

    for (engine::KeyCode code : keys) {
        key(code);
        EXPECT_EQ(countLogged("KeyCode" + std::to_string(static_cast<int>(code))), 1u);
    }
    EXPECT_EQ(countLogged("====KeyCode1111"), 0u);
    EXPECT_EQ(storage->getPopupInHomeStatus(), 0);
    EXPECT_EQ(storage->getPopupType(), "");
    EXPECT_TRUE(byClass("PopupLayer").empty());

    openSideMenu();
    for (engine::KeyCode code : keys) key(code);
    EXPECT_EQ(countLogged("====KeyCode2222"), 0u);
    EXPECT_TRUE(storage->getSidePullOpenStatus());
    EXPECT_TRUE(home->getToumingSprite()->isVisible());
}

// --- the debug button and overlay --------------------------------------------------

TEST_F(HomeScene, DebugButtonOpensAndClosesTheOverlay) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    step(1.2);
    StorageCenter* storage = StorageCenter::GetInstance();
    // Counted before the overlay exists, to compare with once it is gone.
    const size_t baseChildren = home->getChildrenCount();

    tapNode(debugButton());
    EXPECT_EQ(sounds(), std::vector<std::string>{"click.mp3"});
    EXPECT_TRUE(home->isDebugLayerOpen());
    // The overlay raises the introduce layer's open flag while it is up, and closing it lowers the
    // flag again.
    EXPECT_TRUE(storage->getIntroduceLayerOpenStatus());
    std::vector<engine::Node*> overlays = byClass("DebugLayer");
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays.front()->getParent(), home);
    // Below the debug button's 100, so the button can be tapped again to close the overlay.
    EXPECT_EQ(overlays.front()->getLocalZOrder(), 80);
    EXPECT_EQ(overlays.front(), static_cast<engine::Node*>(home->getDebugLayer()));

    // The button stays on top of the overlay: a second tap at once is the
    // second tap of a double tap and does nothing, a later one closes it.
    tapNode(debugButton());
    // No second sound: the quick tap is dropped as a whole, not just kept from closing the
    // overlay.
    EXPECT_EQ(sounds().size(), 1u);
    EXPECT_TRUE(home->isDebugLayerOpen());
    // Long enough for the next tap to count as a new one and not as half of a double tap.
    step(0.2);
    tapNode(debugButton());
    EXPECT_EQ(sounds().size(), 2u);
    EXPECT_FALSE(home->isDebugLayerOpen());
    EXPECT_FALSE(storage->getIntroduceLayerOpenStatus());
    // Emptied at once, and gone once a second tap can no longer land on it.
    ASSERT_EQ(byClass("DebugLayer").size(), 1u);
    EXPECT_EQ(byClass("DebugLayer").front()->getChildrenCount(), 0u);
    step(0.25);
    EXPECT_TRUE(byClass("DebugLayer").empty());
    EXPECT_EQ(home->getChildrenCount(), baseChildren);
}

// Closing removes the overlay, so toggling leaves nothing behind.
TEST_F(HomeScene, TogglingTheOverlayAccumulatesNothing) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    step(1.2);
    const size_t baseChildren = home->getChildrenCount();
    // One round first, so that pictures and fonts are in their caches. Each
    // round lasts the carousel's paging period (3 s, 180 frames), so that its
    // slide is at the same point whenever the objects are counted.
    auto round = [&] {
        tapNode(debugButton());  // two frames
        ASSERT_EQ(byClass("DebugLayer").size(), 1u);
        EXPECT_EQ(home->getChildrenCount(), baseChildren + 1);
        frames(18);
        tapNode(debugButton());
        frames(18);
        EXPECT_TRUE(byClass("DebugLayer").empty());
        EXPECT_EQ(home->getChildrenCount(), baseChildren);
        // Two taps of two frames, twice 18 frames and these 140 add up to the 180 of one paging
        // period.
        frames(140);
    };
    // The carousel pages through all its stories first: the page indicator
    // loads a picture the first time each page comes.
    step(15.0);
    round();
    // The baseline is taken after the warm-up and one full round, so things loaded once do not
    // count as growth. Five more rounds must then return to exactly this number.
    const long baseLive = engine::Ref::liveCount();
    for (int i = 0; i < 5; ++i) round();
    frames(1);
    EXPECT_EQ(engine::Ref::liveCount(), baseLive);
    // The global pointer must not outlive the overlay.
    EXPECT_EQ(f_scrollLayer, nullptr);
}

namespace {

class HomeDebugFlag : public HomeScene, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(HomeDebugFlag, DebugButtonHiddenAndUntappableUnlessOne) {
    // The configuration has to be in place before the launch, because the build decides by it
    // whether the debug button shows.
    configure({{"isDebug", GetParam()}});
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    step(1.2);
    engine::MenuItemImage* debug = debugButton();
    ASSERT_NE(debug, nullptr);
    // The button is still built, but the menu holding it is invisible, and the item therefore
    // counts as not shown.
    EXPECT_FALSE(debug->getParent()->isVisible());
    EXPECT_FALSE(debug->isShown());

    // Tapped by coordinates, at the very point where the layout test expects the button, to show
    // that a hidden button takes no touch.
    tap(engine::Vec2(winSize().width * 0.88f, winSize().height * 0.95f));

    EXPECT_TRUE(byClass("DebugLayer").empty());
    EXPECT_FALSE(home->isDebugLayerOpen());
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    EXPECT_TRUE(sounds().empty());
}

// Only the exact text "1" turns the button on. Values that look alike, such as "01" or " 1" with a
// leading space, keep it hidden, as does an empty one.
INSTANTIATE_TEST_SUITE_P(Flags, HomeDebugFlag, ::testing::Values("0", "true", "01", " 1", ""));
