// DrawNode: filled polygons with an optional border.
//
// The geometry is kept so that a renderer can draw it and tests can read it.
#pragma once

#include <vector>

#include "engine/Node.h"
// Stencils are usually draw nodes; the clipping node has its own header.
#include "engine/ClippingNode.h"

namespace engine {

class DrawNode : public Node {
public:
    struct Polygon {
        std::vector<Vec2> vertices;  // node coordinates, in the given order
        Color4F fill;
        float borderWidth = 0.f;
        Color4F border;
    };
    static DrawNode* create();
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear() {
        if (!polygons_.empty()) markDrawnStateChanged();
        polygons_.clear();
    }
    const std::vector<Polygon>& getPolygons() const { return polygons_; }

protected:
    DrawNode() = default;

private:
    std::vector<Polygon> polygons_;
};

}  // namespace engine
