// MonkeyScene: the app's flags and the running scene, as the monkey reads them.
#include "monkey/MonkeyScene.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "scene/SceneQuery.h"

#include "Config/FileManagement.h"
#include "Dialogs/PopupLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Main.h"
#include "Storage/StorageCenter.h"

namespace desktop {

namespace {

// Reads the app's flags and scene nodes into plain values the monkey can compare, print or tap.
// The flags are copied out of StorageCenter into a HomeFlags, whose description also begins the
// state signature. The scene readers start from a fresh sceneNodes() walk, or from nodes the
// caller passes in, and nothing is kept between calls. Where several controls fit, draw order
// decides, and for grid covers the distance to the window's middle does.
bool hasAncestorOfClass(const engine::Node* node, const std::string& cls) {
    for (const engine::Node* p = node; p; p = p->getParent())
        if (p->getClassName() == cls) return true;
    return false;
}

}  // namespace

// popupInHome is a number, not a switch: 100 is the one value that makes the scene busy, while 0
// or any other leaves it idle.
bool HomeFlags::idle() const {
    return !introduceLayerOpen && popupInHome != 100 && !sidePullOpen && !sidePullBnt && !web &&
           !introduceLayerPopup;
}

std::string HomeFlags::describe() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "introduceLayerOpenStatus=%d popupInHomeStatus=%d sidePullOpenStatus=%d "
                  "sidePullBntStatus=%d webStatus=%d introduceLayerPopupStatus=%d",
                  introduceLayerOpen, popupInHome, sidePullOpen, sidePullBnt, web, introduceLayerPopup);
    return buf;
}

HomeFlags readHomeFlags() {
    // A copy, not a view: later changes in the app do not show in it, so read again after each
    // step.
    HomeFlags f;
    StorageCenter* s = StorageCenter::GetInstance();
    f.introduceLayerOpen = s->getIntroduceLayerOpenStatus();
    f.popupInHome = s->getPopupInHomeStatus();
    f.sidePullOpen = s->getSidePullOpenStatus();
    f.sidePullBnt = s->getSidePullBntStatus();
    f.web = s->getWebStatus();
    f.introduceLayerPopup = s->getIntroduceLayerPopupStatus();
    return f;
}

std::string screensPresent(const std::vector<engine::Node*>& nodes) {
    // The set both sorts the names and folds duplicates: two layers of one class give one name.
    std::set<std::string> names;
    for (engine::Node* n : nodes)
        if (dynamic_cast<engine::Layer*>(n)) names.insert(n->getClassName());
    // Plain layers carry no screen name of their own, so they would only blur the list.
    names.erase("Layer");
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

std::vector<engine::MenuItem*> pressableItems(const engine::Size& window) {
    std::vector<engine::MenuItem*> out;
    for (engine::Node* n : sceneNodes()) {
        auto* item = dynamic_cast<engine::MenuItem*>(n);
        if (!item || !item->isShown() || !item->isEnabled()) continue;
        // The item must sit directly in a Menu; one nested deeper, or in another kind of node, is
        // left out.
        auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
        if (!menu || !menu->isEnabled()) continue;
        const engine::Vec2 c = nodeCentre(item);
        // Zero is inside and the full width or height is not: in a window 640 wide, a centre at x
        // 0 counts and one at 640 does not. Layers drawn above are not looked at here;
        // reachableControl adds that test.
        if (c.x >= 0 && c.y >= 0 && c.x < window.width && c.y < window.height) out.push_back(item);
    }
    return out;
}

engine::MenuItem* findControl(const std::vector<std::string>& pictures, const std::string& within) {
    engine::MenuItem* target = nullptr;
    for (engine::MenuItem* item : pressableItems(engine::Director::getInstance()->getWinSize())) {
        bool match = false;
        for (const std::string& p : pictures) match = match || showsPicture(item, p);
        // The last match is the one drawn on top.
        if (match && (within.empty() || hasAncestorOfClass(item, within))) target = item;
    }
    return target;
}

bool debugOverlayOpen() {
    // The first Main in the walk answers for the app; with none in the scene the overlay counts as
    // closed.
    for (engine::Node* n : sceneNodes())
        if (auto* home = dynamic_cast<Main*>(n)) return home->isDebugLayerOpen();
    return false;
}

std::string stateSignature() {
    std::string out = readHomeFlags().describe();
    char buf[96];
    for (engine::Node* n : sceneNodes()) {
        if (!dynamic_cast<engine::Layer*>(n) || n->getClassName() == "Layer") continue;
        const engine::Rect box = n->getWorldBoundingBox();
        // Places are rounded to whole units, so a drift from 10.1 to 10.3 leaves the signature
        // alike and does not pass for progress.
        std::snprintf(buf, sizeof buf, "|%s %zu %d %.0f %.0f", n->getClassName().c_str(),
                      n->getChildrenCount(), n->isShown(), box.getMinX(), box.getMinY());
        out += buf;
        // A prompt that waited takes the place of the one just answered.
        if (auto* prompt = dynamic_cast<PopupLayer*>(n)) out += " " + prompt->getCurrentPopupType();
    }
    return out;
}

engine::Node* gridCoverNearTheMiddle() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Without a navigation bar the window's full height is the limit.
    float navBottom = win.height;
    std::set<std::string> covers;
    for (const std::string& pic : FileManagement::GetInstance()->getDisplayAreaPicSource())
        covers.insert(pic);
    engine::Node* best = nullptr;
    float bestDistance = 0;
    const std::vector<engine::Node*> nodes = sceneNodes();
    // The bar is looked for in a pass of its own, because the limit must be known before the first
    // cover is judged.
    for (engine::Node* n : nodes)
        if (n->getParent() && n->getParent()->getClassName() == "Main" &&
            (showsPicture(n, "nav.png") || showsPicture(n, "android_nav.png")))
            navBottom = n->getWorldBoundingBox().getMinY();
    for (engine::Node* n : nodes) {
        // Only direct children of the scroll layer are covers of the grid; with no scroll layer
        // nothing is picked.
        if (!disScrollLayer || n->getParent() != disScrollLayer || !n->isShown()) continue;
        if (!covers.count(pictureFileName(n->getDescriptionPicture()))) continue;
        const engine::Vec2 c = nodeCentre(n);
        // A margin of 2% of the height is kept at both ends: with a window 1000 high and the bar's
        // lower edge at 900, centres from 20 to 880 qualify.
        if (c.y < win.height * 0.02f || c.y > navBottom - win.height * 0.02f) continue;
        const float distance = std::fabs(c.y - win.height / 2);
        // In that window a centre at 450 (distance 50) beats one at 600 (distance 100). On a tie
        // the cover met first stays.
        if (!best || distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace desktop
