/*
 * Shows a modal prompt whose texts, pictures and button actions follow the popup type read from
 * StorageCenter during init(). The panel is built first and carries the labels and the menu, so
 * they scale and vanish with it. Entering the scene registers the prompt with ScreenStack, which
 * decides when a tap counts. A tap that counts runs the branch for the type, clears the opener's
 * flag through releaseOpener() and ends in closePopup(), which empties the layer at once and takes
 * it off its parent a moment later.
 */
#include "Dialogs/PopupLayer.h"

#include <new>

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/PlayBackgurounMusic.h"
#include "Config/ResourcePath.h"
#include "Dialogs/ScreenStack.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Platform/InterfaceAndroidForFeed.h"
#include "Platform/InterfaceAndroidForRateUs.h"
#include "Storage/StorageCenter.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"

namespace {

// Only the look of a prompt type. What its buttons do is decided separately in sureCallback() and
// noCallback(), so a new type with actions of its own needs branches there too.
struct PopupTexts {
    const char* title;
    const char* message;
    const char* yesPicture;
    const char* noPicture;
    // Set for the first rate prompt and the exit prompt; the other types leave the dimmer hidden.
    bool dimmer;
};

PopupTexts textsFor(const std::string& type) {
    if (type == PopupType::kRateUs1) {
        return {"RATE US", "Enjoyed our app? Support us by leaving a review!", PackDescription::Picture::kYes,
                PackDescription::Picture::kLater, true};
    }
    if (type == PopupType::kRateUs2) {
        return {"RATE US",
                "Do you want to see more stories? Rate us and share your story ideas in the comment. "
                "Thank you for your support!",
                PackDescription::Picture::kYes, PackDescription::Picture::kNo, false};
    }
    if (type == PopupType::kContactUs) {
        return {"CONTACT US", "Anything you say will help us improve.Thanks!", PackDescription::Picture::kYes,
                PackDescription::Picture::kNo, false};
    }
    if (type == PopupType::kLikePopup) {
        return {"LIKE IT?", "Enable Notification to get notified of story updates.",
                PackDescription::Picture::kYes, PackDescription::Picture::kNo, false};
    }
    if (type == PopupType::kExitForAndroid) {
        return {"EXIT", "Are you sure you want to exit?  ", PackDescription::Picture::kYes,
                PackDescription::Picture::kNo, true};
    }
    // No other type is ever stored; an empty prompt still closes.
    return {"", "", PackDescription::Picture::kYes, PackDescription::Picture::kNo, false};
}

}  // namespace

PopupLayer* PopupLayer::createLayer() { return PopupLayer::create(); }

PopupLayer* PopupLayer::create() { return engine::initOrRelease(new (std::nothrow) PopupLayer()); }

PopupLayer::~PopupLayer() {}

std::string PopupLayer::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }

// Fails only when the base layer does; a picture or label that cannot be made is left out and the
// prompt is still created.
bool PopupLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // Only its two buttons act; nothing beneath takes a touch.
    setModal(true);
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kPopupOpen);

    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    buildPanel(winSize.width, winSize.height);

    StorageCenter* storage = StorageCenter::GetInstance();
    // Kept as a copy, so the callbacks act on the type this prompt was built with even if another
    // type is stored while it is open.
    currentPopupType = storage->getPopupType();
    const PopupTexts texts = textsFor(currentPopupType);
    // buildPanel() runs before the type is known and leaves the dimmer hidden, so it is shown
    // here.
    if (texts.dimmer && toumingSprite) {
        toumingSprite->setVisible(true);
    }

    // buildTexts() and buildButtons() use popupBg without a check, so they may run only when the
    // panel exists.
    if (!popupBg) {
        return true;
    }
    buildTexts(texts.title, texts.message);
    buildButtons(texts.yesPicture, texts.noPicture);
    return true;
}

// The dimmer (hidden unless the prompt's type wants it) and the panel, which pops up.
void PopupLayer::buildPanel(float W, float H) {
    toumingSprite = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kDim));
    if (toumingSprite) {
        toumingSprite->setPosition(W / 2, H / 2);
        // z 29 keeps the dimmer just under the panel, which has z 30.
        addChild(toumingSprite, 29);
        toumingSprite->setVisible(false);
    }

    popupBg = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kPopup));
    if (popupBg) {
        popupBg->setPosition(W / 2, H / 2);
        addChild(popupBg, 30);
        // A short pop: up by 1.2 and back to the initial size.
        engine::ScaleBy* grow = engine::ScaleBy::create(0.1f, 1.2f);
        // The reverse takes 0.1 s as well, so the pop lasts 0.2 s in all. That equals
        // ScreenStack::kQuickTransition, which keeps the buttons idle during the pop, so the two
        // durations have to change together.
        engine::FiniteTimeAction* shrink = static_cast<engine::FiniteTimeAction*>(grow->reverse());
        popupBg->runAction(engine::Sequence::create({grow, shrink}));
    }
}

// Both labels are children of the panel and placed by fractions of its size. On a panel of 600 by
// 400 they wrap at 480, with the title at (300, 320) and the message at (300, 204).
void PopupLayer::buildTexts(const char* titleText, const char* messageText) {
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();
    const double popW = popupBg->getContentSize().width;
    const double popH = popupBg->getContentSize().height;
    const engine::Color4B black(0, 0, 0, 255);

    engine::Label* title =
        engine::Label::createWithTTF(titleText, PackDescription::Font::kText, isPad ? 50 : 34,
                                     float(static_cast<int>(popW * 0.8)), engine::TextHAlignment::CENTER);
    if (title) {
        title->setTextColor(black);
        title->setPosition(static_cast<float>(popW * 0.5), static_cast<float>(popH * 0.8));
        popupBg->addChild(title, 3);
    }

    engine::Label* message =
        engine::Label::createWithTTF(messageText, PackDescription::Font::kText, isPad ? 46 : 28,
                                     float(static_cast<int>(popW * 0.8)), engine::TextHAlignment::CENTER);
    if (message) {
        message->setTextColor(black);
        message->setPosition(static_cast<float>(popW * 0.5), static_cast<float>(popH * 0.51));
        popupBg->addChild(message, 3);
    }
}

// Yes on the panel's bottom right, no on its bottom left.
void PopupLayer::buildButtons(const char* yesPicture, const char* noPicture) {
    const double popW = popupBg->getContentSize().width;
    engine::Menu* menu = engine::Menu::create();
    // One picture serves as both the normal and the pressed look. The lambda holds a bare `this`,
    // which works because the item lives in this layer's own tree.
    yesItem = engine::MenuItemImage::create(FielManagementPath(yesPicture), FielManagementPath(yesPicture),
                                            [this](engine::Ref* sender) { sureCallback(sender); });
    if (yesItem) {
        // Anchored by its bottom-right corner, the button fits into the panel's corner at (popW,
        // 0) whatever its size; the no button mirrors this on the left.
        yesItem->setAnchorPoint(engine::Vec2(1.0f, 0.0f));
        yesItem->setPosition(static_cast<float>(popW), 0.0f);
        menu->addChild(yesItem);
    }
    noItem = engine::MenuItemImage::create(FielManagementPath(noPicture), FielManagementPath(noPicture),
                                           [this](engine::Ref* sender) { noCallback(sender); });
    if (noItem) {
        noItem->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        noItem->setPosition(0.0f, 0.0f);
        menu->addChild(noItem);
    }
    // The menu has to sit at the panel's origin, because the item positions above are panel
    // coordinates.
    menu->setPosition(0, 0);
    popupBg->addChild(menu, 3);
}

void PopupLayer::onEnter() {
    engine::Layer::onEnter();
    // enter() has to come first: it adds the entry, as up, which appear() then turns to opening.
    // In the other order appear() would find no entry and the buttons would act during the pop.
    ScreenStack::enter(this, ScreenStack::Kind::kPrompt);
    // Up once its pop (0.2 s) has ended.
    ScreenStack::appear(this);
}

void PopupLayer::onExit() {
    // The register holds a bare pointer, so the prompt has to drop out of it whenever it leaves
    // the scene, by its own closing or together with its parent.
    ScreenStack::leave(this);
    engine::Layer::onExit();
}

// Narrows the default of all three flags to one. For kSideMenu openerFlags goes from 7 to 2, so
// releaseOpener() clears only the side menu's flag. Call it before a button can be tapped, since
// the flags are read then.
void PopupLayer::setOpener(DialogSlot::Opener opener) {
    switch (opener) {
        case DialogSlot::Opener::kHome:
            openerFlags = kPopupInHome;
            break;
        case DialogSlot::Opener::kSideMenu:
            openerFlags = kSidePullBnt;
            break;
        case DialogSlot::Opener::kStoryPage:
            openerFlags = kIntroduceLayerPopup;
            break;
    }
}

void PopupLayer::sureCallback(engine::Ref* /*sender*/) {
    // False during the pop, under another screen, and after the first accepted tap, when
    // closePopup() has set the state to going. A double tap therefore cannot run the action or
    // send the report twice.
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    StorageCenter* storage = StorageCenter::GetInstance();
    AndroidThirdPartyManager* thirdParty = AndroidThirdPartyManager::GetInstance();

    if (currentPopupType == PopupType::kRateUs1) {
        // The empty text opens this app's own store page.
        InterfaceAndroidForRateUs::GetInstance()->openRateURl("");
        thirdParty->rate_us_popup1_yes();
    } else if (currentPopupType == PopupType::kRateUs2) {
        InterfaceAndroidForRateUs::GetInstance()->openRateURl("");
        // Only the home scene's second prompt is reported, not the side menu's.
        if (storage->getDispalyRatepopupInHome2() == PromptStatus::kPending) {
            thirdParty->rate_us_popup2_yes();
            storage->setDispalyRatepopupInHome2(PromptStatus::kIdle);
        }
    } else if (currentPopupType == PopupType::kContactUs) {
        InterfaceAndroidForFeed::GetInstance()->sendEmail();
        thirdParty->menu_contact_us_yes();
    } else if (currentPopupType == PopupType::kLikePopup) {
        thirdParty->setFireNoti();
        thirdParty->push_notification_popup_allow();
        storage->setNotiStatus(PromptStatus::kPending);
    } else if (currentPopupType == PopupType::kExitForAndroid) {
        // The host exits after this frame; the flags and sound below still run.
        engine::Director::getInstance()->end();
    }

    // The flag is cleared while the empty layer still covers the window for 0.2 s, so a cleared
    // flag does not mean that the prompt has gone; ScreenStack tells that.
    releaseOpener();
    closePopup();
}

// The contact and exit types have no branch here: declining them stores nothing and reports
// nothing, so the prompt just closes.
void PopupLayer::noCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    StorageCenter* storage = StorageCenter::GetInstance();
    AndroidThirdPartyManager* thirdParty = AndroidThirdPartyManager::GetInstance();

    if (currentPopupType == PopupType::kRateUs1) {
        // Starts the launch count towards the second prompt, unless it runs already.
        if (storage->getIntoAppAfaterChooseLater() < PromptStatus::kLaterChosen) {
            storage->setIntoAppAfaterChooseLater(PromptStatus::kLaterChosen);
        }
        thirdParty->rate_us_popup1_later();
    } else if (currentPopupType == PopupType::kRateUs2) {
        // The same test as in sureCallback(): without a pending home prompt, the status stays as
        // it is and no answer is reported.
        if (storage->getDispalyRatepopupInHome2() == PromptStatus::kPending) {
            storage->setDispalyRatepopupInHome2(PromptStatus::kIdle);
            thirdParty->rate_us_popup2_no();
        }
    } else if (currentPopupType == PopupType::kLikePopup) {
        // Either answer ends the offer for good.
        storage->setNotiStatus(PromptStatus::kPending);
    }

    releaseOpener();
    closePopup();
}

// Each bit is tested on its own, since a prompt that never got setOpener() carries all three.
void PopupLayer::releaseOpener() {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (openerFlags & kPopupInHome) {
        storage->setPopupInHomeStatus(PromptStatus::kIdle);
    }
    if (openerFlags & kSidePullBnt) {
        storage->setSidePullBntStatus(false);
    }
    if (openerFlags & kIntroduceLayerPopup) {
        storage->setIntroduceLayerPopupStatus(false);
    }
}

void PopupLayer::closePopup() {
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kPopupClose);
    // These point to children that the removal below lets go, so they are dropped first and the
    // getters return null from here on.
    toumingSprite = nullptr;
    popupBg = nullptr;
    yesItem = nullptr;
    noItem = nullptr;
    // Only the children go here. The layer itself has to stay in the scene, to keep its register
    // entry and to run the timer that vanish() starts.
    removeAllChildrenWithCleanup(true);
    // Empty, it still takes a quick second tap; then off the parent, so that
    // closed prompts do not pile up.
    ScreenStack::vanish(this, [this] { removeFromParentAndCleanup(true); });
}
