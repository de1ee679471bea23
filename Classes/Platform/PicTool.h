// Clips a picture to a rounded rectangle: a clipping node whose stencil is a
// draw node holding the rounded outline, with the picture inside.
#pragma once

#include <vector>

#include "engine/DrawNode.h"
#include "engine/Sprite.h"

class PicTool {
public:
    static PicTool* GetInstance();

    // origin and destination are opposite corners in the returned node's
    // coordinates, in either order; segments (>= 1) straight pieces per
    // corner. The picture becomes a child (z 1); the caller places the node.
    engine::ClippingNode* ccDrawRoundRect(engine::Sprite* picture, engine::Vec2 origin,
                                          engine::Vec2 destination, float radius, unsigned int segments);

    // The outline ccDrawRoundRect fills: 4 x (segments + 1) vertices,
    // clockwise from the top of the left edge.
    static std::vector<engine::Vec2> roundRectOutline(engine::Vec2 origin, engine::Vec2 destination,
                                                      float radius, unsigned int segments);

private:
    PicTool() = default;
};
