// Draw-node fills: convex fast path and ear clipping.
#include <gtest/gtest.h>

#include <cmath>

#include "render/Triangulate.h"

using engine::Vec2;
using engine::detail::isConvex;
using engine::detail::triangulate;

namespace {

// Checks triangulate and isConvex on simple polygons and on degenerate input. No index list is
// expected: each triangulation is judged by its geometry, so another equally good choice of
// triangles still passes. The helpers give signed areas, positive for counter-clockwise points,
// and a point-in-polygon answer. With them a test can tell a gap, an overlap or a triangle turned
// over from a proper cover.
double area(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a / 2;
}

// Half the cross product of the edges leaving a: (0, 0), (2, 0), (0, 2) gives 2, and swapping the
// last two points gives -2.
double triangleArea(const Vec2& a, const Vec2& b, const Vec2& c) {
    return ((b.x - a.x) * double(c.y - a.y) - (b.y - a.y) * double(c.x - a.x)) / 2;
}

// Counts the edges that a ray from q to the right crosses; an odd number means inside. Only edges
// with one end above q's height and one not above it get as far as the division, so its divisor is
// never zero.
bool insidePolygon(const Vec2& q, const std::vector<Vec2>& p) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

struct Shape {
    const char* name;
    std::vector<Vec2> points;
    // The answer isConvex must give. Points along a straight edge leave a square convex, and the
    // winding makes no difference.
    bool convex;
};

std::vector<Vec2> reversed(std::vector<Vec2> p) { return {p.rbegin(), p.rend()}; }

TEST(Triangulate, SimplePolygonsAreCoveredExactlyInEitherWinding) {
    const std::vector<Vec2> l = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    const std::vector<Vec2> comb = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                                    {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    const std::vector<Vec2> arrow = {{0, 0}, {2, 1}, {4, 0}, {2, 4}};
    const std::vector<Vec2> flatSides = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}};
    const Shape shapes[] = {
        {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
        {"square clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true},
        {"square with points along its edges", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}}, true},
        {"L", l, false},
        {"L clockwise", reversed(l), false},
        {"comb", comb, false},
        {"arrow head", arrow, false},
        {"notch with flat sides", flatSides, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(isConvex(s.points), s.convex);
        const std::vector<uint32_t> idx = triangulate(s.points);
        ASSERT_EQ(idx.size() % 3, 0u);
        const double whole = std::fabs(area(s.points));
        // Makes a triangle wound like its polygon count as positive, even when the polygon is
        // clockwise.
        const double orient = area(s.points) > 0 ? 1 : -1;
        double sum = 0;
        for (size_t i = 0; i < idx.size(); i += 3) {
            ASSERT_LT(idx[i], s.points.size());
            ASSERT_LT(idx[i + 1], s.points.size());
            ASSERT_LT(idx[i + 2], s.points.size());
            const Vec2 &a = s.points[idx[i]], &b = s.points[idx[i + 1]], &c = s.points[idx[i + 2]];
            const double t = triangleArea(a, b, c) * orient;
            EXPECT_GE(t, -1e-9) << "triangle " << i / 3 << " is turned over";
            // The L must come to 4 + 3 = 7: a gap would make the sum smaller, and an overlap
            // larger.
            sum += std::fabs(t);
            // Flat triangles from points on one line are allowed. Their centre can lie on the
            // outline, where insidePolygon may answer either way.
            if (t > 1e-9) {
                const Vec2 centre((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3);
                EXPECT_TRUE(insidePolygon(centre, s.points)) << "triangle " << i / 3 << " lies outside";
            }
        }
        EXPECT_NEAR(sum, whole, 1e-6);
    }
}

TEST(Triangulate, DegenerateInputStillGivesAnAnswer) {
    EXPECT_TRUE(triangulate({}).empty());
    EXPECT_TRUE(triangulate({{0, 0}, {1, 1}}).empty());
    EXPECT_EQ(triangulate({{0, 0}, {1, 0}, {0, 1}}).size(), 3u);
    // A star drawn in one stroke turns the same way at every corner but is
    // not convex; it is still covered rather than dropped.
    std::vector<Vec2> star;
    // Steps of two fifths of a turn visit 0, 144, 288, 72 and 216 degrees, so the outline goes
    // round the centre twice.
    for (int i = 0; i < 5; ++i) {
        double a = 2 * M_PI * (2 * i) / 5;
        star.push_back(Vec2(float(std::sin(a)), float(std::cos(a))));
    }
    EXPECT_FALSE(isConvex(star));
    const std::vector<uint32_t> idx = triangulate(star);
    EXPECT_FALSE(idx.empty());
    EXPECT_EQ(idx.size() % 3, 0u);
    // All points on one line: nothing to fill, and no endless loop.
    EXPECT_EQ(triangulate({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).size() % 3, 0u);
}

}  // namespace
