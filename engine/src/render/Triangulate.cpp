// Triangulation of draw-node polygons: convex fast path, ear clipping else.
#include "Triangulate.h"

#include <cmath>

namespace engine::detail {

namespace {

// Compared with cross products, so it is an absolute tolerance in squared coordinate units, not a
// distance.
constexpr float kEpsilon = 1e-6f;

// Twice the signed area of abc: (0,0), (1,0), (0,1) gives 1, and swapping the last two gives -1.
float cross(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Shoelace sum; the sign tells the winding, matching the sign of cross().
float signedArea(const std::vector<Vec2>& p) {
    double area = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % n];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return float(area * 0.5);
}

// Inclusive of the edges, so that a vertex lying on an ear's edge blocks it.
bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c, float orient) {
    // Multiplying by orient lets one test serve both windings.
    return cross(a, b, p) * orient >= -kEpsilon && cross(b, c, p) * orient >= -kEpsilon &&
           cross(c, a, p) * orient >= -kEpsilon;
}

// A ring of 4 gives (0,1,2) and (0,2,3); fewer than 3 entries give nothing. Covers the shape
// exactly only if the ring is convex.
void fan(const std::vector<uint32_t>& ring, std::vector<uint32_t>& out) {
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
        out.push_back(ring[0]);
        out.push_back(ring[i]);
        out.push_back(ring[i + 1]);
    }
}

}  // namespace

// Accepts either winding and ignores flat corners when comparing signs.
bool isConvex(const std::vector<Vec2>& p) {
    const size_t n = p.size();
    if (n < 4) return true;
    int sign = 0;
    double turning = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % n];
        const Vec2& c = p[(i + 2) % n];
        float z = cross(a, b, c);
        if (std::fabs(z) > kEpsilon) {
            int s = z > 0 ? 1 : -1;
            if (sign == 0) sign = s;
            if (s != sign) return false;
        }
        Vec2 d1 = b - a, d2 = c - b;
        // A repeated point leaves an edge without direction, so it has no angle to add.
        if ((d1.x == 0 && d1.y == 0) || (d2.x == 0 && d2.y == 0)) continue;
        // Signed turn at b. A simple outline sums to 2 pi either way; a five-pointed star turns
        // 144 degrees five times, 4 pi, and fails the 3 pi limit.
        turning +=
            std::atan2(double(d1.x) * d2.y - double(d1.y) * d2.x, double(d1.x) * d2.x + double(d1.y) * d2.y);
    }
    // A star outline turns the same way at every corner but winds twice.
    return std::fabs(turning) < 3.0 * M_PI;
}

// Returns indices into p, three per triangle, or nothing for fewer than 3 points.
std::vector<uint32_t> triangulate(const std::vector<Vec2>& p) {
    std::vector<uint32_t> out;
    const size_t n = p.size();
    if (n < 3) return out;
    std::vector<uint32_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = uint32_t(i);
    if (isConvex(p)) {
        fan(ring, out);
        return out;
    }
    const float orient = signedArea(p) >= 0 ? 1.f : -1.f;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            uint32_t ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vec2 &a = p[ia], &b = p[ib], &c = p[ic];
            // Only a corner that turns with the outline can be an ear; reflex and flat ones are
            // skipped.
            if (cross(a, b, c) * orient <= kEpsilon) continue;
            bool blocked = false;
            for (size_t j = 0; j < m && !blocked; ++j) {
                uint32_t k = ring[j];
                if (k == ia || k == ib || k == ic) continue;
                const Vec2& q = p[k];
                // A point repeated at a corner of the ear would always count as inside and block
                // it.
                if (q == a || q == b || q == c) continue;
                blocked = inTriangle(q, a, b, c, orient);
            }
            if (blocked) continue;
            out.push_back(ia);
            out.push_back(ib);
            out.push_back(ic);
            // Every pass that continues removes one entry, so the loop ends.
            ring.erase(ring.begin() + long(i));
            clipped = true;
        }
        if (clipped) continue;
        // No ear: drop a flat corner if there is one, else cover the rest.
        bool dropped = false;
        // A flat corner spans no area, so it goes without a triangle, and its removal may free an
        // ear.
        for (size_t i = 0; i < m && !dropped; ++i) {
            const Vec2& a = p[ring[(i + m - 1) % m]];
            const Vec2& c = p[ring[(i + 1) % m]];
            if (std::fabs(cross(a, p[ring[i]], c)) <= kEpsilon) {
                ring.erase(ring.begin() + long(i));
                dropped = true;
            }
        }
        if (!dropped) {
            // Fanning the rest ends the loop when nothing can be removed.
            fan(ring, out);
            return out;
        }
    }
    fan(ring, out);
    return out;
}

}  // namespace engine::detail
