#include "Dialogs/IntroduceLayer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Config/CatalogueRules.h"
#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/PlayBackgurounMusic.h"
#include "Config/ResourcePath.h"
#include "Dialogs/DialogSlot.h"
#include "Dialogs/NavigationBar.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Dialogs/SharePopupLayer.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Platform/InterfaceAndroidForRateUs.h"
#include "Platform/Utf8Text.h"
#include "Storage/StorageCenter.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ScrollView.h"

namespace {

// The page's slides, in and out.
constexpr float kSlideSeconds = 0.2f;

// A missing key reads as empty text, so callers need no check of their own. Using find() also
// leaves the record unchanged, where operator[] would add the key.
std::string field(const AppRecord& record, const char* name) {
    AppRecord::const_iterator it = record.find(name);
    return it == record.end() ? std::string() : it->second;
}

// The get-it button's top edge, and the gap the description keeps above it,
// as fractions of the window height.
constexpr double kGetItTop = 0.21;
constexpr double kDescriptionGap = 0.01;

// The most lines (at least one) the name may take from its top edge while
// the star row under it stays no lower than `lowestStarRow`.
int nameLines(double lineHeight, double nameTop, double lowestStarRow) {
    if (lineHeight <= 0) return 1;
    return std::max(1, static_cast<int>((nameTop - lowestStarRow) / lineHeight));
}

// "12345" -> "12,345": a separator only for 4 to 6 characters.
std::string formatCount(const std::string& count) { return Utf8Text::separateThousands(count); }

}  // namespace

IntroduceLayer* IntroduceLayer::createLayer() { return IntroduceLayer::create(); }

IntroduceLayer* IntroduceLayer::create() {
    return engine::initOrRelease(new (std::nothrow) IntroduceLayer());
}

IntroduceLayer::~IntroduceLayer() {
    if (sharePopup) {
        sharePopup->release();
    }
}

std::string IntroduceLayer::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }

std::string IntroduceLayer::FielManagementConmmonPath(const std::string& name) {
    return ResourcePath::common(name);
}

void IntroduceLayer::onEnter() {
    engine::Layer::onEnter();
    ScreenStack::enter(this, ScreenStack::Kind::kStoryPage);
}

void IntroduceLayer::onExit() {
    ScreenStack::leave(this);
    engine::Layer::onExit();
}

void IntroduceLayer::slideIn() {
    ScreenStack::slide(this, engine::Vec2(0, 0), kSlideSeconds, ScreenStack::State::kOpening);
}

// The page's measures while init() builds it: the window, the layout, the
// status bar, and the vertical chain from the bar down (each value truncated
// once computed).
struct IntroduceLayer::PageLayout {
    double W = 0;
    double H = 0;
    bool isPad = false;
    double statusOffset = 0;
    double navH = 0;
    int introTop = 0;
    double introHeight = 0;
    int iconY = 0;
    double iconHeight = 0;
    double textX = 0;
    int nameTop = 0;
    double nameHeight = 0;
    engine::Size starSize;
};

bool IntroduceLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // Apart from its buttons the page takes every touch: nothing beneath sees it.
    setModal(true);
    fadeOpacity = 0;
    StorageCenter* storage = StorageCenter::GetInstance();
    appData = storage->getCurrentAppData();

    const CatalogueRules::Rating cached =
        CatalogueRules::splitCachedRating(storage->getRateData(field(appData, "appid")));

    isSharePopupOpen = false;
    PageLayout layout;
    const engine::Size winSize = engine::Director::getInstance()->getWinSize();
    layout.W = winSize.width;
    layout.H = winSize.height;
    layout.isPad = ManagementCenter::GetInstance()->isTabletLayout();

    // Only measured: the sheet slides up by its own height.
    engine::Sprite* shareMeasure =
        engine::Sprite::create(FielManagementPath(PackDescription::Picture::kSharePopup));
    sharePopupHeight = shareMeasure ? static_cast<int>(shareMeasure->getContentSize().height) : 0;

    buildBackground(layout);
    buildNavigationBar(layout);
    buildPictureAndName(layout);
    buildRatingAndDescription(layout, cached.value, cached.count);
    buildGetIt(layout);
    listenToKeys();
    return true;
}

void IntroduceLayer::buildBackground(const PageLayout& layout) {
    const double W = layout.W;
    const double H = layout.H;
    engine::Sprite* background = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kWhite));
    if (background) {
        background->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
        addChild(background, 0);
    }

    toumingSprite = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kDim));
    if (toumingSprite) {
        toumingSprite->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
        toumingSprite->setVisible(false);
        addChild(toumingSprite, 20);
    }
}

// The bar with back, like and share; sets the layout's bar height and status offset.
void IntroduceLayer::buildNavigationBar(PageLayout& layout) {
    const double H = layout.H;
    const bool isPad = layout.isPad;
    AndroidThirdPartyManager* thirdParty = AndroidThirdPartyManager::GetInstance();
    const bool androidVesion = thirdParty->getAndroidVesion();
    const double barFactor = androidVesion ? 3.5 : 5.0;
    layout.statusOffset = androidVesion ? 0.0 : H * thirdParty->getstatusBarHeightInHome();

    engine::Sprite* navBar =
        NavigationBar::build(this, 3,
                             FielManagementPath(androidVesion ? PackDescription::Picture::kNav
                                                              : PackDescription::Picture::kAndroidNav),
                             androidVesion);
    bottomStatusHeight = static_cast<int>(H * thirdParty->getBottomStatusHeight());
    if (!navBar) return;
    const double navW = navBar->getContentSize().width;
    const double navH = navBar->getContentSize().height;
    layout.navH = navH;

    const float itemY = static_cast<float>(navH * barFactor / 10);
    engine::Menu* navMenu = engine::Menu::create();
    backItem = engine::MenuItemImage::create(FielManagementPath(PackDescription::Picture::kBack),
                                             FielManagementPath(PackDescription::Picture::kBack),
                                             [this](engine::Ref* sender) { backCallback(sender); });
    if (backItem) {
        backItem->setPosition(static_cast<float>(navW * (isPad ? 0.045 : 0.06)), itemY);
        navMenu->addChild(backItem);
    }
    const char* likePicture = StorageCenter::GetInstance()->getLikeStatus(field(appData, "appid"))
                                  ? PackDescription::Picture::kPinkStar
                                  : PackDescription::Picture::kGray;
    likeItem = engine::MenuItemImage::create(FielManagementPath(likePicture), FielManagementPath(likePicture),
                                             [this](engine::Ref* sender) { likeCallback(sender); });
    if (likeItem) {
        likeItem->setPosition(static_cast<float>(navW * (isPad ? 0.87 : 0.82)), itemY);
        navMenu->addChild(likeItem);
    }
    shareItem = engine::MenuItemImage::create(FielManagementPath(PackDescription::Picture::kShare),
                                              FielManagementPath(PackDescription::Picture::kShare),
                                              [this](engine::Ref* sender) { shareCallback(sender); });
    if (shareItem) {
        shareItem->setPosition(static_cast<float>(navW * (isPad ? 0.95 : 0.94)), itemY);
        navMenu->addChild(shareItem);
    }
    navMenu->setPosition(0, 0);
    navBar->addChild(navMenu, 3);
}

// The story's picture, its icon and its name, down the vertical chain.
void IntroduceLayer::buildPictureAndName(PageLayout& layout) {
    const double W = layout.W;
    const double H = layout.H;
    const bool isPad = layout.isPad;
    layout.introTop = static_cast<int>(H - layout.navH + H * 0.003);
    engine::Sprite* introPic =
        engine::Sprite::create(CatalogueRules::storyPicturePath("intro_pic", field(appData, "intro_pic")));
    if (introPic) {
        layout.introHeight = introPic->getContentSize().height;
        introPic->setScaleY(0.95f);
        introPic->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        introPic->setPosition(static_cast<float>(W / 2), static_cast<float>(layout.introTop));
        addChild(introPic, 3);
    }

    layout.iconY = static_cast<int>(H * 0.57);
    engine::Sprite* icon =
        engine::Sprite::create(CatalogueRules::storyPicturePath("icon", field(appData, "icon")));
    layout.iconHeight = icon ? icon->getContentSize().height : 0;
    if (icon) {
        icon->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        icon->setPosition(static_cast<float>(W * (isPad ? 0.075 : 0.045)), static_cast<float>(layout.iconY));
        addChild(icon, 3);
    }

    const engine::Color4B black(0, 0, 0, 255);
    layout.textX = W * (isPad ? 0.345 : 0.385);
    layout.nameTop =
        static_cast<int>(layout.introTop - layout.introHeight - H * 0.03 - layout.statusOffset * 0.3);
    // The star row's pictures set the room the name has.
    engine::Sprite* yellowMeasure =
        engine::Sprite::create(FielManagementPath(PackDescription::Picture::kYellowStar));
    layout.starSize = yellowMeasure ? yellowMeasure->getContentSize() : engine::Size();
    engine::Label* name =
        engine::Label::createWithTTF(field(appData, "name"), PackDescription::Font::kText, isPad ? 50 : 34,
                                     float(static_cast<int>(W * 0.5)), engine::TextHAlignment::CENTER);
    if (name) {
        name->setMaxLines(nameLines(name->getLineHeight(), layout.nameTop,
                                    layout.iconY - layout.iconHeight / 2 + layout.starSize.height / 2 +
                                        H * 0.02 + layout.statusOffset * 0.2));
        name->setTextColor(black);
        name->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        name->setPosition(static_cast<float>(layout.textX), static_cast<float>(layout.nameTop));
        addChild(name, 3);
        layout.nameHeight = name->getContentSize().height;
    }
}

// The star row under the name, then the description in its scrolling box.
void IntroduceLayer::buildRatingAndDescription(const PageLayout& layout, const std::string& rateValue,
                                               const std::string& rateCount) {
    const double W = layout.W;
    const double H = layout.H;
    const bool isPad = layout.isPad;
    const engine::Color4B black(0, 0, 0, 255);
    const int starRowY =
        static_cast<int>(layout.nameTop - layout.nameHeight - H * 0.02 - layout.statusOffset * 0.2);
    // The star picture sets the row's pitch and the gap to the description.
    buildStarRow(layout.textX, static_cast<float>(starRowY), static_cast<int>(layout.starSize.width * 1.1),
                 rateValue, rateCount);

    const double starHeight = layout.starSize.height;
    const int descTop = static_cast<int>(starRowY - starHeight - H * 0.04 - layout.statusOffset * 0.2);
    engine::Label* description = engine::Label::createWithTTF(
        field(appData, "description"), PackDescription::Font::kText, isPad ? 46 : 28,
        float(static_cast<int>(W * (isPad ? 0.84 : 0.9))), engine::TextHAlignment::LEFT);
    if (description) {
        description->setTextColor(black);
        description->setLineHeight(static_cast<float>(H * 0.035));
        addDescriptionBox(description, W * (isPad ? 0.08 : 0.05), descTop,
                          static_cast<int>(H * (kGetItTop + kDescriptionGap)));
    }
}

void IntroduceLayer::buildGetIt(const PageLayout& layout) {
    engine::MenuItemImage* getItItem =
        engine::MenuItemImage::create(FielManagementPath(PackDescription::Picture::kGetIt),
                                      FielManagementPath(PackDescription::Picture::kGetIt),
                                      [this](engine::Ref* sender) { getItCallback(sender); });
    engine::Menu* getItMenu = engine::Menu::create();
    if (getItItem) {
        getItItem->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        getItItem->setPosition(static_cast<float>(layout.W * 0.5), static_cast<float>(layout.H * kGetItTop));
        getItMenu->addChild(getItItem);
    }
    getItMenu->setPosition(0, 0);
    addChild(getItMenu, 3);
}

void IntroduceLayer::listenToKeys() {
    engine::EventListenerKeyboard* keyListener = engine::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](engine::KeyCode keyCode, engine::Event* event) {
        onKeyReleased(keyCode, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener,
                                                                                                  this);
}

void IntroduceLayer::addDescriptionBox(engine::Label* description, double left, double top, double bottom) {
    // The text scrolls in a box from its top down to just above the get-it
    // button; a text that fits stays put at the top of the box.
    const engine::Size text = description->getContentSize();
    const engine::Size view(description->getMaxLineWidth(), static_cast<float>(std::max(0.0, top - bottom)));
    engine::Layer* content = engine::Layer::create();
    engine::ScrollView* box = content ? engine::ScrollView::create(view, content) : nullptr;
    if (!box) {
        return;
    }
    const float contentHeight = std::max(text.height, view.height);
    content->setContentSize(engine::Size(view.width, contentHeight));
    description->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    description->setPosition(0, contentHeight);
    content->addChild(description);
    box->setDirection(engine::ScrollView::Direction::VERTICAL);
    box->setBounceable(false);
    box->setPosition(static_cast<float>(left), static_cast<float>(top - view.height));
    box->setContentOffset(engine::Vec2(0, view.height - contentHeight), false);
    // Only a text longer than its box takes the finger.
    box->setTouchEnabled(text.height > view.height);
    addChild(box, 3);
    descriptionBox = box;
}

void IntroduceLayer::buildStarRow(double starX, float starRowY, int starStep, std::string value,
                                  std::string count) {
    // A missing or unreadable store rating falls back to the catalogue's.
    if (value.empty() || count.empty() || value == "0" || count == " ") {
        const CatalogueRules::Rating own =
            CatalogueRules::splitCatalogueRating(field(appData, "ratings_android"));
        value = own.value;
        count = own.count;
    }
    // Text that does not parse counts as 0: five grey stars.
    const float rating = std::strtof(value.c_str(), nullptr);

    const double W = engine::Director::getInstance()->getWinSize().width;
    const bool isPad = ManagementCenter::GetInstance()->isTabletLayout();

    for (int j = 0; j < 5; ++j) {
        const char* picture = PackDescription::Picture::kGrayStar;
        if (static_cast<float>(j + 1) <= rating) {
            picture = PackDescription::Picture::kYellowStar;
        } else if (static_cast<float>(j) < rating) {
            picture = PackDescription::Picture::kHalfStar;
        }
        engine::Sprite* star = engine::Sprite::create(FielManagementPath(picture));
        if (star) {
            star->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            star->setPosition(static_cast<float>(starX + j * starStep), starRowY);
            addChild(star, 3);
        }
    }

    double countWidth = 0;
    engine::Label* countLabel = engine::Label::createWithTTF(
        "(" + formatCount(count) + ")", PackDescription::Font::kText, isPad ? 36 : 24,
        float(static_cast<int>(W * 0.5)), engine::TextHAlignment::CENTER);
    if (countLabel) {
        countLabel->setTextColor(engine::Color4B(141, 141, 144, 255));
        countLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        countLabel->setPosition(static_cast<float>(starX + 5 * starStep + W * 0.01), starRowY);
        addChild(countLabel, 3);
        countWidth = countLabel->getContentSize().width;
    }

    engine::Sprite* freeBadge = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kFree));
    if (freeBadge) {
        freeBadge->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        freeBadge->setPosition(static_cast<float>(starX + 5 * starStep + countWidth + W * 0.03), starRowY);
        addChild(freeBadge, 3);
    }
}

void IntroduceLayer::onKeyReleased(engine::KeyCode keyCode, engine::Event* /*event*/) {
    engine::log("KeyCode%d", static_cast<int>(keyCode));
    // A dialog on top takes the key (or none); a page already going is left to go.
    if (keyCode != engine::KeyCode::BACK || !ScreenStack::isTop(this) ||
        ScreenStack::stateOf(this) == ScreenStack::State::kGoing) {
        return;
    }
    engine::log("====KeyCode4444");
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    slideOut();
}

void IntroduceLayer::backCallback(engine::Ref* /*sender*/) {
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    StorageCenter::GetInstance()->setIntroduceLayerOpenStatus(false);
    slideOut();
}

void IntroduceLayer::slideOut() {
    // The "copied" notice lies on the scene, over whatever this page uncovers.
    if (sharePopup) {
        sharePopup->hideNotice();
    }
    const float W = engine::Director::getInstance()->getWinSize().width;
    // From wherever the page is, also part-way through its slide-in.
    ScreenStack::slide(this, engine::Vec2(W, 0), kSlideSeconds, ScreenStack::State::kGoing,
                       [this] { backCallback11(); });
}

void IntroduceLayer::backCallback11() {
    StorageCenter::GetInstance()->setIntroduceLayerOpenStatus(false);
    closePage();
}

void IntroduceLayer::closePage() {
    // Its dialogs go with the page, so none covers a story page any more.
    StorageCenter::GetInstance()->setIntroduceLayerPopupStatus(false);
    toumingSprite = nullptr;
    backItem = nullptr;
    likeItem = nullptr;
    shareItem = nullptr;
    if (sharePopup) {
        sharePopup->release();
    }
    sharePopup = nullptr;
    removeAllChildrenWithCleanup(true);
    // Off the scene too: the cleanup stops every timer and action of the page,
    // and closed pages do not pile up on the scene.
    removeFromParentAndCleanup(true);
}

engine::Vec2 IntroduceLayer::sheetPlace(bool up) const {
    return engine::Vec2(0, up ? static_cast<float>(sharePopupHeight + bottomStatusHeight) : 0.f);
}

void IntroduceLayer::likeCallback(engine::Ref* /*sender*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    const std::string appid = field(appData, "appid");
    if (storage->getLikeStatus(appid)) {
        if (likeItem) {
            likeItem->setNormalImage(
                engine::Sprite::create(FielManagementPath(PackDescription::Picture::kGray)));
            likeItem->setSelectedImage(
                engine::Sprite::create(FielManagementPath(PackDescription::Picture::kGray)));
        }
        storage->setLikeStatus(false, appid);
        // The prompt was offered for the like just taken back.
        unschedule("likeCallback11");
        return;
    }
    if (likeItem) {
        likeItem->setNormalImage(
            engine::Sprite::create(FielManagementPath(PackDescription::Picture::kPinkStar)));
        likeItem->setSelectedImage(
            engine::Sprite::create(FielManagementPath(PackDescription::Picture::kPinkStar)));
    }
    storage->setLikeStatus(true, appid);
    AndroidThirdPartyManager::GetInstance()->like_item(AndroidThirdPartyManager::getStoryCode(appData));
    // Offered only until the prompt has been answered once.
    if (storage->getNotiStatus() != PromptStatus::kPending) {
        scheduleOnce([this](float dt) { likeCallback11(dt); }, "likeCallback11", 0.7f);
    }
}

void IntroduceLayer::likeCallback11(float /*dt*/) {
    // A page on its way out offers nothing, and a dialog may be up already
    // (the share sheet): the offer is dropped, to be made again at the next like.
    if (!ScreenStack::acts(this)) {
        return;
    }
    if (toumingSprite) {
        toumingSprite->setVisible(true);
    }
    AndroidThirdPartyManager::GetInstance()->push_notification_popup();
    DialogSlot::raise(this, PopupType::kLikePopup, DialogSlot::Opener::kStoryPage);
    schedule([this](float dt) { getPopupRemove(dt); }, "getPopupRemove", 0.1f, engine::Node::REPEAT_FOREVER,
             0.1f);
}

void IntroduceLayer::shareCallback(engine::Ref* /*sender*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (!ScreenStack::isTop(this)) {
        engine::log("getIntroduceLayerPopupStatus ======== true");
        return;
    }
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    isSharePopupOpen = true;
    storage->setIntroduceLayerPopupStatus(true);

    // A sheet that has gone down and left is let go of here.
    if (sharePopup) {
        sharePopup->release();
    }
    sharePopup = SharePopupLayer::createLayer();
    if (sharePopup) {
        sharePopup->retain();
        addChild(sharePopup, 30);
    }

    AndroidThirdPartyManager::GetInstance()->share(AndroidThirdPartyManager::getStoryCode(appData));

    if (sharePopup) {
        ScreenStack::slide(sharePopup, sheetPlace(true), kSlideSeconds, ScreenStack::State::kOpening);
    }
    if (toumingSprite) {
        toumingSprite->setVisible(true);
        toumingSprite->setOpacity(0);
    }
    schedule([this](float dt) { shareCallback11(dt); }, "shareCallback11", 0.04f, 4, 0.0f);
    schedule([this](float dt) { getPopupRemove(dt); }, "getPopupRemove", 0.1f, engine::Node::REPEAT_FOREVER,
             0.1f);
}

void IntroduceLayer::shareCallback11(float /*dt*/) {
    // Five ticks take the opacity through 51, 102, 153, 204 and 255. The sum then returns to 0, so
    // the next sheet starts its fade from the beginning.
    fadeOpacity += 51;
    if (toumingSprite) {
        toumingSprite->setOpacity(static_cast<uint8_t>(fadeOpacity % 256));
    }
    if (fadeOpacity == 255) {
        fadeOpacity = 0;
    }
}

void IntroduceLayer::getItCallback(engine::Ref* /*sender*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (!ScreenStack::acts(this)) {
        return;
    }
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);
    AndroidThirdPartyManager::GetInstance()->StoryGitIt(
        AndroidThirdPartyManager::getStoryCodeAsStored(appData));
    InterfaceAndroidForRateUs::GetInstance()->openRateURl(field(appData, "bundleid_android"));
    // The first rate prompt is owed only once in the app's life.
    if (storage->getGitItStatus() != PromptStatus::kAcknowledged) {
        storage->setGitItStatus(PromptStatus::kPending);
    }
    storage->setGotoStoreAndBackHomeStatus(PromptStatus::kPending);
    schedule([this](float dt) { getItCallback11(dt); }, "getItCallback11", 0.01f,
             engine::Node::REPEAT_FOREVER, 0.01f);
}

void IntroduceLayer::getItCallback11(float /*dt*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (storage->getGotoStoreAndBackHomeStatus() != PromptStatus::kAcknowledged) {
        return;
    }
    unschedule("getItCallback11");
    storage->setGotoStoreAndBackHomeStatus(PromptStatus::kIdle);
    storage->setIntroduceLayerOpenStatus(false);
    // Gone at once: no tap closed it, so there is nothing to absorb.
    closePage();
}

void IntroduceLayer::getPopupRemove(float /*dt*/) {
    // Waits while a dialog over the page is opening or up.
    if (ScreenStack::coveredAbove(this)) {
        return;
    }
    unschedule("getPopupRemove");
    if (isSharePopupOpen) {
        isSharePopupOpen = false;
        if (SharePopupLayer* sheet = sharePopup) {
            ScreenStack::slide(sheet, sheetPlace(false), 0.1f, ScreenStack::State::kGoing,
                               [sheet] { sheet->wentDown(); });
        }
    }
    scheduleOnce([this](float dt) { setToumingisFalse(dt); }, "setToumingisFalse", 0.1f);
}

void IntroduceLayer::setToumingisFalse(float /*dt*/) {
    // Hides the cover but keeps it as a child of the page, ready for the next dialog.
    if (toumingSprite) {
        toumingSprite->setVisible(false);
    }
}
