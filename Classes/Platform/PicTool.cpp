/*
 * Builds a clipping node that shows a picture only inside a rounded rectangle. ccDrawRoundRect
 * gets the border points from roundRectOutline, fills them into a draw node used as the stencil,
 * and hangs the picture under the clipper. roundRectOutline computes one quarter arc and mirrors
 * it into the four corners.
 */
#include "Platform/PicTool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Log.h"

PicTool* PicTool::GetInstance() {
    static PicTool* instance = new (std::nothrow) PicTool();
    return instance;
}

// The radius is not limited here: it must stay within half the shorter side, or the corner centres
// pass each other and the outline crosses itself.
std::vector<engine::Vec2> PicTool::roundRectOutline(engine::Vec2 origin, engine::Vec2 destination,
                                                    float radius, unsigned int segments) {
    using engine::Vec2;
    if (segments == 0) {
        // A zero step would make every corner NaN.
        engine::log("PicTool: 0 segments per corner, using 1");
        segments = 1;
    }
    const float halfPi = 1.57079632679489661923f;
    const float step = halfPi / static_cast<float>(segments);
    // Whole-point offsets from a corner's centre, from (radius, 0) to (0, radius).
    std::vector<Vec2> offsets(segments + 1);
    for (unsigned int i = 0; i <= segments; ++i) {
        // The angle falls from 90 degrees to 0, and the casts drop fractions. Radius 10 with 2
        // segments gives (10, 0), (7, 7), (0, 10), the middle one from 7.07.
        const float a = static_cast<float>(segments - i) * step;
        offsets[i] = Vec2(static_cast<float>(static_cast<int>(std::sin(a) * radius)),
                          static_cast<float>(static_cast<int>(std::cos(a) * radius)));
    }

    const float minX = std::min(origin.x, destination.x);
    const float maxX = std::max(origin.x, destination.x);
    const float minY = std::min(origin.y, destination.y);
    const float maxY = std::max(origin.y, destination.y);

    std::vector<Vec2> outline;
    outline.reserve(4 * (static_cast<size_t>(segments) + 1));
    // With those offsets, a rectangle from (0, 0) to (100, 50) gets (0, 40), (3, 47), (10, 50) at
    // this corner.
    const Vec2 topLeft(minX + radius, maxY - radius);
    for (unsigned int i = 0; i <= segments; ++i)
        outline.emplace_back(topLeft.x - offsets[i].x, topLeft.y + offsets[i].y);
    const Vec2 topRight(maxX - radius, maxY - radius);
    // Read backwards, as for the bottom left, so that the outline runs on clockwise from the top
    // edge to the right edge. Testing before the decrement lets the unsigned i handle 0 and then
    // stop.
    for (unsigned int i = segments + 1; i-- > 0;)
        outline.emplace_back(topRight.x + offsets[i].x, topRight.y + offsets[i].y);
    const Vec2 bottomRight(maxX - radius, minY + radius);
    for (unsigned int i = 0; i <= segments; ++i)
        outline.emplace_back(bottomRight.x + offsets[i].x, bottomRight.y - offsets[i].y);
    const Vec2 bottomLeft(minX + radius, minY + radius);
    for (unsigned int i = segments + 1; i-- > 0;)
        outline.emplace_back(bottomLeft.x - offsets[i].x, bottomLeft.y - offsets[i].y);
    return outline;
}

engine::ClippingNode* PicTool::ccDrawRoundRect(engine::Sprite* picture, engine::Vec2 origin,
                                               engine::Vec2 destination, float radius,
                                               unsigned int segments) {
    engine::ClippingNode* clipper = engine::ClippingNode::create();
    // The picture has not been attached to anything yet at this point.
    if (!clipper) return nullptr;
    clipper->setInverted(false);
    clipper->setAnchorPoint(engine::Vec2(0, 0));
    clipper->setPosition(engine::Vec2(-7, -7));

    const std::vector<engine::Vec2> outline = roundRectOutline(origin, destination, radius, segments);
    engine::DrawNode* stencil = engine::DrawNode::create();
    if (stencil) {
        stencil->setPosition(engine::Vec2(0, 0));
        // Only the covered area matters; the colour is never seen.
        const engine::Color4F red(1, 0, 0, 1);
        stencil->drawPolygon(outline.data(), static_cast<int>(outline.size()), red, 0, red);
        clipper->setStencil(stencil);
    }

    // Without a picture the clipper is still returned, holding its stencil but no content size
    // from here.
    if (picture) {
        clipper->addChild(picture, 1);
        clipper->setContentSize(picture->getContentSize());
    } else {
        engine::log("PicTool: no picture to clip");
    }
    return clipper;
}
