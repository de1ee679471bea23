/*
 * Builds a share sheet that hangs below the window and runs its life from a tap to its own
 * removal. init() makes the sheet, a notice placed on the running scene and a back key listener. A
 * tap must pass the ScreenStack check and ends in releasePage(), which clears a status in
 * StorageCenter and starts the removeWhenDown() poll; Copy Link gets there 1.5 s later, by way of
 * the notice. Two flags tie these paths together: released lets the page be handed back once, and
 * isLinkCopiedShowing holds off the removal while the notice is up.
 */
#include "Dialogs/SharePopupLayer.h"

#include <new>
#include <vector>

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/PlayBackgurounMusic.h"
#include "Config/ResourcePath.h"
#include "Dialogs/ScreenStack.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Platform/CopyForAndroid.h"
#include "Storage/StorageCenter.h"
#include "engine/Director.h"
#include "engine/Label.h"

SharePopupLayer* SharePopupLayer::createLayer() { return SharePopupLayer::create(); }

SharePopupLayer* SharePopupLayer::create() {
    return engine::initOrRelease(new (std::nothrow) SharePopupLayer());
}

SharePopupLayer::~SharePopupLayer() {
    // Balances the retain() in buildLinkCopied(). The pointer stays null when the picture did not
    // load, and then nothing is owed.
    if (linkCopiedSprite) {
        linkCopiedSprite->release();
    }
}

std::string SharePopupLayer::FielManagementPath(const std::string& name) {
    return ResourcePath::screen(name);
}

bool SharePopupLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // Only its buttons act while it is up; the page beneath is inert.
    setModal(true);
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    const double W = winSize.width;
    const double H = winSize.height;

    // A missing picture does not fail init(): the steps below skip what they could not create, so
    // the sheet's item and sprite pointers may be null in a layer that was built successfully.
    buildSheet(W);
    buildLinkCopied(W, H);
    listenToKeys();
    return true;
}

// The sheet, hanging under the window's bottom edge, with its five targets,
// their names, Cancel and the divider.
void SharePopupLayer::buildSheet(double W) {
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();
    sharePopupBg = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kSharePopup));
    // Without the picture there is nothing to hang the buttons on. The layer still comes up, with
    // no targets, and the back key remains to close it.
    if (!sharePopupBg) return;
    // Hangs from the bottom edge of the window until the page slides it up.
    sharePopupBg->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // With the top edge at y 0, a sheet 500 high covers -500 to 0 inside the layer, so the layer
    // has to rise by 500 before the whole sheet shows.
    sharePopupBg->setPosition(static_cast<float>(W / 2), 0.f);
    addChild(sharePopupBg);

    const double sheetW = sharePopupBg->getContentSize().width;
    const double sheetH = sharePopupBg->getContentSize().height;
    const float fontSize = isPad ? 36.f : 24.f;
    const int labelWidth = static_cast<int>(sheetW * 0.8);

    auto addLabel = [&](const char* text, double x, double y) {
        engine::Label* label =
            engine::Label::createWithTTF(text, PackDescription::Font::kText, fontSize,
                                         static_cast<float>(labelWidth), engine::TextHAlignment::CENTER);
        if (!label) return;
        label->setTextColor(engine::Color4B(0, 0, 0, 255));
        label->setPosition(static_cast<float>(x), static_cast<float>(y));
        sharePopupBg->addChild(label, 3);
    };
    // Uses one picture for both button states and binds the handler to this sheet. Returns null
    // when the item could not be made, which the list of items below allows for.
    auto makeItem = [&](const char* picture, double x, double y,
                        void (SharePopupLayer::*handler)(engine::Ref*)) {
        const std::string path = FielManagementPath(picture);
        engine::MenuItemImage* item = engine::MenuItemImage::create(
            path, path, [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
        if (item) item->setPosition(static_cast<float>(x), static_cast<float>(y));
        return item;
    };

    // Columns stand 0.22 of the sheet's width apart: on a sheet 1000 wide they are centred at 170,
    // 390, 610 and 830. Each name sits 0.13 of the height below its picture, and More starts a
    // second row in the first column.
    facebookItem = makeItem(PackDescription::Picture::kFacebook, sheetW * 0.17, sheetH * 0.8,
                            &SharePopupLayer::facebookCallback);
    addLabel("Facebook", sheetW * 0.17, sheetH * 0.67);
    twitterItem = makeItem(PackDescription::Picture::kTwitter, sheetW * 0.39, sheetH * 0.8,
                           &SharePopupLayer::twitterCallback);
    addLabel("Twitter", sheetW * 0.39, sheetH * 0.67);
    messageItem = makeItem(PackDescription::Picture::kMessage, sheetW * 0.61, sheetH * 0.8,
                           &SharePopupLayer::messageCallback);
    addLabel("Message", sheetW * 0.61, sheetH * 0.67);
    copyLinkItem = makeItem(PackDescription::Picture::kCopyLink, sheetW * 0.83, sheetH * 0.8,
                            &SharePopupLayer::copyLinkCallback);
    addLabel("Copy Link", sheetW * 0.83, sheetH * 0.67);
    moreItem = makeItem(PackDescription::Picture::kMore, sheetW * 0.17, sheetH * 0.39,
                        &SharePopupLayer::moreCallback);
    addLabel("More", sheetW * 0.17, sheetH * 0.26);
    cancelItem =
        makeItem(PackDescription::Picture::kCancel, sheetW * 0.5, 0, &SharePopupLayer::cancelCallback);
    // With the anchor on its lower edge and y 0, Cancel stands on the sheet's bottom edge instead
    // of being cut in half by it.
    if (cancelItem) cancelItem->setAnchorPoint(engine::Vec2(0.5f, 0.f));

    std::vector<engine::MenuItem*> items;
    for (engine::MenuItem* item :
         {facebookItem, twitterItem, messageItem, copyLinkItem, moreItem, cancelItem}) {
        // Items that failed to load are left out, so the menu is never given a null entry.
        if (item) items.push_back(item);
    }
    engine::Menu* menu = engine::Menu::createWithArray(items);
    if (menu) {
        // Puts the menu's origin on the sheet's corner, so the item positions worked out from
        // sheetW and sheetH hold unshifted.
        menu->setPosition(0, 0);
        sharePopupBg->addChild(menu, 3);
    }

    engine::Sprite* divider = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kLine));
    if (divider) {
        divider->setPosition(static_cast<float>(sheetW / 2), static_cast<float>(sheetH * 0.57));
        sharePopupBg->addChild(divider);
    }
}

// The "link copied" notice, on the scene so it stays centred while the sheet moves.
void SharePopupLayer::buildLinkCopied(double W, double H) {
    linkCopiedSprite = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kLinkCopied));
    if (linkCopiedSprite) {
        // The scene may drop its child before this layer goes. This extra reference keeps the
        // pointer valid for onExit(), hideNotice() and the notice timer until the destructor gives
        // it up.
        linkCopiedSprite->retain();
        linkCopiedSprite->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
        linkCopiedSprite->setVisible(false);
        // With no running scene the notice has no parent and is not drawn, but the Copy Link path
        // still runs its full course. onExit() therefore checks for a parent before detaching it.
        if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) {
            running->addChild(linkCopiedSprite, 80);
        }
    }
}

void SharePopupLayer::listenToKeys() {
    engine::EventListenerKeyboard* keyListener = engine::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](engine::KeyCode keyCode, engine::Event* event) {
        onKeyReleased(keyCode, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener,
                                                                                                  this);
}

void SharePopupLayer::onEnter() {
    engine::Layer::onEnter();
    // Taken on entry as the mark removeWhenDown() measures against, so the page has to place the
    // sheet before adding it and start the slide afterwards.
    restingY = getPositionY();
    ScreenStack::enter(this, ScreenStack::Kind::kShareSheet);
}

void SharePopupLayer::onExit() {
    // The notice goes with its sheet. If the page closed under a showing
    // notice, its end never comes: hand the flag back here so the next page
    // is not left inert.
    if (linkCopiedSprite && linkCopiedSprite->getParent()) {
        linkCopiedSprite->removeFromParentAndCleanup(true);
    }
    // Only a sheet that still holds the page hands it back.
    if (isLinkCopiedShowing && !released) {
        released = true;
        StorageCenter::GetInstance()->setIntroduceLayerPopupStatus(false);
    }
    isLinkCopiedShowing = false;
    ScreenStack::leave(this);
    engine::Layer::onExit();
}

void SharePopupLayer::onKeyReleased(engine::KeyCode keyCode, engine::Event* /*event*/) {
    // Also while it slides up; a sheet already let go is left to go down.
    if (keyCode != engine::KeyCode::BACK || !ScreenStack::isTop(this) ||
        ScreenStack::stateOf(this) == ScreenStack::State::kGoing) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    releasePage();
}

void SharePopupLayer::wentDown() {
    // The layer is still a child of the page here and may stay until the next 0.1 s poll; dropping
    // the modal state now keeps it from swallowing touches in between.
    setModal(false);
    ScreenStack::leave(this);
}

void SharePopupLayer::hideNotice() {
    // Without this the pending timer would still call releasePage(). Clearing the showing flag
    // below also makes onExit() leave the status in StorageCenter alone.
    unschedule("copyLinkCallback11");
    if (linkCopiedSprite) {
        linkCopiedSprite->setVisible(false);
    }
    isLinkCopiedShowing = false;
}

void SharePopupLayer::releasePage() {
    if (released) {
        return;
    }
    // Set before anything else, so a later call, such as the notice timer running out after
    // Cancel, returns at the top and does not clear the status for a newer sheet.
    released = true;
    ScreenStack::setGoing(this);
    StorageCenter::GetInstance()->setIntroduceLayerPopupStatus(false);
    if (!isScheduled("removeWhenDown")) {
        schedule([this](float dt) { removeWhenDown(dt); }, "removeWhenDown", 0.1f);
    }
}

void SharePopupLayer::removeWhenDown(float /*dt*/) {
    // The page slides the sheet down and never touches it again; wait for
    // that slide (and for a notice a late Copy Link tap may still show).
    if (isLinkCopiedShowing || getNumberOfRunningActions() > 0 || getPositionY() > restingY + 0.5f) {
        return;
    }
    unschedule("removeWhenDown");
    removeFromParentAndCleanup(true);
}

void SharePopupLayer::facebookCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    releasePage();
    AndroidThirdPartyManager::GetInstance()->shareFacebook();
}

void SharePopupLayer::twitterCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    releasePage();
    AndroidThirdPartyManager::GetInstance()->shareTwitter();
}

void SharePopupLayer::messageCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    releasePage();
    AndroidThirdPartyManager::GetInstance()->shareMessage();
}

void SharePopupLayer::moreCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    releasePage();
    AndroidThirdPartyManager::GetInstance()->shareMore();
}

void SharePopupLayer::cancelCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    releasePage();
}

void SharePopupLayer::copyLinkCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    if (linkCopiedSprite) {
        linkCopiedSprite->setVisible(true);
    }
    // Raised before the timer starts, so that a page closing within the next 1.5 s finds it in
    // onExit() and gets its status cleared there.
    isLinkCopiedShowing = true;
    const AppRecord story = StorageCenter::GetInstance()->getCurrentAppData();
    const auto share = story.find("share");
    // A record without a "share" entry copies an empty string; find() avoids adding the key or
    // failing on it.
    CopyForAndroid::GetInstance()->copy(share != story.end() ? share->second : std::string());
    scheduleOnce([this](float dt) { copyLinkCallback11(dt); }, "copyLinkCallback11", 1.5f);
}

void SharePopupLayer::copyLinkCallback11(float /*dt*/) {
    if (linkCopiedSprite) {
        linkCopiedSprite->setVisible(false);
    }
    isLinkCopiedShowing = false;
    // If the back key closed the sheet at 0.5 s, this call at 1.5 s does nothing, but the flag
    // cleared above is what lets removeWhenDown() go ahead.
    releasePage();
}
