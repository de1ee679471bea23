#include "Home/FeaturedLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "Config/CatalogueRules.h"
#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/ResourcePath.h"
#include "Dialogs/DialogSlot.h"
#include "Dialogs/ScreenStack.h"
#include "Home/DisplayAreaLayer.h"
#include "Home/HitTest.h"
#include "Home/StoryOpening.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Storage/StorageCenter.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

int _sequenceNum = 0;
engine::Layer* scrollLayer = nullptr;

namespace {

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

}  // namespace

FeaturedLayer* FeaturedLayer::createLayer() {
    return engine::initOrRelease(new (std::nothrow) FeaturedLayer());
}

std::string FeaturedLayer::FielManagementPath(const std::string& name) { return ResourcePath::screen(name); }
std::string FeaturedLayer::FielManagementConmmonPath(const std::string& name) {
    return ResourcePath::common(name);
}

bool FeaturedLayer::isPad() const { return ManagementCenter::GetInstance()->isTabletLayout(); }

void FeaturedLayer::featureEnd() {}

void FeaturedLayer::setFeatureDelegare(DisplayAreaLayer* delegate) { featureDelegate = delegate; }

// The carousel's measures while init() builds it: the window, the layout,
// the featured stories, the gap between pages (G), the margin (M) and the
// height of the scroll band (CH).
struct FeaturedLayer::CarouselLayout {
    double W = 0;
    double H = 0;
    bool pad = false;
    std::vector<std::string> pictures;
    AppList featured;
    int G = 0;
    int M = 0;
    int CH = 0;
};

bool FeaturedLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    heldTicks = 0;
    currentPage = 2;
    idleTime = 0.f;
    sliding = false;
    held = false;
    touchOutside = false;

    CarouselLayout layout;
    const engine::Size win = windowSize();
    layout.W = win.width;
    layout.H = win.height;
    layout.pad = isPad();

    measurePages(layout);
    if (!buildScrollView(layout)) return false;
    buildPages(layout);
    listenToTouches();

    schedule([this](float dt) { slideBySelf(dt); }, "slideBySelf", 1.0f, engine::Node::REPEAT_FOREVER, 1.0f);
    return true;
}

// The bar's room, the pages' width from the first featured picture, their
// pitch and the band they scroll in.
void FeaturedLayer::measurePages(CarouselLayout& layout) {
    const double W = layout.W;
    const double H = layout.H;
    // Only measured, for the carousel's place under the bar and its touch band.
    const bool androidVesion = AndroidThirdPartyManager::GetInstance()->getAndroidVesion();
    engine::Sprite* nav = engine::Sprite::create(FielManagementPath(
        androidVesion ? PackDescription::Picture::kNav : PackDescription::Picture::kAndroidNav));
    if (nav) {
        nav->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        nav->setPosition(static_cast<float>(W / 2), static_cast<float>(H));
        navSize = nav->getContentSize();
    }

    layout.pictures = FileManagement::GetInstance()->getFeaturedPicSource();
    layout.featured = FileManagement::GetInstance()->getFeaturedSource();
    const std::vector<std::string>& pictures = layout.pictures;
    pageCount = static_cast<int>(pictures.size());
    // Without featured stories there is no page to measure.
    if (pageCount > 0) {
        engine::Sprite* first =
            engine::Sprite::create(CatalogueRules::storyPicturePath("feature_pic", pictures[0]));
        if (first) {
            pictureWidth = static_cast<int>(first->getContentSize().width);
        }
    }
    engine::Sprite* shadow =
        engine::Sprite::create(FielManagementConmmonPath(PackDescription::Picture::kCarouselShadow));
    if (shadow) {
        shadowHeight = static_cast<int>(shadow->getContentSize().height);
    }
    layout.G = pictureWidth / 15;
    pagePitch = pictureWidth + layout.G;
    layout.M = static_cast<int>((W - pictureWidth - 2.0 * layout.G) / 2);
    layout.CH = static_cast<int>(shadowHeight * 1.06);
}

// The pages' container in its horizontal scroll view, on the first real page.
bool FeaturedLayer::buildScrollView(const CarouselLayout& layout) {
    const double W = layout.W;
    const double H = layout.H;
    const int G = layout.G;
    const int M = layout.M;
    const int CH = layout.CH;
    engine::Layer* container = engine::Layer::create();
    if (!container) {
        return false;
    }
    scrollLayer = container;
    container->setContentSize(
        engine::Size(static_cast<float>(2.0 * M + static_cast<double>(pageCount) * pagePitch + G),
                     static_cast<float>(CH)));
    container->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    container->setPosition(static_cast<float>(W / 2), static_cast<float>(shadowHeight));

    scrollView =
        engine::ScrollView::create(engine::Size(static_cast<float>(W), static_cast<float>(CH)), container);
    if (!scrollView) {
        return false;
    }
    scrollView->setDelegate(this);
    scrollView->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    scrollView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    scrollView->setPosition(0, static_cast<float>(H - CH - navSize.height));
    addChild(scrollView, 30);
    scrollView->setContentOffset(engine::Vec2(static_cast<float>(-2 * pagePitch), 0), false);

    return true;
}

// Each page's shadow, picture and badge, the wrap-around copies included.
void FeaturedLayer::buildPages(const CarouselLayout& layout) {
    const double W = layout.W;
    const double H = layout.H;
    const bool pad = layout.pad;
    const std::vector<std::string>& pictures = layout.pictures;
    const AppList& featured = layout.featured;
    engine::Layer* container = scrollLayer;
    const int n = static_cast<int>(featured.size());
    pagePictures.assign(static_cast<size_t>(pageCount), nullptr);
    for (int i = 0; i < pageCount; ++i) {
        const float x = static_cast<float>(W * 0.5 + static_cast<double>(i) * pagePitch);

        engine::Sprite* pageShadow =
            engine::Sprite::create(FielManagementConmmonPath(PackDescription::Picture::kCarouselShadow));
        if (pageShadow) {
            pageShadow->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
            pageShadow->setTag(101 + i);
            pageShadow->setPosition(x, static_cast<float>(H * (pad ? 0.002 : 0.003) + shadowHeight));
            container->addChild(pageShadow, 10);
        }

        engine::Sprite* picture =
            engine::Sprite::create(CatalogueRules::storyPicturePath("feature_pic", pictures[i]));
        if (!picture) {
            continue;
        }
        picture->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        picture->setTag(101 + i);
        picture->setPosition(x, static_cast<float>(H * (pad ? 0.003 : 0.004) + shadowHeight));
        container->addChild(picture, 10);
        pagePictures[static_cast<size_t>(i)] = picture;

        // Page i shows featured record i - 2, the wrap-around copies taken
        // modulo the list so a single story never reads past it.
        if (n == 0) {
            continue;
        }
        const AppRecord& record = featured[static_cast<size_t>(((i - 2) % n + n) % n)];
        const std::string badgeName = StoryOpening::badgePicture(record);
        engine::Sprite* badge =
            badgeName.empty() ? nullptr : engine::Sprite::create(FielManagementPath(badgeName));
        if (badge) {
            const engine::Size& own = picture->getContentSize();
            badge->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            badge->setPosition(static_cast<float>(-0.01 * own.width), static_cast<float>(0.96 * own.height));
            picture->addChild(badge);
        }
    }
}

// Not swallowed: the grid sees the same touches.
void FeaturedLayer::listenToTouches() {
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
}

void FeaturedLayer::setFeatureHuaDongXukeFalse() {
    touchWanted = false;
    refreshTouchSwitch();
}

void FeaturedLayer::setFeatureHuaDongXukeTure() {
    touchWanted = true;
    refreshTouchSwitch();
}

void FeaturedLayer::refreshTouchSwitch() {
    if (scrollView) {
        scrollView->setTouchEnabled(touchWanted && !ScreenStack::isHomeCovered());
    }
}

int FeaturedLayer::gridOffset() const {
    // Read from the grid as it is drawn now: the stored report lags behind a
    // spring-back or a fling that ends after it.
    return featureDelegate ? featureDelegate->gridOffsetFromRest()
                           : StorageCenter::GetInstance()->getDisplayscrollViewContentOff();
}

double FeaturedLayer::bandBottom() const {
    const double H = windowSize().height;
    const int m = static_cast<int>(H * 0.03);
    return H - navSize.height - shadowHeight - m + gridOffset();
}

double FeaturedLayer::bandTop() const {
    const double H = windowSize().height;
    const int m = static_cast<int>(H * 0.03);
    return H - navSize.height - m + gridOffset();
}

void FeaturedLayer::slideBySelf(float /*dt*/) {
    // Nothing to page without featured stories.
    if (pageCount == 0 || !scrollView) {
        return;
    }
    idleTime += 1;
    if (held) {
        heldTicks += 1;
        if (heldTicks > 2) {
            heldTicks = 0;
            held = false;
        }
        return;
    }
    if (idleTime < 3) {
        return;
    }
    idleTime = 0;
    if (sliding) {
        return;
    }
    sliding = true;
    currentPage += 1;
    if (currentPage == pageCount - 2) {
        // Past the last real page: stand on the identical copy before the
        // first one, then slide on to the first.
        scrollView->setContentOffset(engine::Vec2(static_cast<float>(-pagePitch), 0), false);
        currentPage = 2;
    }
    scrollView->setContentOffsetInDuration(engine::Vec2(static_cast<float>(-currentPage * pagePitch), 0),
                                           0.8f);
    _sequenceNum = currentPage;
    scheduleOnce([this](float dt) { setSlideStatusFalse(dt); }, "setSlideStatusFalse", 0.8f);
}

void FeaturedLayer::correctPicPostion(float /*dt*/) {
    idleTime = 0;
    if (!scrollView) {
        return;
    }
    scrollView->setContentOffsetInDuration(engine::Vec2(static_cast<float>(-currentPage * pagePitch), 0),
                                           0.3f);
    if (currentPage == 1) {
        currentPage = pageCount - 3;
        _sequenceNum = pageCount - 3;
    } else if (currentPage == pageCount - 2) {
        currentPage = 2;
        _sequenceNum = 2;
    } else {
        _sequenceNum = currentPage;
    }
    scheduleOnce([this](float dt) { setSlideStatusFalse(dt); }, "setSlideStatusFalse", 0.3f);
}

void FeaturedLayer::setSlideStatusFalse(float /*dt*/) {
    // After a wrap the copy on screen is swapped for its identical real page.
    // A finger dragging the carousel holds it off the copy's place, where the
    // swap would be seen; its touch end settles the carousel instead.
    if (scrollView && pageCount > 0 && !scrollView->isDragging()) {
        if (currentPage == pageCount - 3) {
            scrollView->setContentOffset(engine::Vec2(static_cast<float>(-(pageCount - 3) * pagePitch), 0),
                                         false);
        }
        if (currentPage == 2) {
            scrollView->setContentOffset(engine::Vec2(static_cast<float>(-2 * pagePitch), 0), false);
        }
    }
    StorageCenter* storage = StorageCenter::GetInstance();
    if (storage->getRemoveFeatureDraggingStatus()) {
        storage->setRemoveFeatureDraggingStatus(false);
        setFeatureHuaDongXukeTure();
    }
    sliding = false;
    held = false;
    restOnWholePage();
}

bool FeaturedLayer::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    // Covered by the side menu, a story page, the privacy page or a prompt.
    if (ScreenStack::isHomeCovered()) {
        return false;
    }
    StorageCenter* storage = StorageCenter::GetInstance();
    const engine::Vec2 p = touch->getLocation();
    const int y = static_cast<int>(p.y);
    // Judged where the finger came down: the grid may carry the band to the
    // finger while it is held.
    touchBeganInBand = y >= bandBottom() && y <= bandTop();
    if (!touchBeganInBand) {
        // A touch that starts on the grid must not page the carousel.
        touchOutside = true;
        storage->setRemoveFeatureDraggingStatus(true);
        setFeatureHuaDongXukeFalse();
    }
    // Every touch is judged from its own begin point, also one that lands
    // during a page change; a swipe then goes on from the page it saw.
    held = true;
    idleTime = 0;
    touchBeginX = static_cast<int>(p.x);
    touchBeginY = y;
    touchBeginPage = sliding ? pageNearestOffset() : currentPage;
    touchedPage = pictureAt(p);
    return true;
}

void FeaturedLayer::onTouchMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    if (scrollView && scrollView->isDragging()) {
        // The grid holds still while the carousel is swiped.
        if (featureDelegate) {
            featureDelegate->setDisPlayHuaDongXukeFalse();
        }
        StorageCenter::GetInstance()->setRemoveDisplayDraggingStatus(true);
    }
}

void FeaturedLayer::releaseTouchSwitches() {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (storage->getRemoveFeatureDraggingStatus() && touchOutside) {
        storage->setRemoveFeatureDraggingStatus(false);
        setFeatureHuaDongXukeTure();
    }
    touchOutside = false;
    // Whatever way the touch ends, the grid can be dragged again.
    if (storage->getRemoveDisplayDraggingStatus()) {
        storage->setRemoveDisplayDraggingStatus(false);
        if (featureDelegate) {
            featureDelegate->setDisPlayHuaDongXukeTure();
        }
    }
}

void FeaturedLayer::onTouchCancelled(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    releaseTouchSwitches();
    restOnWholePage();
}

int FeaturedLayer::pageNearestOffset() const {
    if (!scrollView || pagePitch <= 0 || pageCount == 0) {
        return currentPage;
    }
    const int i =
        static_cast<int>(std::lround(-scrollView->getContentOffset().x / static_cast<float>(pagePitch)));
    return std::max(0, std::min(pageCount - 1, i));
}

int FeaturedLayer::realPageOf(int page) const {
    // Pages 0, 1 and the last two repeat real pages n apart (n = count - 4).
    const int n = pageCount - 4;
    if (n <= 0) {
        return page;
    }
    while (page < 2) page += n;
    while (page > pageCount - 3) page -= n;
    return page;
}

int FeaturedLayer::pictureAt(const engine::Vec2& p) const {
    // The home's bar is drawn over the carousel once the grid carries it up.
    if (p.y > windowSize().height - navSize.height) {
        return 0;
    }
    for (size_t i = 0; i < pagePictures.size(); ++i) {
        if (HitTest::drawnAt(pagePictures[i], p)) {
            return realPageOf(static_cast<int>(i));
        }
    }
    return 0;
}

void FeaturedLayer::restOnWholePage() {
    // A drag that did not page, or that stopped a page change, leaves the
    // carousel between pages: it settles on the current one.
    if (!scrollView || pageCount == 0 || scrollView->isAnimatingOffset() || scrollView->isDragging()) {
        return;
    }
    // A fling left by the finger would carry it off even from its page.
    const float target = static_cast<float>(-currentPage * pagePitch);
    if (scrollView->getContentOffset().x != target || scrollView->isScrolling()) {
        scrollView->setContentOffsetInDuration(engine::Vec2(target, 0), 0.3f);
    }
}

void FeaturedLayer::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    StorageCenter* storage = StorageCenter::GetInstance();
    if (ScreenStack::isHomeCovered()) {
        releaseTouchSwitches();
        return;
    }
    if (storage->getRemoveFeatureDraggingStatus() && touchOutside) {
        storage->setRemoveFeatureDraggingStatus(false);
        setFeatureHuaDongXukeTure();
    }

    const engine::Size win = windowSize();
    const double W = win.width;
    const double H = win.height;
    const engine::Vec2 p = touch->getLocation();
    const bool draggingFlag = storage->getRemoveFeatureDraggingStatus();

    // One page per swipe, however far the finger went.
    bool swiped = false;
    if (std::fabs(p.x - float(touchBeginX)) > W * 0.05 && !draggingFlag && !touchOutside && pageCount > 0) {
        // During an auto slide the swipe goes on from the page it began on;
        // a wrap-around copy stands for its real page, swapped in unseen.
        if (sliding && scrollView) {
            const int base = realPageOf(touchBeginPage);
            if (base != touchBeginPage) {
                const engine::Vec2 off = scrollView->getContentOffset();
                scrollView->setContentOffset(
                    engine::Vec2(off.x - static_cast<float>((base - touchBeginPage) * pagePitch), off.y),
                    false);
            }
            currentPage = base;
        }
        if (p.x > float(touchBeginX)) {
            currentPage -= 1;
        } else {
            currentPage += 1;
        }
        setFeatureHuaDongXukeFalse();
        storage->setRemoveFeatureDraggingStatus(true);
        scheduleOnce([this](float dt) { correctPicPostion(dt); }, "correctPicPostion", 0.01f);
        swiped = true;
    }
    releaseTouchSwitches();
    if (!swiped) {
        restOnWholePage();
    }

    const int ex = static_cast<int>(p.x);
    const int ey = static_cast<int>(p.y);
    if (ey > H - navSize.height) {
        return;
    }
    const bool tap = std::abs(touchBeginX - ex) < W * 0.05 && std::abs(touchBeginY - ey) < H * 0.05 &&
                     storage->getPopupInHomeStatus() != PromptStatus::kPending;
    // A tap in the band lets the auto slide go on, whatever it lands on.
    if (tap && touchBeganInBand && ey > bandBottom() && ey < bandTop()) {
        held = false;
    }
    // It opens the story whose picture was drawn under the finger when it
    // came down (during a page change, the one passing there); between and
    // beside the pictures, none.
    if (tap && touchedPage != 0) {
        const int opened = touchedPage;
        char line[128];
        std::snprintf(line, sizeof line, "FeaturedLayer::你选择了第%d张图片\n跳转", opened - 1);
        StoryOpening::openStory(opened + 99, line);
    }
}
