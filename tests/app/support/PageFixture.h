// Page fixture: one screen of the app without the launch. An empty scene in
// a layout stands in for the home, story pages are opened on it as the grid
// opens them, and the story page, prompt, share sheet, side menu and web
// view tests look at their elements and at the Java calls since a mark.
//
//   showLayout(kTablet);
//   IntroduceLayer* page = openPage(story("1001"));  // slid in, as from the grid
//   tapNode(page->getLikeItem());
//   EXPECT_EQ(callsOf("like_item").size(), 1u);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Storage/DebugMessage.h"
#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "engine/Action.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace screentest {

// The store-page link of the fixture's configuration (default store host).
const char* const kStoreLink = "http://play.google.com/store/apps/details?id=com.morvel.storyhub";
const char* const kBundleId = "com.morvel.storyhub";

class PageFixture : public ScreenFixture {
protected:
    // An empty running scene in this layout, standing in for the home scene,
    // with the debug log files prepared as the launch prepares them (the
    // analytics events write to them).
    engine::Scene* showLayout(const Layout& layout) {
        useDesignSize(layout);
        prepareDebugLog();
        return showInNewScene(engine::Layer::create());
    }
    void prepareDebugLog() {
        DebugMessage::GetInstance()->createFolder("kiv");
        DebugMessage::GetInstance()->createFile("DebugInfoFire");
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

    // --- story pages ------------------------------------------------------

    // The opener's steps: current story, open flag, page at (W, 0) on the
    // running scene with z 30, slid in over 0.2 s (the slide is not stepped).
    IntroduceLayer* openPageNoStep(const AppRecord& record) {
        IntroduceLayer* page = addPage(record, true);
        if (!page) return nullptr;
        page->slideIn();
        return page;
    }
    // The same, with the slide finished.
    IntroduceLayer* openPage(const AppRecord& record) {
        IntroduceLayer* page = openPageNoStep(record);
        step(0.25);
        return page;
    }
    // A page already in place, as the grid leaves it once slid in (one frame).
    IntroduceLayer* placePage(const AppRecord& record) {
        IntroduceLayer* page = addPage(record, false);
        frames(1);
        return page;
    }

    // Pages and prompts anywhere in the running scene.
    std::vector<engine::Node*> pages() const { return byClass("IntroduceLayer"); }
    std::vector<engine::Node*> popups() const { return byClass("PopupLayer"); }

    // --- elements -----------------------------------------------------------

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
    // The sprites showing this picture, in the running scene or under root.
    std::vector<engine::Sprite*> spritesShowing(const std::string& picture,
                                                engine::Node* root = nullptr) const {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : byPicture(picture, root))
            if (auto* s = dynamic_cast<engine::Sprite*>(n)) out.push_back(s);
        return out;
    }
    // The label child of parent with this text, or null.
    engine::Label* labelIn(engine::Node* parent, const std::string& text) const {
        for (engine::Node* n : parent->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(n);
            if (label && label->getString() == text) return label;
        }
        return nullptr;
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
        for (engine::Node* n : found) out.push_back(baseName(n->getDescriptionPicture()));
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

    // --- what the app did -----------------------------------------------

    // Java calls made since the test began, from index `from` on.
    std::vector<JavaCall> callsFrom(size_t from) const {
        std::vector<JavaCall> all = calls();
        if (from >= all.size()) return {};
        return std::vector<JavaCall>(all.begin() + static_cast<long>(from), all.end());
    }
    // Java calls of one method, in order.
    std::vector<JavaCall> callsOf(const std::string& method) const { return callsOfAny({method}); }
    // Calls of any of these methods since index `from`.
    std::vector<JavaCall> callsOfAny(const std::set<std::string>& methods, size_t from = 0) const {
        std::vector<JavaCall> out;
        for (const JavaCall& c : callsFrom(from))
            if (methods.count(c.method)) out.push_back(c);
        return out;
    }

    size_t soundCount(const std::string& name) const {
        const std::vector<std::string> all = sounds();
        return static_cast<size_t>(std::count(all.begin(), all.end(), name));
    }

    // Frames of 1/60 s; after each, waits for the HTTP worker so that a
    // completion always lands in the next frame, however slow the machine.
    void stepWeb(double seconds) {
        const int n = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < n; ++i) {
            frames(1);
            engine::HttpClient::getInstance()->waitForIdle(10.0);
        }
    }

private:
    // The opener's first steps: current story, open flag, the page (just
    // right of the window, to slide in, or in place) on the running scene
    // with z 30.
    IntroduceLayer* addPage(const AppRecord& record, bool rightOfTheWindow) {
        StorageCenter* storage = StorageCenter::GetInstance();
        storage->setCurrentAppData(record);
        storage->setIntroduceLayerOpenStatus(true);
        IntroduceLayer* page = IntroduceLayer::createLayer();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        if (rightOfTheWindow) page->setPosition(winSize().width, 0);
        scene()->addChild(page, 30);
        return page;
    }
};

}  // namespace screentest
