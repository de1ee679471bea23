// A scene dump written by hub's `dump` command, read back into a tree, with
// finders by class, picture and text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SceneNode {
    std::string cls;
    std::string picture;  // "" when null
    bool hasText = false;
    std::string text;
    float x = 0, y = 0, width = 0, height = 0;
    float box[4] = {0, 0, 0, 0};  // left, bottom, right, top
    bool visible = false, shown = false;
    int opacity = 0, z = 0, tag = -1;
    std::vector<std::unique_ptr<SceneNode>> children;

    float centreX() const { return (box[0] + box[2]) / 2; }
    float centreY() const { return (box[1] + box[3]) / 2; }
    // True when the picture is `name` or ends with "/" + name (hub's own rule).
    bool showsPicture(const std::string& name) const;

    // Depth first in draw order, this node included.
    const SceneNode* find(const std::function<bool(const SceneNode&)>& match) const;
    std::vector<const SceneNode*> findAll(const std::function<bool(const SceneNode&)>& match) const;
    const SceneNode* byClass(const std::string& name) const;
    const SceneNode* byPicture(const std::string& name) const;
    const SceneNode* byText(const std::string& value) const;
    std::vector<const SceneNode*> allByPicture(const std::string& name) const;
};

struct SceneTree {
    bool ok = false;  // false: missing or unreadable file (error says why)
    std::string error;
    double time = 0;
    int window[2] = {0, 0};
    float design[2] = {0, 0};
    std::unique_ptr<SceneNode> root;  // null when no scene ran

    static SceneTree read(const std::string& path);
};
