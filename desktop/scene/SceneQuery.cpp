// SceneQuery: depth-first walks of the running scene in draw order.
#include "scene/SceneQuery.h"

#include <functional>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/ScrollView.h"

namespace desktop {

namespace {

// Visits every shown, not fully transparent node in draw order; the last
// match of `pick` wins (it is drawn on top).
engine::Node* topmost(const std::function<bool(engine::Node*)>& pick) {
    engine::Director* d = engine::Director::getInstance();
    engine::Node* root = d->getRunningScene();
    if (!root) return nullptr;
    engine::Node* best = nullptr;
    std::function<void(engine::Node*, bool)> walk = [&](engine::Node* n, bool parentShown) {
        const bool shown = parentShown && n->isVisible();
        // Full transparency rules out only the node itself: `shown` carries visibility alone, so
        // the children are still walked and judged by their own opacity. A hidden node, in
        // contrast, hides its whole subtree.
        if (shown && n->getOpacity() != 0 && pick(n)) best = n;
        // The children come after their parent, so a matching child replaces a matching parent in
        // `best`.
        for (engine::Node* c : n->getChildren()) walk(c, shown);
    };
    walk(root, true);
    return best;
}

bool onScreen(engine::Vec2 p) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Without a view there is no design size to compare with, so findShownNode then finds nothing.
    if (!view) return false;
    const engine::Size design = view->getDesignResolutionSize();
    return p.x >= 0 && p.x <= design.width && p.y >= 0 && p.y <= design.height;
}

void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    out.push_back(node);
    for (engine::Node* child : node->getChildren()) collect(child, out);
}

}  // namespace

std::vector<engine::Node*> sceneNodes() {
    std::vector<engine::Node*> out;
    if (engine::Node* scene = engine::Director::getInstance()->getRunningScene()) collect(scene, out);
    return out;
}

std::string pictureFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NodeAim::scriptText() const { return byText ? "@\"" + name + "\"" : "@" + name; }

bool picturePathIs(const std::string& path, const std::string& name) {
    // The length check keeps the unsigned subtractions below from wrapping round.
    if (name.empty() || path.size() < name.size()) return false;
    if (path.compare(path.size() - name.size(), name.size(), name) != 0) return false;
    // The character before the match must be a slash, so that a name matches whole path parts: for
    // `menu.png`, `ui/menu.png` has '/' at index 11 - 8 - 1 = 2 and matches, while
    // `ui/submenu.png` has 'b' at index 14 - 8 - 1 = 5 and does not.
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

bool showsPicture(const engine::Node* node, const std::string& name) {
    return node && picturePathIs(node->getDescriptionPicture(), name);
}

bool showsText(const engine::Node* node, const std::string& text) {
    std::string shown;
    return node && node->getDescriptionText(shown) && shown == text;
}

bool showsAim(const engine::Node* node, const NodeAim& aim) {
    return aim.byText ? showsText(node, aim.name) : showsPicture(node, aim.name);
}

engine::Vec2 nodeCentre(const engine::Node* node) {
    const engine::Rect box = node->getWorldBoundingBox();
    return engine::Vec2(box.getMidX(), box.getMidY());
}

engine::Node* findShownNode(const NodeAim& aim) {
    return topmost([&](engine::Node* n) { return showsAim(n, aim) && onScreen(nodeCentre(n)); });
}

engine::Node* shownNodeAt(engine::Vec2 point) {
    // Unlike findShownNode, this does not ask for the centre to be on the screen, so the two can
    // disagree about a node that is partly outside.
    return topmost([&](engine::Node* n) {
        NodeAim aim;
        return aimFor(n, aim) && n->getWorldBoundingBox().containsPoint(point);
    });
}

// Walks the draw order backwards, so the first hit is the topmost node and ends the search. Zero
// opacity drops the whole subtree here, while topmost() still looks at the children.
const engine::Node* drawnNodeAt(const engine::Node* n, engine::Vec2 p,
                                const std::set<const engine::Node*>& skip) {
    if (skip.count(n) || !n->isVisible() || n->getOpacity() == 0) return nullptr;
    if (const auto* view = dynamic_cast<const engine::ScrollView*>(n))
        if (!view->getViewRect().containsPoint(p)) return nullptr;
    const std::vector<engine::Node*>& kids = n->getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if ((*it)->getLocalZOrder() >= 0)
            if (const engine::Node* hit = drawnNodeAt(*it, p, skip)) return hit;
    // The node itself is drawn between its two groups of children, so it is tested after those
    // with z >= 0 and before those with z < 0.
    std::string text;
    const bool drawsItself = !n->getDescriptionPicture().empty() || n->getDescriptionText(text);
    if (drawsItself && n->getWorldBoundingBox().containsPoint(p)) return n;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if ((*it)->getLocalZOrder() < 0)
            if (const engine::Node* hit = drawnNodeAt(*it, p, skip)) return hit;
    return nullptr;
}

bool aimFor(const engine::Node* node, NodeAim& out) {
    if (!node) return false;
    // A picture is preferred to a text, and its folders are dropped, so two pictures with one file
    // name in different folders give the same aim.
    const std::string picture = node->getDescriptionPicture();
    if (!picture.empty()) {
        out = NodeAim{false, pictureFileName(picture)};
        return true;
    }
    std::string text;
    // A text with a quote cannot be written in a script line.
    if (node->getDescriptionText(text) && !text.empty() && text.find('"') == std::string::npos &&
        text.find('\n') == std::string::npos) {
        out = NodeAim{true, text};
        return true;
    }
    return false;
}

}  // namespace desktop
