// Helpers of the story page and prompt tests: a scene in either layout, a
// story page opened the way the grid opens one, and the page's elements.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "Debug/DebugMessage.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace pagetest {

struct Layout {
    const char* name;
    engine::Size design;
    const char* uiFolder;
};
inline std::ostream& operator<<(std::ostream& os, const Layout& l) { return os << l.name; }
const Layout kPhone{"phone", screentest::kPhoneDesign, "ui/"};
const Layout kTablet{"tablet", screentest::kTabletDesign, "ui_pad/"};

inline bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool isPad(const Layout& l) { return std::string(l.uiFolder) == "ui_pad/"; }

class PageFixture : public screentest::ScreenFixture {
protected:
    // An empty running scene in this layout, standing in for the home scene.
    // The debug log files are prepared as the launch prepares them.
    engine::Scene* showLayout(const Layout& layout) {
        useDesignSize(layout.design, layout.uiFolder);
        DebugMessage::GetInstance()->createFolder("kiv");
        DebugMessage::GetInstance()->createFile("DebugInfoFire");
        return showInNewScene(engine::Layer::create());
    }

    // The sample story with this appid ("1001" is Moonlit Vows).
    AppRecord story(const std::string& appid) {
        for (const AppRecord& r : FileManagement::GetInstance()->getAppSource()) {
            auto it = r.find("appid");
            if (it != r.end() && it->second == appid) return r;
        }
        ADD_FAILURE() << "no story " << appid << " in the catalogue";
        return AppRecord();
    }

    // The opener's steps: current story, open flag, page at (W, 0) on the
    // running scene with z 30, slid in over 0.2 s (the slide is not stepped).
    IntroduceLayer* openPageNoStep(const AppRecord& record) {
        StorageCenter* storage = StorageCenter::GetInstance();
        storage->setCurrentAppData(record);
        storage->setIntroduceLayerOpenStatus(true);
        IntroduceLayer* page = IntroduceLayer::createLayer();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        const float W = winSize().width;
        page->setPosition(W, 0);
        scene()->addChild(page, 30);
        page->runAction(engine::MoveBy::create(0.2f, engine::Vec2(-W, 0)));
        return page;
    }
    // The same, with the slide finished.
    IntroduceLayer* openPage(const AppRecord& record) {
        IntroduceLayer* page = openPageNoStep(record);
        step(0.25);
        return page;
    }

    // Pages and prompts anywhere in the running scene.
    std::vector<engine::Node*> pages() const { return byClass("IntroduceLayer"); }
    std::vector<engine::Node*> popups() const { return byClass("PopupLayer"); }

    // The one node showing this picture under root, or null (with a failure
    // when there are several). A menu item counts once, not with its images.
    engine::Node* onlyPicture(const std::string& file, engine::Node* root) const {
        std::vector<engine::Node*> found;
        for (engine::Node* n : byPicture(file, root))
            if (!dynamic_cast<engine::MenuItem*>(n->getParent())) found.push_back(n);
        EXPECT_LE(found.size(), 1u) << file;
        return found.empty() ? nullptr : found.front();
    }
    engine::Label* onlyText(const std::string& text, engine::Node* root) const {
        std::vector<engine::Node*> found = byText(text, root);
        EXPECT_EQ(found.size(), 1u) << text;
        return found.empty() ? nullptr : dynamic_cast<engine::Label*>(found.front());
    }

    // The star row, left to right, as picture file names.
    std::vector<std::string> stars(engine::Node* page) const {
        std::vector<engine::Node*> found = nodesWhere(
            [](engine::Node* n) {
                const std::string pic = n->getDescriptionPicture();
                return n->getClassName() == "Sprite" &&
                       (endsWith(pic, "/yellow.png") || endsWith(pic, "/half_yellow.png") ||
                        endsWith(pic, "/graystar.png"));
            },
            page);
        std::sort(found.begin(), found.end(),
                  [](engine::Node* a, engine::Node* b) { return a->getPositionX() < b->getPositionX(); });
        std::vector<std::string> out;
        for (engine::Node* n : found) {
            const std::string pic = n->getDescriptionPicture();
            out.push_back(pic.substr(pic.rfind('/') + 1));
        }
        return out;
    }

    // The review count label: the only label whose text starts with "(".
    engine::Label* countLabel(engine::Node* page) const {
        std::vector<engine::Node*> found = nodesWhere(
            [](engine::Node* n) {
                std::string t;
                return n->getDescriptionText(t) && !t.empty() && t[0] == '(';
            },
            page);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : dynamic_cast<engine::Label*>(found.front());
    }

    // Java calls after the first `from` ones (e.g. those of the page's build).
    std::vector<screentest::JavaCall> callsFrom(size_t from) const {
        std::vector<screentest::JavaCall> all = calls();
        return std::vector<screentest::JavaCall>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                                 all.end());
    }

    // Java calls of one method, in order.
    std::vector<screentest::JavaCall> callsOf(const std::string& method) const {
        std::vector<screentest::JavaCall> out;
        for (const screentest::JavaCall& c : calls())
            if (c.method == method) out.push_back(c);
        return out;
    }

    size_t soundCount(const std::string& name) const {
        const std::vector<std::string> all = sounds();
        return static_cast<size_t>(std::count(all.begin(), all.end(), name));
    }
};

}  // namespace pagetest
