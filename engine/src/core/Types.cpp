// Geometry helpers for the value types in Types.h.
#include "engine/Types.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Implements the arithmetic behind positions, areas and node transforms, along with text output
// for the value types. Transforms are chained with concat, reversed with inverted, and turned into
// areas by applyToRect.
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::RED(255, 0, 0);

float Vec2::length() const { return std::sqrt(x * x + y * y); }

// All four edges count as inside, so a point on the border shared by two rectangles is in both.
bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

// Rectangles that merely touch also intersect, such as x ranges 0 to 10 and 10 to 20.
bool Rect::intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

// An empty rectangle still counts through its origin: a zero-size one at (0, 0) joined with a 5 x
// 5 one at (10, 10) gives 15 x 15 from (0, 0).
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The result applies this transform first and t second. Scaling by 2 and then moving by 10 takes x
// = 3 to 16; the opposite order gives 26.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    AffineTransform r;
    r.a = t.a * a + t.c * b;
    r.b = t.b * a + t.d * b;
    r.c = t.a * c + t.c * d;
    r.d = t.b * c + t.d * d;
    r.tx = t.a * tx + t.c * ty + t.tx;
    r.ty = t.b * tx + t.d * ty + t.ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // A degenerate transform (scale 0) has no inverse; identity keeps callers finite.
    if (det == 0.f) return identity();
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The offset is undone in the inverse's own scale: for scale 2 and tx 10, det is 4 and the new
    // tx is -20 / 4 = -5, so 16 goes back to 8 - 5 = 3.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

// All four corners are needed because rotation or a negative scale can make any of them the
// extreme one. A 10 x 20 rectangle turned by 90 degrees gives a 20 x 10 box.
Rect AffineTransform::applyToRect(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

std::ostream& operator<<(std::ostream& os, const Vec2& v) { return os << "(" << v.x << ", " << v.y << ")"; }

std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.width << " x " << s.height; }

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[" << r.origin << " " << r.size << "]";
}

}  // namespace engine
