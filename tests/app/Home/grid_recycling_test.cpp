// The grid's cells exist only near the screen and are reused as it scrolls:
// what is on the screen is what a grid built whole shows, whatever the
// scrolling, and a long catalogue builds no more cells than a short one.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/support/GridFixture.h"
#include "engine/Label.h"

using gridtest::GridFixture;

using screentest::baseName;

namespace {

const char* const kCovers[] = {"moonvows", "lanterns", "crimoath", "sakurlet", "lastheir", "jadepala"};
const char* const kTypes[] = {"\"new\"", "\"updata\"", "\"\"", "\"update\""};

std::string coverOf(int i) { return std::string(kCovers[i % 6]) + "_cover.png"; }
std::string badgeOf(int i) { return i % 4 == 0 ? "new.png" : i % 4 == 1 ? "update.png" : ""; }

class GridRecycling : public GridFixture {
protected:
    void useStories(int count) {
        std::vector<std::string> stories;
        for (int i = 0; i < count; ++i)
            stories.push_back(apptest::storyJson(i + 1, {{"cover_pic", "\"" + coverOf(i) + "\""},
                                                         {"type", kTypes[i % 4]},
                                                         {"order_feature", "null"}}));
        useCatalogue(stories);
    }

    // Where cover i must be, from the grid's own metrics (container points).
    engine::Vec2 coverPlace(int i) const {
        const DisplayAreaLayer* g = grid();
        const int c = i % g->getColumns() + 1, r = g->getRows() - 1 - i / g->getColumns();
        const double x = c * static_cast<double>(g->getGap()) + g->getCellWidth() * (c - 0.5);
        const double y = r * static_cast<int>(g->getCellHeight() * 1.33) + g->getBase() - 1334 * 0.007 +
                         g->getHeaderMargin() + g->getBottomInset();
        return engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    }

    // Every grid node that shows on the screen, in draw order, with what it
    // shows and where; and each one checked against its cover's record.
    std::vector<std::string> shownCells(int count) const {
        const engine::Rect view = gridView()->getViewRect();
        std::vector<std::string> out;
        for (engine::Node* n : disScrollLayer->getChildren()) {
            const int i = n->getTag() - 101;
            if (i < 0 || i >= count || !n->getWorldBoundingBox().intersectsRect(view)) continue;
            std::ostringstream line;
            const engine::Rect box = n->getWorldBoundingBox();
            line << i << " " << baseName(n->getDescriptionPicture()) << " " << box.getMinX() << ","
                 << box.getMinY() << " " << box.size.width << "x" << box.size.height;
            for (engine::Node* child : n->getChildren())
                line << " [" << baseName(child->getDescriptionPicture()) << " " << child->getPosition().x
                     << "," << child->getPosition().y << "]";
            if (baseName(n->getDescriptionPicture()) != "img_shadow.png") {
                EXPECT_EQ(baseName(n->getDescriptionPicture()), coverOf(i)) << line.str();
                EXPECT_EQ(n->getPosition(), coverPlace(i)) << line.str();
                EXPECT_EQ(n->getChildrenCount(), badgeOf(i).empty() ? 0u : 1u) << line.str();
                if (n->getChildrenCount()) {
                    EXPECT_EQ(baseName(n->getChildren().front()->getDescriptionPicture()), badgeOf(i))
                        << line.str();
                }
            }
            out.push_back(line.str());
        }
        // Names have no tag: each shown one sits under its cover.
        for (engine::Node* n : disScrollLayer->getChildren()) {
            auto* name = dynamic_cast<engine::Label*>(n);
            if (!name || name->getString().rfind("Story ", 0) != 0 ||
                !n->getWorldBoundingBox().intersectsRect(view))
                continue;
            const int i = std::stoi(name->getString().substr(6)) - 1;
            EXPECT_NEAR(n->getPositionX(), coverPlace(i).x, 1e-3) << name->getString();
            out.push_back(name->getString() + " " + std::to_string(n->getPositionY()));
        }
        return out;
    }

    // Every cover of a row that shows has its cell.
    void expectEveryShownCover(int count) const {
        const engine::Rect view = gridView()->getViewRect();
        const float offset = gridView()->getContentOffset().y;
        for (int i = 0; i < count; ++i) {
            const engine::Vec2 at = coverPlace(i) + engine::Vec2(0, offset) + view.origin;
            const bool shown = at.y + grid()->getCellHeight() > view.getMinY() && at.y < view.getMaxY();
            if (shown) {
                EXPECT_NE(cover(i), nullptr) << "cover " << i << " shows but has no cell";
            }
        }
    }
};

TEST_F(GridRecycling, TheScreenShowsWhatAWholeGridShowsWhereverItScrolls) {
    const int count = 90;
    useStories(count);
    ASSERT_NE(showGrid(screentest::kPhoneDesign), nullptr);
    frames(1);
    const float top = gridOffset();
    const std::vector<std::string> atTop = shownCells(count);
    ASSERT_FALSE(atTop.empty());
    expectEveryShownCover(count);

    // Down to the far end (offset 0: the container's bottom at the view's)
    // in steps of every size, and back.
    const float bottom = 0.f;
    std::map<int, std::vector<std::string>> seen;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k <= 40; ++k) {
            const int step = pass == 0 ? k : 40 - k;
            setGridOffset(bottom + (top - bottom) * float(step * step) / 1600.f);
            frames(1);
            SCOPED_TRACE("offset " + std::to_string(gridOffset()));
            expectEveryShownCover(count);
            const std::vector<std::string> shown = shownCells(count);
            if (pass == 0) {
                seen[step] = shown;
            } else {
                EXPECT_EQ(shown, seen[step]) << "the same offset shows other cells after scrolling";
            }
            // The view's height above and below what shows, whole rows.
            const float pitch = static_cast<int>(grid()->getCellHeight() * 1.33);
            const int rows = static_cast<int>(3 * gridView()->getViewSize().height / pitch) + 5;
            EXPECT_LE(grid()->getLastCellShown() - grid()->getFirstCellShown() + 1,
                      rows * grid()->getColumns());
        }
    }
    setGridOffset(top);
    frames(1);
    EXPECT_EQ(shownCells(count), atTop);
}

// A catalogue of a thousand stories builds as many cells as one of fifty.
TEST_F(GridRecycling, ALongCatalogueBuildsOnlyTheCellsNearTheScreen) {
    std::map<int, size_t> children;
    for (int count : {50, 1000}) {
        useStories(count);
        ASSERT_NE(showGrid(screentest::kPhoneDesign), nullptr);
        frames(1);
        children[count] = disScrollLayer->getChildrenCount();
        EXPECT_EQ(grid()->getFirstCellShown(), 0);
        EXPECT_LT(grid()->getLastCellShown(), 40);
        // The last cover gets its cell once the grid is scrolled to it.
        EXPECT_EQ(cover(count - 1), nullptr);
        setGridOffset(0.f);
        frames(1);
        EXPECT_NE(cover(count - 1), nullptr);
        EXPECT_EQ(cover(0), nullptr);
    }
    EXPECT_EQ(children[50], children[1000]);
}

}  // namespace
