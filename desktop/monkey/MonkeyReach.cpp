// MonkeyReach: controls a finger reaches, and screens still opening.
#include "monkey/MonkeyReach.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "monkey/MonkeyScene.h"
#include "scene/SceneQuery.h"

#include "Dialogs/ScreenStack.h"

namespace desktop {

namespace {

// Finds the menu item a tap should go to, and tells whether a screen is still opening.
// reachableControl walks the scene's nodes in draw order, keeps the items that pressableItems also
// lists, and drops those whose centre lies under a modal layer drawn later. Of the items left, the
// last one wins. Both walks are made afresh on each call, so the answer holds for the scene as it
// stood then.
bool hasAncestor(const engine::Node* node, const engine::Node* maybe) {
    for (const engine::Node* p = node; p; p = p->getParent())
        if (p == maybe) return true;
    return false;
}

// The walk starts at the node itself, so an item whose own class is `cls` counts as inside it.
// Names are compared exactly: a class derived from `cls` does not match.
bool hasAncestorOfClass(const engine::Node* node, const std::string& cls) {
    for (const engine::Node* p = node; p; p = p->getParent())
        if (p->getClassName() == cls) return true;
    return false;
}

// A modal layer takes every touch that begins on its area.
bool coversAt(const engine::Layer* layer, const engine::Vec2& p) {
    if (!layer->isModal() || !layer->isRunning() || !layer->isShown()) return false;
    const engine::Size& s = layer->getContentSize();
    // The layer's own box goes through its world transform, so a layer that is moved or scaled
    // covers just the area it fills on the window.
    const engine::Rect area =
        layer->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, s.width, s.height));
    return p.x >= area.getMinX() && p.x < area.getMaxX() && p.y >= area.getMinY() && p.y < area.getMaxY();
}

}  // namespace

engine::MenuItem* reachableControl(const std::vector<std::string>& pictures, const std::string& within) {
    const std::vector<engine::Node*> nodes = sceneNodes();
    const std::vector<engine::MenuItem*> items =
        pressableItems(engine::Director::getInstance()->getWinSize());
    engine::MenuItem* target = nullptr;
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* item = dynamic_cast<engine::MenuItem*>(nodes[i]);
        if (!item || (!within.empty() && !hasAncestorOfClass(item, within))) continue;
        bool match = false;
        // One matching picture is enough; an empty `pictures` list matches nothing, and the result
        // is then null.
        for (const std::string& p : pictures) match = match || showsPicture(item, p);
        bool pressable = false;
        for (engine::MenuItem* m : items) pressable = pressable || m == item;
        if (!match || !pressable) continue;
        // Everything after it in draw order is drawn above it.
        const engine::Vec2 centre = nodeCentre(item);
        bool covered = false;
        // Starting at i + 1 leaves out what lies beneath. A layer that holds the item is skipped
        // too, since it does not block its own control.
        for (size_t j = i + 1; j < nodes.size() && !covered; ++j) {
            const auto* layer = dynamic_cast<const engine::Layer*>(nodes[j]);
            covered = layer && !hasAncestor(item, layer) && coversAt(layer, centre);
        }
        if (!covered) target = item;
    }
    return target;
}

bool aScreenIsOpening() {
    // A single opening entry is enough, wherever it stands in the stack; an empty stack gives
    // false.
    for (const ScreenStack::Entry& e : ScreenStack::entries())
        if (e.state == ScreenStack::State::kOpening) return true;
    return false;
}

}  // namespace desktop
