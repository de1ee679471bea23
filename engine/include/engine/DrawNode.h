// DrawNode (filled polygons) and ClippingNode (stencil clipping).
//
// The geometry is kept so that a renderer can draw it and tests can read it.
#pragma once

#include <vector>

#include "engine/Node.h"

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

// Shows its children only where its stencil draws (or only where it does not,
// when inverted). The stencil is drawn with the clipping node's transform as
// its parent transform; it is retained but is not a child.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inverted) {
        if (inverted != inverted_) markDrawnStateChanged();
        inverted_ = inverted;
    }
    bool isInverted() const { return inverted_; }
    // Pixels of a sprite stencil with alpha above this count (1: any drawn
    // pixel). Draw-node stencils ignore it.
    void setAlphaThreshold(float t) {
        if (t != alphaThreshold_) markDrawnStateChanged();
        alphaThreshold_ = t;
    }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void onEnter() override;
    void onExit() override;
    // Also stops the stencil's actions and timers.
    void cleanup() override;

protected:
    ClippingNode() = default;

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.f;
};

}  // namespace engine
