// Polygon triangulation for draw-node fills.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Types.h"

namespace engine::detail {

// True when the polygon is convex (collinear and repeated points allowed).
bool isConvex(const std::vector<Vec2>& polygon);

// Triangles (index triples into `polygon`) covering a simple polygon given
// in either winding: a fan for convex polygons, ear clipping otherwise. A
// polygon with fewer than 3 vertices gives none. A self-intersecting outline
// still gives a cover (the remainder after the last ear is fanned) rather
// than nothing.
std::vector<uint32_t> triangulate(const std::vector<Vec2>& polygon);

}  // namespace engine::detail
