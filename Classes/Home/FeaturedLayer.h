// The featured carousel at the top of the grid: one picture per featured
// story, paging by itself every 3 s, following one-page swipes, wrapping
// invisibly at both ends through two copies of the neighbours at each end of
// the page list, and opening the story page on a tap.
#pragma once

#include <string>
#include <vector>

#include "Home/FeatureDelegare.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

class DisplayAreaLayer;

// The carousel's current page (2 is the first real page); the grid's page
// indicator follows it.
extern int _sequenceNum;
// The container that pages in the carousel's scroll view.
extern engine::Layer* scrollLayer;

class FeaturedLayer : public engine::Layer, public engine::ScrollViewDelegate, public FeatureDelegare {
public:
    // Two-phase creation; null when the layer cannot be built.
    static FeaturedLayer* createLayer();
    bool init() override;

    void featureEnd() override;
    // The grid hosting this carousel; its dragging is switched off while the
    // carousel is swiped.
    void setFeatureDelegare(DisplayAreaLayer* delegate);

    // Switch the carousel's own scroll view off / on (it stays off while the
    // home is covered).
    void setFeatureHuaDongXukeFalse();
    void setFeatureHuaDongXukeTure();
    void refreshTouchSwitch();

    // Auto-slide tick, every 1 s.
    void slideBySelf(float dt);
    // Snaps to the page a swipe chose, 0.01 s after the swipe.
    void correctPicPostion(float dt);
    // Ends a page change; replaces a wrap-around copy with its real page.
    void setSlideStatusFalse(float dt);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // A screen that came up over the touch ended it: undo what its start did.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    std::string FielManagementPath(const std::string& name);
    std::string FielManagementConmmonPath(const std::string& name);

    // For tests and tools that look at the carousel.
    engine::ScrollView* getScrollView() const { return scrollView; }
    int getCurrentPage() const { return currentPage; }
    int getPageCount() const { return pageCount; }
    int getPagePitch() const { return pagePitch; }
    int getPictureWidth() const { return pictureWidth; }
    int getShadowHeight() const { return shadowHeight; }
    const engine::Size& getNavSize() const { return navSize; }
    float getIdleTime() const { return idleTime; }
    bool isSliding() const { return sliding; }
    bool isHeld() const { return held; }
    bool isTouchOutside() const { return touchOutside; }
    int getHeldTicks() const { return heldTicks; }
    // Lower and upper edge (exclusive) of the touch band, where the carousel
    // is drawn now.
    double bandBottom() const;
    double bandTop() const;
    // The real page (2 .. count - 3) whose picture (or badge) is drawn at a
    // window point, 0 for none: what a tap opens.
    int pictureAt(const engine::Vec2& p) const;

protected:
    FeaturedLayer() = default;

private:
    bool isPad() const;
    // The steps of init(), in order; the layout carries the measures one step
    // hands the next.
    struct CarouselLayout;
    void measurePages(CarouselLayout& layout);
    bool buildScrollView(const CarouselLayout& layout);
    void buildPages(const CarouselLayout& layout);
    void listenToTouches();
    // The grid's offset from its resting offset, as it is drawn now.
    int gridOffset() const;
    // Ends what a touch switched off: the carousel's own scroll view after a
    // touch that began on the grid, and the grid's dragging.
    void releaseTouchSwitches();
    // The page whose place is nearest the carousel's offset now.
    int pageNearestOffset() const;
    // The real page (2 .. count - 3) showing the same story as `page`.
    int realPageOf(int page) const;
    // Settles on the current page unless a page change or a finger moves it.
    void restOnWholePage();

    DisplayAreaLayer* featureDelegate = nullptr;
    engine::ScrollView* scrollView = nullptr;
    int currentPage = 0;
    int pageCount = 0;
    bool touchBeganInBand = false;
    int touchBeginX = 0;
    int touchBeginY = 0;
    engine::Size navSize;
    int pagePitch = 0;
    float idleTime = 0.f;
    bool sliding = false;
    bool held = false;
    int shadowHeight = 0;
    int pictureWidth = 0;
    bool touchOutside = false;
    int heldTicks = 0;
    // What the carousel's own gestures last asked of its scroll view.
    bool touchWanted = true;
    // The page the current touch began on (during a page change, the one nearest).
    int touchBeginPage = 0;
    // The real page of the picture the current touch came down on, 0 for none.
    int touchedPage = 0;
    // The picture of each page (null where it could not be made), for the
    // tap lookup.
    std::vector<engine::Sprite*> pagePictures;
};
