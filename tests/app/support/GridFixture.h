// Grid fixture: the home scene launched in a layout, its grid, the grid's
// covers and the carousel's pages, and closing a story page that a tap
// opened. Used by the grid, carousel and screens-together tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Home/DisplayAreaLayer.h"
#include "Home/FeaturedLayer.h"
#include "app/support/ScreenFixture.h"
#include "engine/Sprite.h"

namespace gridtest {

using screentest::baseName;
using screentest::endsWith;

// The sample catalogue: grid stories in display order, featured in carousel order.
const std::vector<std::string> kGridNames = {
    "Moonlit Vows", "Lantern Tides", "Crimson Oath", "Sakura Letters", "The Last Heir",  "Jade Palace",
    "Wolf Academy", "Ink & Blossom", "Starfall Inn", "Fox Shrine",     "Midnight Diner", "Dragon's Bride"};
const std::vector<std::string> kFeaturedNames = {"Moonlit Vows", "Sakura Letters", "Wolf Academy",
                                                 "Jade Palace", "Starfall Inn"};

class GridFixture : public screentest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Program-wide state outlives a home scene; every test starts afresh.
        _sequenceNum = 0;
        disScrollLayer = nullptr;
        scrollLayer = nullptr;
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        _sequenceNum = 0;
        disScrollLayer = nullptr;
        scrollLayer = nullptr;
    }

    // Launches the app with this window and returns the home scene's grid.
    DisplayAreaLayer* launchGrid(const engine::Size& window) {
        EXPECT_TRUE(launch(window));
        grid_ = findFirst<DisplayAreaLayer>("DisplayAreaLayer");
        EXPECT_NE(grid_, nullptr);
        return grid_;
    }
    // The grid alone in a scene of this design size (no home scene around it).
    DisplayAreaLayer* showGrid(const engine::Size& design, const std::string& uiFolder = "ui/") {
        useDesignSize(design, uiFolder);
        grid_ = DisplayAreaLayer::createLayer();
        EXPECT_NE(grid_, nullptr);
        showInNewScene(grid_);
        return grid_;
    }
    // Replaces the content file (before the grid is built).
    void useCatalogue(const std::vector<std::string>& stories) {
        writeContentFile(apptest::jsonArray(stories));
        FileManagement::resetForTests();
    }

    DisplayAreaLayer* grid() const { return grid_; }
    FeaturedLayer* carousel() const { return grid_ ? grid_->getFeaturedLayer() : nullptr; }
    engine::ScrollView* gridView() const { return grid_ ? grid_->getScrollView() : nullptr; }
    float gridOffset() const { return gridView()->getContentOffset().y; }
    void setGridOffset(float y) { gridView()->setContentOffset(engine::Vec2(0, y), false); }
    float carouselOffset() const { return carousel()->getScrollView()->getContentOffset().x; }

    // The cover sprite of grid story i (0-based), or null.
    engine::Sprite* cover(int i) const {
        if (!disScrollLayer) return nullptr;
        const std::vector<std::string> pics = FileManagement::GetInstance()->getDisplayAreaPicSource();
        for (engine::Node* n : disScrollLayer->getChildren())
            if (n->getTag() == 101 + i && !pics.empty() &&
                endsWith(n->getDescriptionPicture(), "/" + pics[i]))
                return dynamic_cast<engine::Sprite*>(n);
        return nullptr;
    }
    // The children of a container with this tag (shadow and picture share it).
    std::vector<engine::Node*> tagged(engine::Node* container, int tag) const {
        std::vector<engine::Node*> out;
        for (engine::Node* n : container->getChildren())
            if (n->getTag() == tag) out.push_back(n);
        return out;
    }
    // The picture of carousel page i, or null.
    engine::Sprite* page(int i) const {
        if (!scrollLayer) return nullptr;
        for (engine::Node* n : tagged(scrollLayer, 101 + i))
            if (!endsWith(n->getDescriptionPicture(), "/roll_shadow.png"))
                return dynamic_cast<engine::Sprite*>(n);
        return nullptr;
    }
    // File name of the carousel picture whose centre is nearest the window's middle.
    std::string centredPicture() const {
        std::string best;
        float bestDistance = 1e9f;
        for (int i = 0; i < carousel()->getPageCount(); ++i) {
            engine::Sprite* p = page(i);
            if (!p) continue;
            const float d = std::abs(p->getWorldBoundingBox().getMidX() - winSize().width / 2);
            if (d < bestDistance) {
                bestDistance = d;
                best = baseName(p->getDescriptionPicture());
            }
        }
        return best;
    }
    // A point inside the carousel's band, at x.
    engine::Vec2 inCarousel(float x) const {
        return engine::Vec2(x, static_cast<float>((carousel()->bandBottom() + carousel()->bandTop()) / 2));
    }

    static engine::Vec2 centre(const engine::Node* node) {
        const engine::Rect box = node->getWorldBoundingBox();
        return engine::Vec2(box.getMidX(), box.getMidY());
    }

    // The select_content calls since the test began, as (type, code).
    std::vector<std::vector<std::string>> selectContentCalls() const {
        std::vector<std::vector<std::string>> out;
        for (const screentest::JavaCall& c : calls())
            if (c.cls == "GAnalytics" && c.method == "select_content") out.push_back(c.args);
        return out;
    }
    // Takes away every story page and its flag, as if it had closed.
    void closeStoryPages() {
        for (engine::Node* n : byClass("IntroduceLayer")) n->removeFromParent();
        StorageCenter::GetInstance()->setIntroduceLayerOpenStatus(false);
        frames(1);
    }

private:
    DisplayAreaLayer* grid_ = nullptr;
};

}  // namespace gridtest
