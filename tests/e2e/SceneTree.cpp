/*
 * Turns a JSON scene dump written by hub into a tree of nodes that tests can search.
 * SceneTree::read checks the document and hands its root to readNode, which builds the children
 * recursively. The searches then walk that tree depth first, a parent before its children, and
 * return plain pointers to nodes the tree owns, so a result is valid only while its tree lives.
 */
#include "e2e/SceneTree.h"

#include <rapidjson/document.h>

#include "scene/SceneQuery.h"
#include "support/HubProcess.h"

namespace {

float number(const rapidjson::Value& v) { return v.IsNumber() ? v.GetFloat() : 0.f; }

// Never fails: a missing field or one of the wrong type becomes an empty string, 0 or false, and a
// value that is no object gives a node with its defaults. A test thus sees a wrong value and not a
// parse error.
std::unique_ptr<SceneNode> readNode(const rapidjson::Value& v) {
    auto node = std::make_unique<SceneNode>();
    if (!v.IsObject()) return node;
    auto str = [&](const char* key) {
        auto it = v.FindMember(key);
        return (it != v.MemberEnd() && it->value.IsString()) ? std::string(it->value.GetString())
                                                             : std::string();
    };
    auto num = [&](const char* key) {
        auto it = v.FindMember(key);
        return it != v.MemberEnd() ? number(it->value) : 0.f;
    };
    auto flag = [&](const char* key) {
        auto it = v.FindMember(key);
        return it != v.MemberEnd() && it->value.IsBool() && it->value.GetBool();
    };
    node->cls = str("class");
    node->picture = str("picture");
    auto text = v.FindMember("text");
    // Kept apart from the text itself, so that byText("") finds nodes with an empty text but not
    // nodes without one.
    node->hasText = text != v.MemberEnd() && text->value.IsString();
    if (node->hasText) node->text = text->value.GetString();
    node->x = num("x");
    node->y = num("y");
    node->width = num("width");
    node->height = num("height");
    auto box = v.FindMember("box");
    // Taken only as exactly four entries; otherwise the box keeps its defaults.
    if (box != v.MemberEnd() && box->value.IsArray() && box->value.Size() == 4) {
        for (int i = 0; i < 4; ++i) node->box[i] = number(box->value[i]);
    }
    node->visible = flag("visible");
    node->shown = flag("shown");
    node->opacity = static_cast<int>(num("opacity"));
    node->z = static_cast<int>(num("z"));
    node->tag = static_cast<int>(num("tag"));
    auto children = v.FindMember("children");
    if (children != v.MemberEnd() && children->value.IsArray()) {
        for (const auto& c : children->value.GetArray()) node->children.push_back(readNode(c));
    }
    return node;
}

void collect(const SceneNode& n, const std::function<bool(const SceneNode&)>& match,
             std::vector<const SceneNode*>& out) {
    if (match(n)) out.push_back(&n);
    for (const auto& c : n.children) collect(*c, match, out);
}

}  // namespace

bool SceneNode::showsPicture(const std::string& name) const { return desktop::picturePathIs(picture, name); }

// Tests this node first, then each child's whole subtree in order, and stops at the first match.
// The result is null when nothing matches.
const SceneNode* SceneNode::find(const std::function<bool(const SceneNode&)>& match) const {
    if (match(*this)) return this;
    for (const auto& c : children) {
        if (const SceneNode* hit = c->find(match)) return hit;
    }
    return nullptr;
}

// Gives every match, this node included, in the order in which find would meet them; a match's own
// children are searched too.
std::vector<const SceneNode*> SceneNode::findAll(const std::function<bool(const SceneNode&)>& match) const {
    std::vector<const SceneNode*> out;
    collect(*this, match, out);
    return out;
}

const SceneNode* SceneNode::byClass(const std::string& name) const {
    return find([&](const SceneNode& n) { return n.cls == name; });
}

const SceneNode* SceneNode::byPicture(const std::string& name) const {
    return find([&](const SceneNode& n) { return n.showsPicture(name); });
}

const SceneNode* SceneNode::byText(const std::string& value) const {
    return find([&](const SceneNode& n) { return n.hasText && n.text == value; });
}

std::vector<const SceneNode*> SceneNode::allByPicture(const std::string& name) const {
    return findAll([&](const SceneNode& n) { return n.showsPicture(name); });
}

SceneTree SceneTree::read(const std::string& path) {
    SceneTree tree;
    const std::string json = readFile(path);
    // A missing file and an empty one are reported alike, since both read as an empty string.
    if (json.empty()) {
        tree.error = "no dump at " + path;
        return tree;
    }
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        tree.error = "dump " + path + " is not a JSON object";
        return tree;
    }
    if (doc.HasMember("time")) tree.time = number(doc["time"]);
    if (doc.HasMember("window") && doc["window"].IsArray() && doc["window"].Size() == 2) {
        tree.window[0] = doc["window"][0].GetInt();
        tree.window[1] = doc["window"][1].GetInt();
    }
    if (doc.HasMember("design") && doc["design"].IsArray() && doc["design"].Size() == 2) {
        tree.design[0] = number(doc["design"][0]);
        tree.design[1] = number(doc["design"][1]);
    }
    if (doc.HasMember("root") && doc["root"].IsObject()) tree.root = readNode(doc["root"]);
    // Reached once the file parsed as an object, even if it lacks some members: `ok` does not
    // promise that a root was read.
    tree.ok = true;
    return tree;
}
