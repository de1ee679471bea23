#include "Home/DisplayAreaLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Config/CatalogueRules.h"
#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Config/PlayBackgurounMusic.h"
#include "Config/ResourcePath.h"
#include "Dialogs/DialogSlot.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Home/FeaturedLayer.h"
#include "Home/HitTest.h"
#include "Home/StoryOpening.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Storage/StorageCenter.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"

engine::Layer* disScrollLayer = nullptr;

namespace {

const char* const kFont = PackDescription::Font::kText;
// A cell's name takes at most this many lines, the last one cut with an
// ellipsis: two fit between a cover and the next row's in both layouts.
const int kNameLines = 2;
const engine::Color4B kBlack(0, 0, 0, 255);

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

}  // namespace

DisplayAreaLayer* DisplayAreaLayer::createLayer() {
    return engine::initOrRelease(new (std::nothrow) DisplayAreaLayer());
}

std::string DisplayAreaLayer::FielManagementPath(const std::string& name) {
    return ResourcePath::screen(name);
}
std::string DisplayAreaLayer::FielManagementCommonPath(const std::string& name) {
    return ResourcePath::common(name);
}
std::string DisplayAreaLayer::FielManagementCommonUIPath(const std::string& name) {
    return ResourcePath::commonUI(name);
}

bool DisplayAreaLayer::isPad() const { return ManagementCenter::GetInstance()->isTabletLayout(); }

// The grid's measures while init() builds it: the window, the layout, the
// margins (T top, B bottom, S the status bar), and where the content rests.
struct DisplayAreaLayer::GridLayout {
    double W = 0;
    double H = 0;
    bool pad = false;
    float S = 0;
    double T = 0;
    double B = 0;
    double rollH = 0;
    // The content's height above the carousel: the rows, the base, the padding.
    double R = 0;
    double restY = 0;
};

bool DisplayAreaLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    lastSampledOffset = 10000;
    GridLayout layout;
    layout.pad = isPad();
    columns = layout.pad ? 4 : 3;

    const engine::Size win = windowSize();
    layout.W = win.width;
    layout.H = win.height;

    AndroidThirdPartyManager* bridge = AndroidThirdPartyManager::GetInstance();
    headerMargin = static_cast<int>(layout.H * 0.12);
    bottomInset = static_cast<int>(layout.H * bridge->getBottomStatusHeight());
    layout.S =
        bridge->getAndroidVesion() ? 0.f : static_cast<float>(layout.H * bridge->getstatusBarHeightInHome());
    layout.T = headerMargin;
    layout.B = bottomInset;

    measureCells(layout);
    if (!buildScrollView(layout)) return false;
    buildCarousel(layout);
    buildHeader(layout);
    addGridCells(layout.H, layout.S);
    listenToTouches();

    schedule([this](float dt) { initPointsPic(dt); }, "initPointsPic", 0.04f, engine::Node::REPEAT_FOREVER,
             0.01f);
    schedule([this](float dt) { holdStillWhileCovered(dt); }, "holdStillWhileCovered", 0.f,
             engine::Node::REPEAT_FOREVER, 0.f);
    schedule([this](float) { showCellsNearTheScreen(); }, "showCellsNearTheScreen", 0.f,
             engine::Node::REPEAT_FOREVER, 0.f);
    return true;
}

// The bar's room, the cells' size and spacing from the first cover, and the
// offset the content rests at.
void DisplayAreaLayer::measureCells(GridLayout& layout) {
    const bool pad = layout.pad;
    const double sx = pad ? 1.0 : 0.646;
    const double sy = pad ? 1.0 : 0.66;
    const double W = layout.W;
    const double H = layout.H;
    const double T = layout.T;
    const double B = layout.B;

    // Only measured: the grid leaves room for the home scene's bar.
    engine::Sprite* nav = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kNav));
    if (nav) {
        nav->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        nav->setPosition(static_cast<float>(W / 2), static_cast<float>(H));
        navSize = nav->getContentSize();
    }

    coverPictures = FileManagement::GetInstance()->getDisplayAreaPicSource();
    const int count = static_cast<int>(coverPictures.size());
    rows = count / columns + (count % columns ? 1 : 0);

    // Every cell takes the first cover's size; without covers there is no
    // cell to measure, and the grid part stays empty.
    if (count > 0) {
        engine::Sprite* firstCover =
            engine::Sprite::create(CatalogueRules::storyPicturePath("cover_pic", coverPictures[0]));
        if (firstCover) {
            coverSize = firstCover->getContentSize();
        }
    }
    engine::Sprite* roll =
        engine::Sprite::create(FielManagementCommonPath(PackDescription::Picture::kPullDown));
    if (roll) {
        rollSize = roll->getContentSize();
    }
    cellHeight = static_cast<int>(coverSize.height * sy);
    cellWidth = static_cast<int>(coverSize.width * sx);
    const int P = static_cast<int>(cellHeight * 1.33);
    base = static_cast<int>(cellHeight * 0.4);
    gap = static_cast<int>((W - columns * static_cast<double>(cellWidth)) / (columns + 1));
    const double E = base;
    const double rollH = rollSize.height;
    layout.rollH = rollH;
    // The resting offset of the formula puts the carousel under the bar for
    // any number of rows, but it is only reachable while it is no higher than
    // -T, the bottom margin's spring target: a short catalogue's content sits
    // lower in a container padded below its last row, so that it rests, and
    // springs back, where a long one does.
    const double gridR = static_cast<double>(rows) * P + E;
    double restY = pad ? -(gridR - H * 0.58 + T + B) : -(gridR - H * 0.636 + rollH * 0.08 + T + B);
    restPadding = 0;
    if (restY > -T) {
        restPadding = restY + T;
        restY = -T;
    }
    layout.restY = restY;
    layout.R = gridR + restPadding;
}

// The container of the grid and the carousel in its vertical scroll view,
// at the resting offset.
bool DisplayAreaLayer::buildScrollView(const GridLayout& layout) {
    const double W = layout.W;
    const double H = layout.H;
    const double T = layout.T;
    const double B = layout.B;
    engine::Layer* container = engine::Layer::create();
    if (!container) {
        return false;
    }
    disScrollLayer = container;
    const double containerH = layout.rollH * 1.1 + layout.R + 2 * T + B;
    container->setContentSize(engine::Size(static_cast<float>(W), static_cast<float>(containerH)));
    container->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    container->setPosition(static_cast<float>(W / 2), static_cast<float>(containerH));

    scrollView = engine::ScrollView::create(
        engine::Size(static_cast<float>(W), static_cast<float>(H - navSize.height * 0.98)), container);
    if (!scrollView) {
        return false;
    }
    scrollView->setDelegate(this);
    scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    scrollView->setBounceable(false);
    scrollView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    scrollView->setPosition(0, 0);
    addChild(scrollView, 30);

    scrollView->setContentOffset(engine::Vec2(0, static_cast<float>(layout.restY)), false);
    topOffset = static_cast<int>(layout.restY);
    restOffset = layout.restY;
    return true;
}

void DisplayAreaLayer::buildCarousel(const GridLayout& layout) {
    featuredLayer = FeaturedLayer::createLayer();
    if (!featuredLayer) return;
    const double H = layout.H;
    const double R = layout.R;
    const double T = layout.T;
    const double B = layout.B;
    featuredLayer->setFeatureDelegare(this);
    featuredLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const double featuredY = layout.pad ? R - H * 0.595 + T + B : R - H * 0.663 + layout.rollH * 0.1 + T + B;
    featuredLayer->setPosition(0, static_cast<float>(featuredY));
    disScrollLayer->addChild(featuredLayer);
}

// Between the carousel and the grid: the page indicator, the line, the
// block and the "STORIES" title.
void DisplayAreaLayer::buildHeader(const GridLayout& layout) {
    const bool pad = layout.pad;
    const double W = layout.W;
    const double H = layout.H;
    const double R = layout.R;
    const double T = layout.T;
    const double B = layout.B;
    const float S = layout.S;
    engine::Node* container = disScrollLayer;
    pageIndicator = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kPoint1));
    if (pageIndicator) {
        pageIndicator->setPosition(static_cast<float>(W / 2),
                                   static_cast<float>(R + H * 0.031 + T + S * 0.45 + B));
        container->addChild(pageIndicator, 3);
    }
    shownIndicatorPage = 2;

    engine::Sprite* line = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kLine));
    if (line) {
        line->setPosition(static_cast<float>(W / 2), static_cast<float>(R - H * 0.013 + T + B));
        container->addChild(line, 10);
        line->setVisible(false);
    }

    engine::Sprite* block = engine::Sprite::create(FielManagementPath(PackDescription::Picture::kBlock));
    if (block) {
        if (pad) {
            block->setPosition(static_cast<float>(W * 0.038),
                               static_cast<float>(R - H * 0.0345 + T + S * 0.65 + B));
        } else {
            block->setPosition(static_cast<float>(W * 0.05),
                               static_cast<float>(R - H * 0.0415 + T + S * 0.65 + B));
        }
        container->addChild(block, 10);
    }

    engine::Label* title = engine::Label::createWithTTF(
        "STORIES", kFont, pad ? 50 : 34, float(static_cast<int>(W * 0.5)), engine::TextHAlignment::LEFT);
    if (title) {
        title->setTextColor(kBlack);
        title->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        if (pad) {
            title->setPosition(static_cast<float>(W * 0.05),
                               static_cast<float>(R - H * 0.035 + T + S * 0.75 + B));
        } else {
            title->setPosition(static_cast<float>(W * 0.07),
                               static_cast<float>(R - H * 0.044 + T + S * 0.75 + B));
        }
        container->addChild(title, 30);
    }
}

// Not swallowed: the scroll view and the carousel see the same touches.
void DisplayAreaLayer::listenToTouches() {
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
}

void DisplayAreaLayer::addGridCells(double H, double S) {
    layoutH = H;
    layoutS = S;
    // Only the two texts a cell shows are kept of each record (a copy of a
    // record costs 2 KB a story).
    const FileManagement* catalogue = FileManagement::GetInstance();
    const std::vector<uint32_t>& places = catalogue->displayAreaPlaces();
    const size_t count = coverPictures.size();
    cellNames.assign(count, std::string());
    cellBadges.assign(count, std::string());
    for (size_t i = 0; i < count && i < places.size(); ++i) {
        cellNames[i] = catalogue->storyField(places[i], "name");
        cellBadges[i] = CatalogueRules::badgePicture(catalogue->storyField(places[i], "type"));
    }
    showCellsNearTheScreen();
}

void DisplayAreaLayer::fillCell(Cell& cell, int i) {
    const bool pad = isPad();
    const double sx = pad ? 1.0 : 0.646;
    const double sy = pad ? 1.0 : 0.66;
    const double H = layoutH, S = layoutS;
    const double T = headerMargin;
    const double B = bottomInset;
    const int P = static_cast<int>(cellHeight * 1.33);
    const double E = base;
    const int r = rows - 1 - i / columns;
    const int c = i % columns + 1;
    const double x = c * static_cast<double>(gap) + cellWidth * (c - 0.5);
    const double rowY = static_cast<double>(r) * P + E + restPadding;

    if (!cell.shadow)
        cell.shadow =
            engine::Sprite::create(FielManagementCommonPath(PackDescription::Picture::kCoverShadow));
    if (engine::Sprite* shadow = cell.shadow.get()) {
        shadow->setScale(static_cast<float>(sx), static_cast<float>(sy));
        shadow->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        shadow->setTag(101 + i);
        const double y = rowY - H * (pad ? 0.009 : 0.0185) + T + S * 0.6 + B;
        shadow->setPosition(static_cast<float>(x), static_cast<float>(y));
        disScrollLayer->addChild(shadow, 10);
    }

    // A cover whose picture is missing has no sprite, as when it is built
    // afresh.
    const std::string coverPath = CatalogueRules::storyPicturePath("cover_pic", coverPictures[size_t(i)]);
    if (cell.badge && cell.badge->getParent()) cell.badge->removeFromParentAndCleanup(false);
    if (!cell.cover || !cell.cover->setTexture(coverPath)) cell.cover = engine::Sprite::create(coverPath);
    if (engine::Sprite* cover = cell.cover.get()) {
        cover->setScale(static_cast<float>(sx), static_cast<float>(sy));
        cover->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        cover->setTag(101 + i);
        const double y = rowY + (pad ? H * 0.002 : -H * 0.007) + T + S * 0.6 + B;
        cover->setPosition(static_cast<float>(x), static_cast<float>(y));
        disScrollLayer->addChild(cover, 10);

        const std::string& badgeName = cellBadges[size_t(i)];
        if (!badgeName.empty() && (!cell.badge || !cell.badge->setTexture(FielManagementPath(badgeName))))
            cell.badge = engine::Sprite::create(FielManagementPath(badgeName));
        if (engine::Sprite* badge = badgeName.empty() ? nullptr : cell.badge.get()) {
            // Undo the cover's scale so the badge shows at its own size.
            badge->setScale(static_cast<float>(1 / sx), static_cast<float>(1 / sy));
            badge->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            const engine::Size& own = cover->getContentSize();
            badge->setPosition(static_cast<float>(-0.02 * own.width), static_cast<float>(0.96 * own.height));
            cover->addChild(badge);
        }
    }

    if (!cell.name)
        cell.name = engine::Label::createWithTTF(cellNames[size_t(i)], kFont, pad ? 36 : 22,
                                                 static_cast<float>(cellWidth), engine::TextHAlignment::LEFT);
    else
        cell.name->setString(cellNames[size_t(i)]);
    if (engine::Label* name = cell.name.get()) {
        name->setTextColor(kBlack);
        name->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        // Placed by its first line: a longer name takes a second line below
        // it, in the gap above the next row, never over its cover.
        name->setMaxLines(kNameLines);
        const double y = rowY - H * (pad ? 0.044 : 0.056) + cellHeight * 0.05 + T + S * 0.6 + B +
                         (name->getLineHeight() - name->getContentSize().height);
        name->setPosition(static_cast<float>(x), static_cast<float>(y));
        disScrollLayer->addChild(name, 10);
    }
}

void DisplayAreaLayer::showCellsNearTheScreen() {
    if (!disScrollLayer || !scrollView || columns <= 0) return;
    const int count = static_cast<int>(coverPictures.size());
    // Rows within a view's height above or below what the view shows: a
    // frame's scrolling never reaches a row without its cell.
    const double P = static_cast<int>(cellHeight * 1.33);
    const double viewH = scrollView->getViewSize().height;
    const double shownLo = -scrollView->getContentOffset().y;
    const double rowBase = base + restPadding + headerMargin + bottomInset + layoutS * 0.6;
    int first = 0, last = -1;
    if (count > 0 && P > 0) {
        const int lowRow = std::max(0, static_cast<int>(std::floor((shownLo - viewH - rowBase) / P)) - 1);
        const int highRow =
            std::min(rows - 1, static_cast<int>(std::ceil((shownLo + 2 * viewH - rowBase) / P)) + 1);
        if (lowRow <= highRow) {
            first = (rows - 1 - highRow) * columns;
            last = std::min(count - 1, (rows - 1 - lowRow) * columns + columns - 1);
        }
    }
    if (first == firstCell && last == lastCell) return;
    // Every cell leaves the container and the ones wanted come back in
    // cover order, which keeps the draw order of a grid built whole.
    std::vector<Cell> old;
    old.swap(cells);
    for (Cell& cell : old) {
        for (engine::Node* n :
             {static_cast<engine::Node*>(cell.shadow.get()), static_cast<engine::Node*>(cell.cover.get()),
              static_cast<engine::Node*>(cell.name.get())})
            if (n && n->getParent()) n->removeFromParentAndCleanup(false);
    }
    // Cells keep their cover when the same cover is still wanted.
    for (int i = first; i <= last; ++i) {
        Cell cell;
        const int kept = i - firstCell;
        if (kept >= 0 && i <= lastCell && size_t(kept) < old.size()) {
            cell = std::move(old[size_t(kept)]);
        } else if (!spareCells.empty()) {
            cell = std::move(spareCells.back());
            spareCells.pop_back();
        }
        fillCell(cell, i);
        cells.push_back(std::move(cell));
    }
    for (Cell& cell : old)
        if (cell.shadow || cell.cover || cell.name) spareCells.push_back(std::move(cell));
    firstCell = first;
    lastCell = last;
}

void DisplayAreaLayer::countCellNodes(size_t& sprites, size_t& labels) const {
    sprites = labels = 0;
    for (const Cell& cell : cells) {
        sprites +=
            (cell.shadow ? 1 : 0) + (cell.cover ? 1 : 0) + (cell.badge && cell.badge->getParent() ? 1 : 0);
        labels += cell.name ? 1 : 0;
    }
}

void DisplayAreaLayer::setDisPlayHuaDongXukeFalse() {
    touchWanted = false;
    refreshTouchSwitch();
}

void DisplayAreaLayer::setDisPlayHuaDongXukeTure() {
    touchWanted = true;
    refreshTouchSwitch();
}

void DisplayAreaLayer::refreshTouchSwitch() {
    if (scrollView) {
        scrollView->setTouchEnabled(touchWanted && !ScreenStack::isHomeCovered());
    }
}

void DisplayAreaLayer::holdStillWhileCovered(float /*dt*/) {
    const bool covered = ScreenStack::isHomeCovered();
    if (covered == homeCovered) {
        return;
    }
    homeCovered = covered;
    // Off also drops a drag in progress.
    refreshTouchSwitch();
    if (featuredLayer) {
        featuredLayer->refreshTouchSwitch();
    }
    if (!scrollView) {
        return;
    }
    if (covered) {
        // A fling or a spring-back stops where it is.
        if (scrollView->isScrolling()) {
            scrollView->setContentOffset(scrollView->getContentOffset(), false);
        }
    } else {
        schedule([this](float dt) { setSelfTanHuanXiaoguo(dt); }, "setSelfTanHuanXiaoguo", 0.1f,
                 engine::Node::REPEAT_FOREVER, 0.1f);
    }
}

void DisplayAreaLayer::initPointsPic(float /*dt*/) {
    const int page = _sequenceNum;
    // Pages 2.. are the real carousel pages from the first; past the
    // indicator's last picture it is left be.
    if (page < 2 || page > static_cast<int>(CatalogueRules::kIndicatorPages) + 1 || !pageIndicator ||
        page == shownIndicatorPage) {
        return;
    }
    if (pageIndicator->setTexture(FielManagementPath(CatalogueRules::indicatorPicture(page - 1)))) {
        shownIndicatorPage = page;
    }
}

int DisplayAreaLayer::gridOffsetFromRest() const {
    // Measured from the resting offset: the carousel shifts its touch band by
    // this much, so it has to be 0 at rest whatever the number of rows.
    return scrollView ? static_cast<int>(scrollView->getContentOffset().y - restOffset) : 0;
}

void DisplayAreaLayer::myGetContentOff(float /*dt*/) {
    if (!scrollView) {
        return;
    }
    StorageCenter::GetInstance()->setDisplayscrollViewContentOff(gridOffsetFromRest());
}

void DisplayAreaLayer::setSelfTanHuanXiaoguo(float /*dt*/) {
    if (!scrollView) {
        unschedule("setSelfTanHuanXiaoguo");
        return;
    }
    // Nothing moves under a covering screen; the tick waits for it to go.
    if (ScreenStack::isHomeCovered()) {
        return;
    }
    const float off = scrollView->getContentOffset().y;
    if (static_cast<int>(off) != lastSampledOffset) {
        lastSampledOffset = static_cast<int>(off);
        return;
    }
    // At rest: pull back from the top margin, or up out of the bottom one.
    unschedule("setSelfTanHuanXiaoguo");
    const double T = headerMargin;
    double duration = 0;
    if (off < static_cast<float>(topOffset)) {
        duration = std::fabs(off - static_cast<float>(topOffset)) / T * 0.4;
        scrollView->setContentOffsetInDuration(engine::Vec2(0, static_cast<float>(topOffset)),
                                               static_cast<float>(duration));
    } else if (off > -T) {
        duration = (1 - std::fabs(off) / T) * 0.4;
        scrollView->setContentOffsetInDuration(engine::Vec2(0, static_cast<float>(-T)),
                                               static_cast<float>(duration));
    }
    // The report of 0.2 s after the touch may predate a fling's end or the
    // spring-back: report the offset again where the grid comes to rest.
    scheduleOnce([this](float dt) { myGetContentOff(dt); }, "myGetContentOffAtRest",
                 static_cast<float>(duration));
}

bool DisplayAreaLayer::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    // Covered by the side menu, a story page, the privacy page or a prompt.
    if (ScreenStack::isHomeCovered()) {
        return false;
    }
    // A finger on the grid holds it, during a spring-back as during a fling,
    // and before a spring-back has started; it starts again when the touch ends.
    unschedule("setSelfTanHuanXiaoguo");
    if (scrollView && scrollView->isAnimatingOffset()) {
        scrollView->setContentOffset(scrollView->getContentOffset(), false);
    }
    touchBeginX = static_cast<int>(touch->getLocation().x);
    touchBeginY = static_cast<int>(touch->getLocation().y);
    // A tap opens the cover the finger came down on, even if the grid moved
    // under a held finger (its scrolling switched off, a bounce settling).
    touchBeginCover = coverAt(touch->getLocation().x, touch->getLocation().y);
    return true;
}

void DisplayAreaLayer::onTouchMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {}

void DisplayAreaLayer::onTouchCancelled(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    scheduleOnce([this](float dt) { myGetContentOff(dt); }, "myGetContentOff", 0.2f);
    schedule([this](float dt) { setSelfTanHuanXiaoguo(dt); }, "setSelfTanHuanXiaoguo", 0.1f,
             engine::Node::REPEAT_FOREVER, 0.1f);
}

int DisplayAreaLayer::coverAt(float x, float y) const {
    // The home's bar is drawn over the top of the grid.
    const double barBottom = windowSize().height - navSize.height;
    if (y > barBottom) {
        return 0;
    }
    // Only covers near the screen have cells, and so are drawn.
    const engine::Vec2 p(x, y);
    for (size_t k = 0; k < cells.size(); ++k) {
        if (HitTest::drawnAt(cells[k].cover.get(), p)) {
            return firstCell + static_cast<int>(k) + 1;
        }
    }
    return 0;
}

void DisplayAreaLayer::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    if (ScreenStack::isHomeCovered()) {
        return;
    }
    scheduleOnce([this](float dt) { myGetContentOff(dt); }, "myGetContentOff", 0.2f);
    schedule([this](float dt) { setSelfTanHuanXiaoguo(dt); }, "setSelfTanHuanXiaoguo", 0.1f,
             engine::Node::REPEAT_FOREVER, 0.1f);

    const engine::Size win = windowSize();
    const double W = win.width;
    const double H = win.height;
    const engine::Vec2 p = touch->getLocation();
    const int ex = static_cast<int>(p.x);
    const int ey = static_cast<int>(p.y);
    if (ey > H - navSize.height) {
        return;
    }
    if (std::abs(touchBeginX - ex) > W * 0.05 || std::abs(touchBeginY - ey) > H * 0.05) {
        return;
    }
    const int n = touchBeginCover;
    if (n == 0) {
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "你选择了第%d张图片2\n跳转", n);
    StoryOpening::openStory(n + 200, line);
}
