// The scene dump: one JSON object per node, indented, children in draw order.
#include "scene/SceneDump.h"

#include <cmath>
#include <cstdio>

#include "engine/AtomicFile.h"
#include "engine/Director.h"
#include "engine/JsonText.h"
#include "engine/Node.h"

namespace desktop {

namespace {

// Formats with up to three decimals and no padding: 12.5 gives "12.5" and 100 gives "100". NaN and
// infinity become null, since JSON has no form for them.
std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    // The decimal point stops the stripping, so 100.000 becomes "100." and then "100", never "1".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    // Small negatives round to "-0.000", which the steps above shorten to "-0".
    if (s == "-0") s = "0";
    return s;
}

std::string quoted(const std::string& text) {
    std::string out;
    engine::appendJsonString(out, text);
    return out;
}

std::string pair(double a, double b) { return "[" + number(a) + ", " + number(b) + "]"; }

// Writes no indent before the opening brace and no comma or newline after the closing one; the
// caller supplies them, so the object can follow a key or stand in an array.
void dumpNode(engine::Node* node, bool parentShown, int depth, std::string& out) {
    const std::string pad(size_t(depth) * 2, ' ');
    const std::string in = pad + "  ";
    const bool shown = parentShown && node->isVisible();
    const engine::AffineTransform world = node->getNodeToWorldTransform();
    const engine::Size cs = node->getContentSize();
    const engine::Vec2 anchor = node->getAnchorPoint();
    // The anchor is a fraction of the content size: 0.5, 0.5 in a 200 x 100 node is the local
    // point (100, 50), which is then taken to world coordinates.
    const engine::Vec2 at = world.apply(engine::Vec2(anchor.x * cs.width, anchor.y * cs.height));
    const engine::Rect box = node->getWorldBoundingBox();
    const std::string picture = node->getDescriptionPicture();
    std::string text;
    const bool hasText = node->getDescriptionText(text);

    out += "{\n";
    out += in + "\"class\": " + quoted(node->getClassName()) + ",\n";
    out += in + "\"picture\": " + (picture.empty() ? std::string("null") : quoted(picture)) + ",\n";
    out += in + "\"text\": " + (hasText ? quoted(text) : std::string("null")) + ",\n";
    out += in + "\"x\": " + number(at.x) + ",\n";
    out += in + "\"y\": " + number(at.y) + ",\n";
    out += in + "\"anchor\": " + pair(anchor.x, anchor.y) + ",\n";
    // The length of the transformed x axis is the scale, so rotation does not change the result: a
    // = 0, b = 2 turns a width of 100 into 200.
    out += in + "\"width\": " + number(cs.width * std::hypot(world.a, world.b)) + ",\n";
    out += in + "\"height\": " + number(cs.height * std::hypot(world.c, world.d)) + ",\n";
    out += in + "\"box\": [" + number(box.getMinX()) + ", " + number(box.getMinY()) + ", " +
           number(box.getMaxX()) + ", " + number(box.getMaxY()) + "],\n";
    // This is the node's own flag, while "shown" also needs every ancestor to be visible.
    out += in + "\"visible\": " + (node->isVisible() ? "true" : "false") + ",\n";
    out += in + "\"shown\": " + (shown ? "true" : "false") + ",\n";
    out += in + "\"opacity\": " + std::to_string(int(node->getOpacity())) + ",\n";
    out += in + "\"z\": " + std::to_string(node->getLocalZOrder()) + ",\n";
    out += in + "\"tag\": " + std::to_string(node->getTag()) + ",\n";
    const std::vector<engine::Node*>& children = node->getChildren();
    if (children.empty()) {
        out += in + "\"children\": []\n";
    } else {
        out += in + "\"children\": [\n";
        for (size_t i = 0; i < children.size(); ++i) {
            out += in + "  ";
            // Two levels deeper, because the child's brace sits one level inside the "children"
            // key, itself one level inside this node.
            dumpNode(children[i], shown, depth + 2, out);
            out += i + 1 < children.size() ? ",\n" : "\n";
        }
        out += in + "]\n";
    }
    out += pad + "}";
}

}  // namespace

// Ancestors are not looked up here, so the caller says through `parentShown` whether they are
// visible.
std::string nodeDumpJson(engine::Node* node, bool parentShown) {
    if (!node) return "null";
    std::string out;
    dumpNode(node, parentShown, 0, out);
    return out;
}

// The director must not be null. Without a view the sizes are default ones, and without a running
// scene "root" is null.
std::string sceneDumpJson(engine::Director* director) {
    engine::GLView* view = director->getOpenGLView();
    const engine::Size frame = view ? view->getFrameSize() : engine::Size();
    const engine::Size design = view ? view->getDesignResolutionSize() : engine::Size();
    std::string out = "{\n";
    out += "  \"time\": " + number(director->getTotalTime()) + ",\n";
    out += "  \"window\": " + pair(frame.width, frame.height) + ",\n";
    out += "  \"design\": " + pair(design.width, design.height) + ",\n";
    out += "  \"root\": ";
    if (engine::Node* root = director->getRunningScene()) {
        dumpNode(root, true, 1, out);
    } else {
        out += "null";
    }
    out += "\n}\n";
    return out;
}

// The whole dump is built in memory before the file is written. `error` is set only on failure.
bool writeSceneDump(engine::Director* director, const std::string& path, std::string& error) {
    std::string why;
    if (engine::writeFileAtomically(path, sceneDumpJson(director), &why)) return true;
    error = "cannot write " + path + ": " + why;
    return false;
}

}  // namespace desktop
