// The home scene's layer: the fixed frame (background, navigation bar with
// title and menu button, debug button), the story grid and the side menu it
// creates, and the home-level interactions: opening and closing the side
// menu with its dimmer, the back key, the rate-prompt decision after the
// build, and the debug overlay. What covers the home is the screen
// register's (ScreenStack) to say.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class SidePulllLayer;
class DebugLayer;

class Main : public engine::Layer {
public:
    // A scene holding a new home layer.
    static engine::Scene* createScene();
    // Two-phase creation; null when the build fails.
    static Main* create();

    bool init() override;
    // Closes the open side menu on a tap right of it; always claims.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    // The back key closes the side menu or asks whether to exit.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    // Menu button: opens the side menu unless something covers the home.
    void navBntCallback(engine::Ref* sender);
    // Debug button: opens or closes the debug overlay.
    void debugCallback(engine::Ref* sender);
    // Once, 1 s after the build: shows a rate prompt when one is due.
    void disPlayRateUsPopup(float dt);
    // Every 0.1 s: hides the dimmer once the privacy page has closed.
    void backFromProvicyPolicy(float dt);
    // One of the dimmer's five fade-in steps.
    void sidePulllLayerOut(float dt);

    std::string FielManagementPath(const std::string& name);

    // For tests and tools that look at the home scene.
    SidePulllLayer* getSidePulllLayer() const { return sidePulllLayer; }
    engine::Sprite* getToumingSprite() const { return toumingSprite; }
    int getMenuWidth() const { return menuWidth; }
    bool isDebugLayerOpen() const { return debugLayerOpen; }
    DebugLayer* getDebugLayer() const { return debugLayer; }
    int getFadeOpacity() const { return fadeOpacity; }

protected:
    Main() = default;

private:
    // The steps of init(), in order.
    void buildBackground(float W, float H);
    void buildNavigationBar();
    void buildContent(float W);
    void listenToInput();
    void buildDebugButton(float W, float H);
    // The decision itself, once no other prompt is up over the home.
    void decideRateUsPopup();
    void closeSidePulllLayer();
    // The side menu's closed or open place.
    engine::Vec2 sideMenuPlace(bool open) const;
    // The menu is on top, not going, and has no prompt on its way.
    bool sideMenuTakesClose() const;
    // Every frame: what the debug button may take.
    void followScreens();
    // Raises a prompt of `type` over the running scene as the home's.
    void showPopupInRunningScene(const char* type);

    SidePulllLayer* sidePulllLayer = nullptr;
    engine::Sprite* toumingSprite = nullptr;
    int menuWidth = 0;
    bool debugLayerOpen = false;
    DebugLayer* debugLayer = nullptr;
    int fadeOpacity = 0;
    engine::Menu* debugMenu = nullptr;
};
