// Full-screen overlay showing this run's analytics log ("DebugInfoFire") on
// white in a vertical scroll view. The home scene's debug button opens and
// closes it; the text is a snapshot taken when it is built. It is a screen of
// the register (ScreenStack): it appears at once, and once closed it stays,
// empty, for a moment before it leaves.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

// The overlay's scrolling container (the last one built).
extern engine::Layer* f_scrollLayer;

class DebugLayer : public engine::Layer, public engine::ScrollViewDelegate {
public:
    // Two-phase creation; null when the build fails. createLayer() is the same.
    static DebugLayer* create();
    static DebugLayer* createLayer();

    ~DebugLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Empties the overlay; it leaves the home a moment later.
    void closeOverlay();
    void scrollViewDidScroll(engine::ScrollView* view) override;

    std::string FielManagementPath(const std::string& name);

    engine::Label* getTextLabel() const { return textLabel; }
    engine::ScrollView* getScrollView() const { return scrollView; }

protected:
    DebugLayer() = default;

private:
    engine::Label* textLabel = nullptr;
    engine::Sprite* background = nullptr;
    engine::ScrollView* scrollView = nullptr;
};
