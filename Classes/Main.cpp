#include "Main.h"

#include <new>

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/PlayBackgurounMusic.h"
#include "Config/ResourcePath.h"
#include "Debug/DebugLayer.h"
#include "Dialogs/DialogSlot.h"
#include "Dialogs/NavigationBar.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Dialogs/SidePulllLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Storage/StorageCenter.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

engine::Scene* Main::createScene() {
    engine::Scene* scene = engine::Scene::create();
    Main* layer = Main::create();
    if (scene && layer) {
        scene->addChild(layer);
    }
    return scene;
}

Main* Main::create() { return engine::initOrRelease(new (std::nothrow) Main()); }

std::string Main::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }

bool Main::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    fadeOpacity = 0;
    debugLayerOpen = false;

    StorageCenter::GetInstance()->clearStorage();

    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    const float W = winSize.width;
    const float H = winSize.height;

    buildBackground(W, H);
    buildNavigationBar();
    buildContent(W);
    scheduleOnce([this](float dt) { disPlayRateUsPopup(dt); }, "disPlayRateUsPopup", 1.0f);
    listenToInput();
    schedule([this](float dt) { backFromProvicyPolicy(dt); }, "backFromProvicyPolicy", 0.1f,
             engine::Node::REPEAT_FOREVER, 0.1f);
    buildDebugButton(W, H);
    schedule([this](float) { followScreens(); }, "followScreens", 0.f, engine::Node::REPEAT_FOREVER, 0.f);

    return true;
}

// The white background, the dimmer over the home, and the side menu's width.
void Main::buildBackground(float W, float H) {
    engine::Sprite* background = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kWhite));
    if (background) {
        background->setPosition(W / 2, H / 2);
        addChild(background, 0);
    }

    toumingSprite = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kDim));
    if (toumingSprite) {
        toumingSprite->setPosition(W / 2, H / 2);
        addChild(toumingSprite, 12);
        toumingSprite->setVisible(false);
    }

    // The side-menu panel is as wide as its entry picture; only measured.
    engine::Sprite* menuBg =
        engine::Sprite::create(FielManagementPath(PackDescription::Picture::kMenuBackground));
    menuWidth = menuBg ? static_cast<int>(menuBg->getContentSize().width) : 0;
}

// The bar and its menu button.
void Main::buildNavigationBar() {
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();
    // One Java call decides the bar picture and its offsets.
    const bool androidVesion = AndroidThirdPartyManager::GetInstance()->getAndroidVesion();
    engine::Sprite* navBar =
        NavigationBar::build(this, 10,
                             FielManagementPath(androidVesion ? PackDescription::Picture::kNav
                                                              : PackDescription::Picture::kAndroidNav),
                             androidVesion);
    if (navBar) {
        const double navW = navBar->getContentSize().width;
        const double navH = navBar->getContentSize().height;
        const double k = androidVesion ? 3.5 : 5.0;

        engine::MenuItemImage* menuItem =
            engine::MenuItemImage::create(FielManagementPath(PackDescription::Picture::kMenu),
                                          FielManagementPath(PackDescription::Picture::kMenu),
                                          [this](engine::Ref* sender) { navBntCallback(sender); });
        if (menuItem) {
            menuItem->setPosition(static_cast<float>(navW * (isPad ? 0.055 : 0.07)),
                                  static_cast<float>(navH * k / 10));
            engine::Menu* navMenu = engine::Menu::create({menuItem});
            navMenu->setPosition(0, 0);
            navBar->addChild(navMenu, 3);
        }
    }
}

// The story grid (which holds the carousel) and the side menu.
void Main::buildContent(float W) {
    // The story grid; it holds the featured carousel.
    DisplayAreaLayer* displayAreaLayer = DisplayAreaLayer::createLayer();
    if (displayAreaLayer) {
        addChild(displayAreaLayer, 3);
    }

    // The side menu, parked just off the left edge.
    sidePulllLayer = SidePulllLayer::createLayer();
    if (sidePulllLayer) {
        sidePulllLayer->setPosition(-W, 0);
        addChild(sidePulllLayer, 15);
    }
}

void Main::listenToInput() {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Not swallowed: the grid and the carousel see the same touch.
    engine::EventListenerTouchOneByOne* touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener, this);

    engine::EventListenerKeyboard* keyListener = engine::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](engine::KeyCode keyCode, engine::Event* event) {
        onKeyReleased(keyCode, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener, this);
}

// The debug button, shown when the configuration's isDebug says so.
void Main::buildDebugButton(float W, float H) {
    engine::MenuItemImage* debugItem =
        engine::MenuItemImage::create(FielManagementPath(PackDescription::Picture::kDebug),
                                      FielManagementPath(PackDescription::Picture::kDebug),
                                      [this](engine::Ref* sender) { debugCallback(sender); });
    debugMenu = engine::Menu::create();
    if (debugItem) {
        debugItem->setScale(0.8f);
        debugItem->setPosition(W * 0.88f, H * 0.95f);
        debugMenu->addChild(debugItem);
    }
    debugMenu->setPosition(0, 0);
    addChild(debugMenu, 100);
    debugMenu->setVisible(ManagementCenter::GetInstance()->getIsDebug());
}

void Main::followScreens() {
    // The debug button is drawn over the side menu: while a screen covers the
    // home it takes no touch, so a tap there is the home's (it closes the
    // menu). Over its own overlay it is the way out.
    if (debugMenu) {
        debugMenu->setEnabled(ScreenStack::empty() || ScreenStack::topIs(ScreenStack::Kind::kDebugOverlay));
    }
}

engine::Vec2 Main::sideMenuPlace(bool open) const {
    const float W = engine::Director::getInstance()->getWinSize().width;
    return engine::Vec2(open ? -W + static_cast<float>(menuWidth) : -W, 0);
}

bool Main::sideMenuTakesClose() const {
    return sidePulllLayer && ScreenStack::isTop(sidePulllLayer) &&
           ScreenStack::stateOf(sidePulllLayer) != ScreenStack::State::kGoing &&
           !sidePulllLayer->isPromptPending();
}

void Main::showPopupInRunningScene(const char* type) {
    DialogSlot::raise(engine::Director::getInstance()->getRunningScene(), type, DialogSlot::Opener::kHome);
}

void Main::disPlayRateUsPopup(float /*dt*/) {
    // Owed prompts are not lost under another screen: they wait for it to go.
    ScreenStack::openWhenClear(this, "disPlayRateUsPopupWhenFree", [this] { decideRateUsPopup(); });
}

void Main::decideRateUsPopup() {
    StorageCenter* storage = StorageCenter::GetInstance();
    const int gitItStatus = storage->getGitItStatus();
    const int laterTimes = storage->getIntoAppAfaterChooseLater();

    // Owed after a store visit that ended with the process, not in the
    // foreground handler.
    if (gitItStatus == PromptStatus::kPending) {
        storage->setGitItStatus(PromptStatus::kAcknowledged);
        showPopupInRunningScene(PopupType::kRateUs1);
        return;
    }
    // The fifth launch after "later" on the first prompt.
    if (laterTimes >= PromptStatus::kLaterChosen + PromptStatus::kLaunchesBeforeSecondPrompt) {
        storage->setDispalyRatepopupInHome2(PromptStatus::kPending);
        showPopupInRunningScene(PopupType::kRateUs2);
        storage->setIntoAppAfaterChooseLater(PromptStatus::kIdle);
    }
}

void Main::navBntCallback(engine::Ref* /*sender*/) {
    // Also while a screen is still going: the home is covered until it has.
    if (!ScreenStack::empty()) {
        return;
    }
    StorageCenter* storage = StorageCenter::GetInstance();
    engine::log("navBntCallback");
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    AndroidThirdPartyManager::GetInstance()->view_menu();

    storage->setSidePullOpenStatus(true);
    if (sidePulllLayer) {
        ScreenStack::enter(sidePulllLayer, ScreenStack::Kind::kSideMenu);
        ScreenStack::slide(sidePulllLayer, sideMenuPlace(true), 0.2f, ScreenStack::State::kOpening);
    }
    if (toumingSprite) {
        toumingSprite->setVisible(true);
        toumingSprite->setOpacity(0);
    }
    // Every opening fades in from the start, even when the last fade was cut
    // short by a quick close.
    fadeOpacity = 0;
    schedule([this](float dt) { sidePulllLayerOut(dt); }, "sidePulllLayerOut", 0.04f, 4, 0.0f);
}

void Main::sidePulllLayerOut(float /*dt*/) {
    fadeOpacity += 51;
    if (toumingSprite) {
        toumingSprite->setOpacity(static_cast<uint8_t>(fadeOpacity > 255 ? 255 : fadeOpacity));
    }
    if (fadeOpacity >= 255) {
        fadeOpacity = 0;
    }
}

void Main::closeSidePulllLayer() {
    StorageCenter::GetInstance()->setSidePullOpenStatus(false);
    if (SidePulllLayer* menu = sidePulllLayer) {
        // From wherever it is, also part-way through its opening.
        ScreenStack::slide(menu, sideMenuPlace(false), 0.1f, ScreenStack::State::kGoing,
                           [menu] { ScreenStack::leave(menu); });
    }
    if (toumingSprite) {
        toumingSprite->setVisible(false);
    }
}

bool Main::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    const float x = touch->getLocation().x;
    if (x > static_cast<float>(menuWidth) && sideMenuTakesClose()) {
        closeSidePulllLayer();
    }
    // Claimed but not swallowed: the grid and the carousel ignore it while the
    // side menu is open.
    return true;
}

void Main::onKeyReleased(engine::KeyCode keyCode, engine::Event* /*event*/) {
    engine::log("KeyCode%d", static_cast<int>(keyCode));
    // Only the back key closes or exits; a menu or volume key does nothing.
    if (keyCode != engine::KeyCode::BACK) {
        return;
    }
    if (ScreenStack::empty()) {
        engine::log("====KeyCode1111");
        showPopupInRunningScene(PopupType::kExitForAndroid);
        return;
    }
    // The topmost screen takes the key: the side menu closes here, a story
    // page or a share sheet handles it itself, the others take none.
    if (sideMenuTakesClose()) {
        engine::log("====KeyCode2222");
        closeSidePulllLayer();
    }
}

void Main::debugCallback(engine::Ref* /*sender*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    // It opens the overlay over the uncovered home only, and closes it while
    // the overlay is the topmost screen and up.
    if (debugLayerOpen ? debugLayer && !ScreenStack::acts(debugLayer) : !ScreenStack::empty()) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    if (!debugLayerOpen) {
        debugLayerOpen = true;
        // The grid, the carousel, the menu button and the back key treat the
        // home as covered while the overlay shows.
        storage->setIntroduceLayerOpenStatus(true);
        debugLayer = DebugLayer::create();
        if (debugLayer) {
            addChild(debugLayer, 80);
        }
    } else {
        debugLayerOpen = false;
        storage->setIntroduceLayerOpenStatus(false);
        // The whole overlay goes, so nothing piles up however often it opens.
        if (debugLayer) {
            debugLayer->closeOverlay();
            debugLayer = nullptr;
        }
    }
}

void Main::backFromProvicyPolicy(float /*dt*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (storage->getProvicyPolicyCloseStatus()) {
        storage->setProvicyPolicyCloseStatus(false);
        if (toumingSprite) {
            toumingSprite->setVisible(false);
        }
    }
}
