// DrawNode: filled polygons kept as data for the renderer.
#include "engine/DrawNode.h"

namespace engine {

// Collects filled polygons in polygons_ for the renderer. A rectangle is passed on as a
// four-corner polygon, so both drawing calls end in the same append and change mark. Nodes from
// create() are autoreleased, so a caller that wants to keep one must retain it.
DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    // Fewer than three corners encloses nothing.
    if (!vertices || count < 3) return;
    Polygon p;
    p.vertices.assign(vertices, vertices + count);
    p.fill = fill;
    // A negative or NaN width fails the comparison and is stored as 0.
    p.borderWidth = borderWidth > 0.f ? borderWidth : 0.f;
    p.border = border;
    polygons_.push_back(std::move(p));
    markDrawnStateChanged();
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    drawPolygon(corners, 4, color, 0.f, Color4F(0.f, 0.f, 0.f, 0.f));
}

}  // namespace engine
