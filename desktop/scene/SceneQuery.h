// SceneQuery: finds nodes on the live scene the way a person sees them, for
// scripts (`tap @menu.png`, `tap @"Rate Us"`), the recorder and tests.
//
// A node "shows" a picture when the picture's path is the name or ends with
// "/" + name (the file name, or a tail of folders and the file name); it
// shows a text when it is a label with exactly that text. The topmost node
// is the last one in draw order (depth first, children in draw order, as
// the scene dump lists them) that is shown (visible, every ancestor
// visible), not fully transparent itself, and has its centre on the screen.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Node;
}  // namespace engine

namespace desktop {

// What a script line aims at: a picture's file name or a label's text.
struct NodeAim {
    bool byText = false;
    std::string name;

    // "@menu.png" or "@\"Rate Us\"", as a script writes it.
    std::string scriptText() const;
};

// Every node of the running scene, the scene first, then depth first in
// draw order, shown or not; empty when no scene runs.
std::vector<engine::Node*> sceneNodes();

// True when `path` is `name` or ends with "/" + name.
bool picturePathIs(const std::string& path, const std::string& name);
// The file name of a picture's path (what follows the last "/").
std::string pictureFileName(const std::string& path);
bool showsPicture(const engine::Node* node, const std::string& name);
bool showsText(const engine::Node* node, const std::string& text);
bool showsAim(const engine::Node* node, const NodeAim& aim);

// The centre of the node's world bounding box, in design points.
engine::Vec2 nodeCentre(const engine::Node* node);

// The topmost shown node of the running scene that shows `aim`; null when
// none (or no scene runs).
engine::Node* findShownNode(const NodeAim& aim);

// The topmost shown node of the running scene under `point` (inside its
// world box) that shows a picture or a text; null when none.
engine::Node* shownNodeAt(engine::Vec2 point);

// The node drawn last at `point` in `root`'s subtree, as the renderer draws
// it: a node's children with z < 0 before it, the rest after it. Only a node
// that draws something itself (a picture or a text) with `point` in its world
// box counts; hidden or fully transparent subtrees, the subtrees in `skip`,
// and a scroll view's subtree outside its view rectangle draw nothing there.
// Null when nothing is drawn at `point`.
const engine::Node* drawnNodeAt(const engine::Node* root, engine::Vec2 point,
                                const std::set<const engine::Node*>& skip = {});

// What a script would write to aim at `node`; false when the node shows
// neither a picture nor a text.
bool aimFor(const engine::Node* node, NodeAim& out);

}  // namespace desktop
