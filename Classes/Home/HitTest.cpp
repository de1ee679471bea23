/*
 * Decides a hit in two walks: up from the node to the root, where one hidden ancestor or clipping
 * view refuses the point, then down through shown descendants until a world rectangle contains it.
 */
#include "Home/HitTest.h"

#include "engine/Node.h"
#include "engine/ScrollView.h"

namespace HitTest {

namespace {

bool shows(const engine::Node* n) { return n->isVisible() && n->getOpacity() != 0; }

bool coveredBySubtree(const engine::Node* n, const engine::Vec2& p) {
    if (n->getWorldBoundingBox().containsPoint(p)) return true;
    // A hidden child drops its whole subtree, whatever its descendants' own flags say.
    for (const engine::Node* child : n->getChildren())
        if (shows(child) && coveredBySubtree(child, p)) return true;
    return false;
}

}  // namespace

bool drawnAt(const engine::Node* node, const engine::Vec2& point) {
    if (!node || !node->isRunning()) return false;
    for (const engine::Node* n = node; n; n = n->getParent()) {
        if (!shows(n)) return false;
        // Content outside a scroll view's rectangle is clipped away.
        if (const auto* view = dynamic_cast<const engine::ScrollView*>(n))
            if (!view->getViewRect().containsPoint(point)) return false;
    }
    return coveredBySubtree(node, point);
}

}  // namespace HitTest
