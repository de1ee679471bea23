#include "e2e/Screens.h"

namespace {
const char* const kTitles[] = {"RATE US", "CONTACT US", "LIKE IT?", "EXIT"};
}

std::vector<const SceneNode*> liveLayers(const SceneTree& tree, const std::string& cls) {
    if (!tree.root) return {};
    return tree.root->findAll([&](const SceneNode& n) { return n.cls == cls && !n.children.empty(); });
}

std::vector<std::string> promptTitles(const SceneTree& tree) {
    std::vector<std::string> titles;
    for (const SceneNode* popup : liveLayers(tree, "PopupLayer")) {
        for (const char* title : kTitles) {
            const SceneNode* label = popup->byText(title);
            if (label && label->shown) titles.push_back(title);
        }
    }
    return titles;
}

const SceneNode* openStoryPage(const SceneTree& tree) {
    auto pages = liveLayers(tree, "IntroduceLayer");
    return pages.empty() ? nullptr : pages.back();
}
