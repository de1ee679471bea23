// MonkeyScene: what the random-input exerciser reads of the live app: the
// flags that gate the home scene's taps, the screens and controls on the
// running scene, and a signature of both that tells a recovery step that
// changed something from one that did not. The node walks are SceneQuery's.
#pragma once

#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class MenuItem;
class Node;
}  // namespace engine

namespace desktop {

// The in-memory flags that gate the home scene's taps.
struct HomeFlags {
    bool introduceLayerOpen = false;
    int popupInHome = 0;
    bool sidePullOpen = false;
    bool sidePullBnt = false;
    bool web = false;
    bool introduceLayerPopup = false;
    // All idle: nothing covers the home scene.
    bool idle() const;
    std::string describe() const;
};

// The flags as the app holds them now.
HomeFlags readHomeFlags();

// Layer classes of `nodes`, the app's own (engine ones left out), sorted and
// comma-separated; "none" when there are none.
std::string screensPresent(const std::vector<engine::Node*>& nodes);

// Menu items a finger can press now: shown, enabled, in an enabled menu,
// their centre inside the window.
std::vector<engine::MenuItem*> pressableItems(const engine::Size& window);

// The topmost pressable menu item showing one of the pictures inside a layer
// of class `within` ("" = anywhere), or null.
engine::MenuItem* findControl(const std::vector<std::string>& pictures, const std::string& within);

// The home layer's own record of its debug overlay.
bool debugOverlayOpen();

// The flags and the app's layers (class, children, shown, place, a prompt's
// type): what a recovery step must change to count as progress.
std::string stateSignature();

// The shown cover of the home grid nearest the window's middle, its centre
// clear of the top edge and the navigation bar; null when none is.
engine::Node* gridCoverNearTheMiddle();

}  // namespace desktop
