// The story introduction page: nav bar with back, like and share buttons,
// the story's picture, icon, name, star rating with review count, free badge,
// description and the get-it button. The opener stores the story as the
// current app data, sets introduceLayerOpenStatus and slides the page in from
// the right (slideIn); the page parents the notification prompt and the share
// sheet and learns that they closed from the screen register (ScreenStack).
//
// Its buttons act only while it is up and on top; the back key closes it
// while it is on top and not already going, also during its slide-in. A closed
// page leaves the scene with cleanup, so its timers stop with it.
#pragma once

#include <string>

#include "Config/FileManagement.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

class SharePopupLayer;

class IntroduceLayer : public engine::Layer {
public:
    // Two-phase creation; null when the build fails. create() is the same.
    static IntroduceLayer* createLayer();
    static IntroduceLayer* create();

    ~IntroduceLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The opener's slide-in from where it placed the page to (0, 0), 0.2 s.
    void slideIn();
    // The back key slides the page out while it is open.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    void backCallback(engine::Ref* sender);
    // Likes or unlikes; a new like may offer the notification prompt.
    void likeCallback(engine::Ref* sender);
    // Opens the share sheet over the dimmer.
    void shareCallback(engine::Ref* sender);
    // Sends the user to the story's store page and waits for the return.
    void getItCallback(engine::Ref* sender);

    // 0.7 s after a like: the notification prompt.
    void likeCallback11(float dt);
    // One of the dimmer's five fade-in steps.
    void shareCallback11(float dt);
    // Every 0.01 s after get it: closes the page once back from the store.
    void getItCallback11(float dt);
    // Every 0.1 s while a dialog is open: slides the sheet away once it closed.
    void getPopupRemove(float dt);
    void setToumingisFalse(float dt);
    // End of the slide-out: closes the page.
    void backCallback11();

    std::string FielManagementPath(const std::string& name);
    std::string FielManagementConmmonPath(const std::string& name);

    // For tests and tools that look at the page.
    int getFadeOpacity() const { return fadeOpacity; }
    int getSharePopupHeight() const { return sharePopupHeight; }
    engine::Sprite* getToumingSprite() const { return toumingSprite; }
    SharePopupLayer* getSharePopup() const { return sharePopup; }
    engine::MenuItemImage* getBackItem() const { return backItem; }
    engine::MenuItemImage* getLikeItem() const { return likeItem; }
    engine::MenuItemImage* getShareItem() const { return shareItem; }
    bool getIsSharePopupOpen() const { return isSharePopupOpen; }
    const AppRecord& getAppData() const { return appData; }
    // The box the description scrolls in (null when it could not be made).
    engine::ScrollView* getDescriptionBox() const { return descriptionBox; }
    int getBottomStatusHeight() const { return bottomStatusHeight; }

protected:
    IntroduceLayer() = default;

private:
    // The steps of init(), in order; the layout carries the measures one step
    // hands the next.
    struct PageLayout;
    void buildBackground(const PageLayout& layout);
    void buildNavigationBar(PageLayout& layout);
    void buildPictureAndName(PageLayout& layout);
    void buildRatingAndDescription(const PageLayout& layout, const std::string& rateValue,
                                   const std::string& rateCount);
    void buildGetIt(const PageLayout& layout);
    void listenToKeys();

    // Puts the description in its scrolling box, whose top-left corner is at
    // (left, top) and bottom edge at `bottom` (page coordinates).
    void addDescriptionBox(engine::Label* description, double left, double top, double bottom);
    // Star pictures and count text for a rating value and count.
    void buildStarRow(double starX, float starRowY, int starStep, std::string value, std::string count);
    void slideOut();
    // Empties the page and takes it off the scene.
    void closePage();
    // Where the share sheet sits when it is down, and up.
    engine::Vec2 sheetPlace(bool up) const;

    int fadeOpacity = 0;
    int sharePopupHeight = 0;
    engine::Sprite* toumingSprite = nullptr;
    // Retained while referenced, so a sheet that leaves its parent early
    // cannot leave this pointer dangling.
    SharePopupLayer* sharePopup = nullptr;
    engine::MenuItemImage* backItem = nullptr;
    engine::MenuItemImage* likeItem = nullptr;
    engine::MenuItemImage* shareItem = nullptr;
    bool isSharePopupOpen = false;
    AppRecord appData;
    int bottomStatusHeight = 0;
    engine::ScrollView* descriptionBox = nullptr;
};
