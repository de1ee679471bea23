// The app's one modal prompt: a panel with a title, a message and two picture
// buttons (yes bottom right, no or later bottom left). The popup type stored
// in StorageCenter just before creation picks the texts and what the buttons
// do: "rate_us1", "rate_us2", "contact_us", "like_popup", "exit_for_android".
//
// Either button clears the flag its opener set (popupInHomeStatus for the
// home's prompts, sidePullBntStatus for the side menu's, and
// introduceLayerPopupStatus for the story page's) and empties the popup; the
// empty popup still covers the window for a moment (ScreenStack), then leaves
// its parent. Another screen's flag is left alone. The buttons act once the
// popup's pop has ended, and only while it is the topmost screen.
#pragma once

#include <string>

#include "Dialogs/DialogSlot.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class PopupLayer : public engine::Layer {
public:
    // Two-phase creation; null when the build fails. The caller adds it with z 30.
    static PopupLayer* createLayer();
    static PopupLayer* create();

    ~PopupLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The screen whose flag the buttons clear (DialogSlot::raise sets it). A
    // prompt built without it clears all three.
    void setOpener(DialogSlot::Opener opener);

    // Right-hand button: the type's action and event, then close.
    void sureCallback(engine::Ref* sender);
    // Left-hand button (no or later): the type's state change, then close.
    void noCallback(engine::Ref* sender);

    std::string FielManagementPath(const std::string& name);

    // For tests and tools that look at the prompt.
    engine::Sprite* getToumingSprite() const { return toumingSprite; }
    engine::Sprite* getPopupBg() const { return popupBg; }
    const std::string& getCurrentPopupType() const { return currentPopupType; }
    engine::MenuItemImage* getYesItem() const { return yesItem; }
    engine::MenuItemImage* getNoItem() const { return noItem; }

protected:
    PopupLayer() = default;

private:
    // The steps of init(), in order.
    void buildPanel(float W, float H);
    void buildTexts(const char* titleText, const char* messageText);
    void buildButtons(const char* yesPicture, const char* noPicture);
    // The part both buttons share once their own action is done.
    void closePopup();
    // Clears the flag of the screen that opened this prompt.
    void releaseOpener();

    // Which opener's flag this prompt clears.
    enum OpenerFlag { kPopupInHome = 1, kSidePullBnt = 2, kIntroduceLayerPopup = 4 };
    int openerFlags = kPopupInHome | kSidePullBnt | kIntroduceLayerPopup;

    engine::Sprite* toumingSprite = nullptr;
    engine::Sprite* popupBg = nullptr;
    std::string currentPopupType;
    engine::MenuItemImage* yesItem = nullptr;
    engine::MenuItemImage* noItem = nullptr;
};
