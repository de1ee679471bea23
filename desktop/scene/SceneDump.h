// The scene dump: the running scene tree as JSON, for scripts and tests.
//
//   {"time": S, "window": [W, H], "design": [w, h], "root": NODE}
//   NODE = {"class", "picture", "text", "x", "y", "anchor", "width", "height",
//           "box", "visible", "shown", "opacity", "z", "tag", "children"}
// Positions and sizes are world values in design points; numbers carry up to
// three decimals; "root" is null when no scene runs.
#pragma once

#include <string>

namespace engine {
class Director;
class Node;
}  // namespace engine

namespace desktop {

std::string sceneDumpJson(engine::Director* director);

// One node and its subtree (parentShown: whether every ancestor is visible).
std::string nodeDumpJson(engine::Node* node, bool parentShown = true);

// Writes the dump; false with a one-line reason in `error`.
bool writeSceneDump(engine::Director* director, const std::string& path, std::string& error);

}  // namespace desktop
