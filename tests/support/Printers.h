// Readable failure output and approximate matchers for the engine's value types.
//
//   EXPECT_THAT(node->getPosition(), Vec2Near(engine::Vec2(10, 20)));
//   EXPECT_THAT(label->getContentSize(), SizeNear(engine::Size(100, 40), 0.5f));
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>

#include "engine/Types.h"

namespace engine {

inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "Vec2(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << "Size(" << s.width << " x " << s.height << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "Rect(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height
        << ")";
}

}  // namespace engine

// Default tolerance: well above float rounding of whole design points, well
// below anything a layout could get wrong.
constexpr float kPointTolerance = 1e-3f;

MATCHER_P2(Vec2NearTol, expected, tolerance, "") {
    return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance;
}
inline auto Vec2Near(const engine::Vec2& expected, float tolerance = kPointTolerance) {
    return Vec2NearTol(expected, tolerance);
}

MATCHER_P2(SizeNearTol, expected, tolerance, "") {
    return std::fabs(arg.width - expected.width) <= tolerance &&
           std::fabs(arg.height - expected.height) <= tolerance;
}
inline auto SizeNear(const engine::Size& expected, float tolerance = kPointTolerance) {
    return SizeNearTol(expected, tolerance);
}

MATCHER_P2(RectNearTol, expected, tolerance, "") {
    return std::fabs(arg.origin.x - expected.origin.x) <= tolerance &&
           std::fabs(arg.origin.y - expected.origin.y) <= tolerance &&
           std::fabs(arg.size.width - expected.size.width) <= tolerance &&
           std::fabs(arg.size.height - expected.size.height) <= tolerance;
}
inline auto RectNear(const engine::Rect& expected, float tolerance = kPointTolerance) {
    return RectNearTol(expected, tolerance);
}
