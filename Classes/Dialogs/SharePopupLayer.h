// The share sheet of the story page: Facebook, Twitter, Message, Copy Link,
// More and Cancel on "share_popup.png". The story page slides it up and, once
// the sheet clears introduceLayerPopupStatus, slides it down again; the sheet
// never moves itself.
//
// Copy Link shows a notice centred on the running scene for 1.5 s before the
// sheet lets go. The notice lives and dies with its sheet, and a sheet that
// is back down after closing takes itself off the page, so neither piles up.
//
// The buttons act only while the sheet is up and on top (ScreenStack); the
// back key on the sheet is its Cancel. Once let go it is going until it is
// down again, and still covers the page meanwhile.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class SharePopupLayer : public engine::Layer {
public:
    // Two-phase creation; null when the build fails. The page adds it with z 30.
    static SharePopupLayer* createLayer();
    static SharePopupLayer* create();

    ~SharePopupLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void facebookCallback(engine::Ref* sender);
    void twitterCallback(engine::Ref* sender);
    void messageCallback(engine::Ref* sender);
    void copyLinkCallback(engine::Ref* sender);
    void moreCallback(engine::Ref* sender);
    void cancelCallback(engine::Ref* sender);
    // End of the "link copied" notice: hide it and let the page close the sheet.
    void copyLinkCallback11(float dt);
    // The back key while the sheet is on top: as Cancel.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);
    // The page slid the sheet down after it let go: it has gone, and covers
    // nothing while it waits to leave the page.
    void wentDown();
    // The page is going: the notice on the scene goes at once.
    void hideNotice();

    std::string FielManagementPath(const std::string& name);

    // For tests and tools that look at the sheet.
    engine::Sprite* getSharePopupBg() const { return sharePopupBg; }
    engine::Sprite* getLinkCopiedSprite() const { return linkCopiedSprite; }
    engine::MenuItemImage* getFacebookItem() const { return facebookItem; }
    engine::MenuItemImage* getTwitterItem() const { return twitterItem; }
    engine::MenuItemImage* getMessageItem() const { return messageItem; }
    engine::MenuItemImage* getCopyLinkItem() const { return copyLinkItem; }
    engine::MenuItemImage* getMoreItem() const { return moreItem; }
    engine::MenuItemImage* getCancelItem() const { return cancelItem; }

protected:
    SharePopupLayer() = default;

private:
    // The steps of init(), in order.
    void buildSheet(double W);
    void buildLinkCopied(double W, double H);
    void listenToKeys();
    // Hands the story page back: it slides the sheet down on its next poll.
    void releasePage();
    // Every 0.1 s once closed: leaves the page when slid back down.
    void removeWhenDown(float dt);

    engine::Sprite* sharePopupBg = nullptr;
    // Child of the running scene, retained here so it can be taken away with the sheet.
    engine::Sprite* linkCopiedSprite = nullptr;
    engine::MenuItemImage* facebookItem = nullptr;
    engine::MenuItemImage* twitterItem = nullptr;
    engine::MenuItemImage* messageItem = nullptr;
    engine::MenuItemImage* copyLinkItem = nullptr;
    engine::MenuItemImage* moreItem = nullptr;
    engine::MenuItemImage* cancelItem = nullptr;

    bool isLinkCopiedShowing = false;
    // The sheet has handed the page back; what it scheduled before must not
    // do so again (the page may have opened a new sheet since).
    bool released = false;
    // Where the page put the sheet before sliding it up.
    float restingY = 0.f;
};
