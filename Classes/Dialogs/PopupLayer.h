// The app's one modal prompt: a panel with a title, a message and two picture
// buttons (yes bottom right, no or later bottom left). The popup type stored
// in StorageCenter just before creation picks the texts and what the buttons
// do: "rate_us1", "rate_us2", "contact_us", "like_popup", "exit_for_android".
//
// Either button clears the flag its opener set (popupInHomeStatus for the
// home's prompts, sidePullBntStatus for the side menu's, and
// introduceLayerPopupStatus for the story page's) and takes the popup off its
// parent; the openers poll those flags. Another screen's flag is left alone.
#pragma once

#include <string>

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
    // The part both buttons share once their own action is done.
    void closePopup();
    // Clears the flag of the screen that opened this prompt.
    void releaseOpener();

    // Which opener's flag this prompt clears, decided when it is built.
    enum OpenerFlag { kPopupInHome = 1, kSidePullBnt = 2, kIntroduceLayerPopup = 4 };
    int openerFlags = 0;

    engine::Sprite* toumingSprite = nullptr;
    engine::Sprite* popupBg = nullptr;
    std::string currentPopupType;
    engine::MenuItemImage* yesItem = nullptr;
    engine::MenuItemImage* noItem = nullptr;
};
