/*
 * Builds a side menu and carries out what its entries ask for. Rate Us and Contact Us store a
 * prompt type, then spread the work over frames: highlight, dimmer, prompt, after which
 * getPopupRemove() polls until the prompt is gone and restores the look. Go to Facebook leaves
 * through the platform manager at once, while Privacy Policy slides the menu away and brings up a
 * web page a frame later. The handlers share one guard, entriesBlocked(), which joins the
 * ScreenStack register with promptPending; StorageCenter carries the prompt type and the status
 * flags between steps.
 */
#include "Dialogs/SidePulllLayer.h"

#include <new>

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/PlayBackgurounMusic.h"
#include "Config/ResourcePath.h"
#include "Dialogs/DialogSlot.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Dialogs/VorlWebViewLayer.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Storage/StorageCenter.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"

namespace {

// Width of the entry picture, which is the width of the panel.
float measureMenuWidth(SidePulllLayer* layer) {
    engine::Sprite* menuBg =
        engine::Sprite::create(layer->FielManagementPath(PackDescription::Picture::kMenuBackground));
    // A missing picture gives 0, and the logo and version line are then centred on the layer's
    // right edge.
    return menuBg ? menuBg->getContentSize().width : 0.f;
}

}  // namespace

SidePulllLayer* SidePulllLayer::createLayer() { return SidePulllLayer::create(); }

SidePulllLayer* SidePulllLayer::create() {
    return engine::initOrRelease(new (std::nothrow) SidePulllLayer());
}

// Repeats the call made in onExit() and at the end of the closing slide, so the register is not
// left holding a pointer to a destroyed layer.
SidePulllLayer::~SidePulllLayer() { ScreenStack::leave(this); }

void SidePulllLayer::onExit() {
    ScreenStack::leave(this);
    engine::Layer::onExit();
}

std::string SidePulllLayer::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }

bool SidePulllLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    const double W = winSize.width;
    const double H = winSize.height;
    // The open panel takes every touch on it; parked off-screen it covers nothing.
    setModal(true);

    engine::Sprite* white = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kWhite));
    if (white) {
        white->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
        addChild(white, 0);
    }

    // Measured before the layout steps because they centre things on the panel, not the window.
    // With W 750 and w 500 the panel runs from 250 to 750 and its middle, W - w / 2, is 500.
    const double w = measureMenuWidth(this);
    buildEntries(W, H);
    buildLogoAndVersion(W, H, w);
    buildDimmer(W, H, w);
    return true;
}

// The four entries, a column hanging from the layer's right edge.
void SidePulllLayer::buildEntries(double W, double H) {
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();
    const float entryFontSize = isPad ? 46.f : 30.f;
    // Height of the first entry's centre in tenths of the window: 7.1 puts it at 710 in a window
    // 1000 high.
    const double k = 7.1;

    const std::string normal = FielManagementPath(PackDescription::Picture::kMenuBackground);
    const std::string pressed = FielManagementPath(PackDescription::Picture::kMenuClick);
    auto makeEntry = [&](void (SidePulllLayer::*handler)(engine::Ref*)) {
        engine::MenuItemImage* item = engine::MenuItemImage::create(
            normal, pressed, [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
        // Anchored at the middle of its right side, so an entry placed at x = W ends flush with
        // the layer's edge whatever its width.
        if (item) item->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        return item;
    };
    rateUsItem = makeEntry(&SidePulllLayer::rateUsCallback);
    contactUsItem = makeEntry(&SidePulllLayer::contactUsCallback);
    goToFacebookItem = makeEntry(&SidePulllLayer::goToFacebookCallback);
    provicyPolicyItem = makeEntry(&SidePulllLayer::provicyPolicyCallback);

    // The entries are made from the same two pictures, so the first one's height serves for the
    // spacing of all four. With H 1000 and h 100 the centres fall at 710, 597, 484 and 371.
    const double h = rateUsItem ? rateUsItem->getContentSize().height : 0.0;
    struct Entry {
        engine::MenuItemImage* item;
        const char* icon;
        const char* text;
    };
    // The order here is the order on screen, from top to bottom, since the index sets the height.
    const Entry entries[] = {{rateUsItem, PackDescription::Picture::kRateUsIcon, "Rate Us"},
                             {contactUsItem, PackDescription::Picture::kMailIcon, "Contact Us"},
                             {goToFacebookItem, PackDescription::Picture::kFacebookIcon, "Go to Facebook"},
                             {provicyPolicyItem, PackDescription::Picture::kPreviewIcon, "Privacy Policy"}};
    engine::Menu* menu = engine::Menu::create();
    for (int i = 0; i < 4; ++i) {
        engine::MenuItemImage* item = entries[i].item;
        // A skipped entry still uses up its index, so the ones after it keep their places.
        if (!item) continue;
        // A column hanging from the layer's right edge, 1.13 entry heights apart.
        item->setPosition(static_cast<float>(W), static_cast<float>(H * k / 10 - h * i * 1.13));
        addEntryContent(item, entries[i].icon, entries[i].text, entryFontSize);
        menu->addChild(item);
    }
    // At the origin, so the entries' positions are read as the layer's own coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 3);
}

// The publisher's logo over the entries, the app's version at the bottom.
void SidePulllLayer::buildLogoAndVersion(double W, double H, double w) {
    // The manager's value is a fraction of the window's height, turned into whole units here. With
    // H 1000 and a value of 0.05, B is 50 and the version line below lands at 50 + 50 = 100,
    // lifted by that bottom strip.
    const int B = static_cast<int>(H * AndroidThirdPartyManager::GetInstance()->getBottomStatusHeight());
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();
    const float versionFontSize = isPad ? 25.f : 16.f;
    engine::Sprite* logo = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kLogo));
    if (logo) {
        logo->setPosition(static_cast<float>(W - w / 2), static_cast<float>(H * 8.8 / 10));
        addChild(logo, 3);
    }

    engine::Label* version = engine::Label::createWithTTF(
        "Version 1.0.0 (2017)", PackDescription::Font::kText, versionFontSize,
        static_cast<float>(static_cast<int>(w * 0.7)), engine::TextHAlignment::CENTER);
    if (version) {
        version->setTextColor(engine::Color4B(0, 0, 0, 255));
        version->setPosition(static_cast<float>(W - w / 2), static_cast<float>(H * 0.5 / 10 + B));
        addChild(version, 3);
    }
}

// Centred on the window once the menu is open, above the entries.
void SidePulllLayer::buildDimmer(double W, double H, double w) {
    toumingSprite = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kDim));
    if (toumingSprite) {
        // The position allows for the layer's offset when open, which is w - W. With W 600 and w
        // 400 the sprite is at 500 in the layer, the open layer stands at -200, and the dimmer
        // shows at 300, half the window.
        toumingSprite->setPosition(static_cast<float>(W * 3 / 2 - w), static_cast<float>(H / 2));
        // Level 5 lies over the entries and logo at 3 and the white panel at 0, so the whole menu
        // darkens while a prompt is up.
        addChild(toumingSprite, 5);
        toumingSprite->setVisible(false);
    }
}

void SidePulllLayer::addEntryContent(engine::MenuItemImage* item, const std::string& icon,
                                     const std::string& text, float fontSize) {
    const double w = item->getContentSize().width;
    const double h = item->getContentSize().height;
    engine::Sprite* iconSprite = engine::Sprite::create(FielManagementPath(icon));
    if (iconSprite) {
        // Icon and text are placed as fractions of the entry and become its children, so they move
        // with it. On an entry 500 by 100 the icon is centred at (65, 50), and the text starts at
        // 125 with 350 of width, ending at 475.
        iconSprite->setPosition(static_cast<float>(w * 1.3 / 10), static_cast<float>(h * 5 / 10));
        item->addChild(iconSprite, 3);
    }
    engine::Label* label = engine::Label::createWithTTF(text, PackDescription::Font::kText, fontSize,
                                                        static_cast<float>(static_cast<int>(w * 0.7)),
                                                        engine::TextHAlignment::LEFT);
    if (label) {
        label->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        label->setTextColor(engine::Color4B(0, 0, 0, 255));
        label->setPosition(static_cast<float>(w * 2.5 / 10), static_cast<float>(h * 5 / 10));
        item->addChild(label, 3);
    }
}

// The register alone is not enough: in the frames between a tap and showPopup() no prompt is up
// yet, so the menu still counts as topmost. promptPending closes that gap and keeps a second tap
// from starting another chain.
bool SidePulllLayer::entriesBlocked() const { return !ScreenStack::acts(this) || promptPending; }

void SidePulllLayer::highlight(engine::MenuItemImage* item) {
    if (!item) return;
    // Two separate sprites are made, one for each state, because a node can have only one parent.
    item->setNormalImage(engine::Sprite::create(FielManagementPath(PackDescription::Picture::kMenuClick)));
    item->setSelectedImage(engine::Sprite::create(FielManagementPath(PackDescription::Picture::kMenuClick)));
}

void SidePulllLayer::rateUsCallback(engine::Ref* /*sender*/) {
    if (entriesBlocked()) {
        return;
    }
    AndroidThirdPartyManager::GetInstance()->menu_rate_us();
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    highlight(rateUsItem);
    StorageCenter* storage = StorageCenter::GetInstance();
    // Set before the first step is scheduled and cleared in showPopup(), so the entries stay
    // blocked for the whole chain.
    promptPending = true;
    storage->setSidePullBntStatus(true);
    // Has to be stored by the time showPopup() runs, as that method reads the type back from here
    // and is shared by both prompts.
    storage->setPopupType(PopupType::kRateUs2);
    // A delay of 0 means the next frame. The highlight is drawn in the frame of the tap, the
    // dimmer one frame later and the prompt one after that.
    scheduleOnce([this](float dt) { rateUsCallback11(dt); }, "rateUsCallback11", 0.f);
}

void SidePulllLayer::rateUsCallback11(float /*dt*/) {
    if (toumingSprite) {
        toumingSprite->setVisible(true);
    }
    scheduleOnce([this](float dt) { rateUsCallback22(dt); }, "rateUsCallback22", 0.f);
}

void SidePulllLayer::rateUsCallback22(float /*dt*/) { showPopup(); }

void SidePulllLayer::contactUsCallback(engine::Ref* /*sender*/) {
    if (entriesBlocked()) {
        return;
    }
    AndroidThirdPartyManager::GetInstance()->menu_contact_us();
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    highlight(contactUsItem);
    StorageCenter* storage = StorageCenter::GetInstance();
    promptPending = true;
    storage->setSidePullBntStatus(true);
    storage->setPopupType(PopupType::kContactUs);
    // The same chain as Rate Us under its own schedule keys; the stored type is what makes
    // showPopup() raise the other prompt.
    scheduleOnce([this](float dt) { contactUsCallback11(dt); }, "contactUsCallback11", 0.f);
}

void SidePulllLayer::contactUsCallback11(float /*dt*/) {
    if (toumingSprite) {
        toumingSprite->setVisible(true);
    }
    scheduleOnce([this](float dt) { contactUsCallback22(dt); }, "contactUsCallback22", 0.f);
}

void SidePulllLayer::contactUsCallback22(float /*dt*/) { showPopup(); }

void SidePulllLayer::showPopup() {
    // The entry chose the type at the tap and holds the slot since then.
    const std::string type = StorageCenter::GetInstance()->getPopupType();
    DialogSlot::raise(engine::Director::getInstance()->getRunningScene(), type.c_str(),
                      DialogSlot::Opener::kSideMenu);
    // Cleared after the prompt is raised, not before, so the guard passes from this flag to the
    // register without an open moment between them.
    promptPending = false;
    // The poll first runs 0.1 s from now and then every 0.1 s. If nothing came up over the menu,
    // that first run already restores it.
    schedule([this](float dt) { getPopupRemove(dt); }, "getPopupRemove", 0.1f, engine::Node::REPEAT_FOREVER,
             0.1f);
}

void SidePulllLayer::getPopupRemove(float /*dt*/) {
    // Waits while the prompt over the menu is opening or up.
    if (ScreenStack::coveredAbove(this)) {
        return;
    }
    if (toumingSprite) {
        toumingSprite->setVisible(false);
    }
    // Both entries, whichever was highlighted.
    for (engine::MenuItemImage* item : {rateUsItem, contactUsItem}) {
        if (!item) continue;
        item->setNormalImage(
            engine::Sprite::create(FielManagementPath(PackDescription::Picture::kMenuBackground)));
        item->setSelectedImage(
            engine::Sprite::create(FielManagementPath(PackDescription::Picture::kMenuBackground)));
    }
    // The poll was scheduled to repeat forever and would otherwise go on rebuilding the pictures
    // ten times a second.
    unschedule("getPopupRemove");
}

void SidePulllLayer::goToFacebookCallback(engine::Ref* /*sender*/) {
    if (entriesBlocked()) {
        return;
    }
    // Nothing is drawn over the menu here, so this path needs no highlight, dimmer or
    // promptPending.
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    AndroidThirdPartyManager::GetInstance()->menu_facebook();
    AndroidThirdPartyManager::GetInstance()->openURl(ManagementCenter::GetInstance()->getFacebookPage());
}

void SidePulllLayer::provicyPolicyCallback(engine::Ref* /*sender*/) {
    if (entriesBlocked()) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    StorageCenter::GetInstance()->setSidePullOpenStatus(false);
    // To the closed place, just off the left edge.
    const float W = engine::Director::getInstance()->getWinSize().width;
    // Marked as going from the start of the slide but taken off the register only at its end, 0.3
    // s later. The web page starts to rise a frame from now, so the two movements overlap.
    ScreenStack::slide(this, engine::Vec2(-W, 0), 0.3f, ScreenStack::State::kGoing,
                       [this] { ScreenStack::leave(this); });
    if (toumingSprite) {
        toumingSprite->setVisible(false);
    }
    scheduleOnce([this](float dt) { provicyPolicyCallback11(dt); }, "provicyPolicyCallback11", 0.f);
}

void SidePulllLayer::provicyPolicyCallback11(float /*dt*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    storage->setSidePullBntStatus(false);
    storage->setWebStatus(true);
    VorlWebViewLayer* web = VorlWebViewLayer::create();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // Undoes the status set above with the same two calls the web page makes in its
    // closeCallback(), so a failure looks to the rest of the app like a page opened and closed.
    if (!web || !running) {
        // Nothing would ever clear the flags: hand the home scene back.
        engine::log("SidePulllLayer: the privacy page cannot be shown");
        storage->setWebStatus(false);
        storage->setProvicyPolicyCloseStatus(true);
        return;
    }
    const float H = engine::Director::getInstance()->getWinSize().height;
    // Starts one window height below the screen. It is added before the slide begins because
    // entering the scene is what puts it in the register, where slide() then marks it as opening.
    web->setPosition(0, -H);
    running->addChild(web, 199);
    ScreenStack::slide(web, engine::Vec2(0, 0), 0.4f, ScreenStack::State::kOpening);
}
