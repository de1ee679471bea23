// The side menu: a white panel with four entries (Rate Us, Contact Us, Go to
// Facebook, Privacy Policy), the logo and the version line. The layer spans
// the window and the panel is its rightmost menu_bg.png width; the home
// scene parks it at (-W, 0) and slides it in and out.
//
// The entries act only while the menu is up and the topmost screen
// (ScreenStack), and not while the prompt of an entry is on its way. The
// home enters the menu in the register when it opens it; the menu leaves it
// once slid shut.
#pragma once

#include <string>

#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class SidePulllLayer : public engine::Layer {
public:
    // Two-phase creation; null when the build fails.
    static SidePulllLayer* createLayer();
    static SidePulllLayer* create();

    ~SidePulllLayer() override;
    bool init() override;
    void onExit() override;
    // An entry's prompt is on its way (the two frames after the tap).
    bool isPromptPending() const { return promptPending; }

    // Raises the "rate_us2" prompt with the entry highlighted.
    void rateUsCallback(engine::Ref* sender);
    // Raises the "contact_us" prompt with the entry highlighted.
    void contactUsCallback(engine::Ref* sender);
    // Opens the publisher's social page outside the app.
    void goToFacebookCallback(engine::Ref* sender);
    // Slides the menu shut and opens the privacy page.
    void provicyPolicyCallback(engine::Ref* sender);

    // Next frame after a tap: the menu's dimmer, then the prompt a frame later.
    void rateUsCallback11(float dt);
    void rateUsCallback22(float dt);
    void contactUsCallback11(float dt);
    void contactUsCallback22(float dt);
    // Next frame after Privacy Policy: the web page view slides up.
    void provicyPolicyCallback11(float dt);
    // Every 0.1 s while a prompt from here is open: restores the entries once it closes.
    void getPopupRemove(float dt);

    std::string FielManagementPath(const std::string& name);

    // For tests and tools that look at the menu.
    engine::Sprite* getToumingSprite() const { return toumingSprite; }
    engine::MenuItemImage* getRateUsItem() const { return rateUsItem; }
    engine::MenuItemImage* getContactUsItem() const { return contactUsItem; }
    engine::MenuItemImage* getGoToFacebookItem() const { return goToFacebookItem; }
    engine::MenuItemImage* getProvicyPolicyItem() const { return provicyPolicyItem; }

protected:
    SidePulllLayer() = default;

private:
    // The steps of init(), in order; `w` is the panel's width.
    void buildEntries(double W, double H);
    void buildLogoAndVersion(double W, double H, double w);
    void buildDimmer(double W, double H, double w);
    // The guard every entry handler starts with.
    bool entriesBlocked() const;
    // Shows the pressed picture on the entry in both states.
    void highlight(engine::MenuItemImage* item);
    void showPopup();
    void addEntryContent(engine::MenuItemImage* item, const std::string& icon, const std::string& text,
                         float fontSize);

    engine::Sprite* toumingSprite = nullptr;
    engine::MenuItemImage* rateUsItem = nullptr;
    engine::MenuItemImage* contactUsItem = nullptr;
    engine::MenuItemImage* goToFacebookItem = nullptr;
    engine::MenuItemImage* provicyPolicyItem = nullptr;
    bool promptPending = false;
};
