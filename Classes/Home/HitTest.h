// What is drawn under a point: the grid and the carousel open the story whose
// picture the finger is on, judged from the nodes as they are drawn now, not
// from the layout's formulas (which drift from the pictures as a catalogue
// grows).
#pragma once

#include "engine/Types.h"

namespace engine {
class Node;
}  // namespace engine

namespace HitTest {

// True when `node` is drawn at the world point: it is in the running scene,
// it and its ancestors are visible and not transparent, the point lies inside
// the view rectangle of every scroll view it lies in, and inside its world
// rectangle or a shown descendant's (a cover's badge reaches past its edge).
bool drawnAt(const engine::Node* node, const engine::Vec2& point);

}  // namespace HitTest
