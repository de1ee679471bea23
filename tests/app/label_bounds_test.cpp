// Labels keep their place for any text: grid names of at most two lines
// that never reach their cover or the next row, the story page's name in as
// many lines as keep the star row beside the icon, and the description in a
// box above the get-it button that scrolls when the text is longer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/support/CatalogueFixture.h"
#include "app/support/PageFixture.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "pack/GeneratedCatalogue.h"

using cataloguetest::CatalogueFixture;
using screentest::Layout;

namespace {

const std::string kEllipsis = "\u2026";

bool endsWithEllipsis(const engine::Label* label) {
    const std::vector<std::string>& lines = label->getLines();
    return !lines.empty() && screentest::endsWith(lines.back(), kEllipsis);
}

std::vector<desktop::generatedCatalogue::Story> longStories() {
    return desktop::generatedCatalogue::stories("long");
}

// A catalogue of long texts or of other scripts, in a layout.
struct TextCase {
    const char* kind;
    Layout layout;
};
std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.kind << " " << c.layout; }
const auto kTextCases =
    ::testing::Values(TextCase{"long", screentest::kPhone}, TextCase{"long", screentest::kTablet},
                      TextCase{"long", screentest::kStatusBar}, TextCase{"scripts", screentest::kPhone},
                      TextCase{"scripts", screentest::kTablet}, TextCase{"scripts", screentest::kStatusBar});
std::string textCaseName(const ::testing::TestParamInfo<TextCase>& info) {
    return std::string(info.param.kind) + "_" + info.param.layout.name;
}

class GridNames : public CatalogueFixture, public ::testing::WithParamInterface<TextCase> {
protected:
    // The name label under grid story i (0-based).
    engine::Label* nameOf(int i) {
        const std::string name = gridName(i + 1);
        for (engine::Node* n : byText(name))
            if (n->getParent() == disScrollLayer) return dynamic_cast<engine::Label*>(n);
        return nullptr;
    }
    engine::Node* shadowOf(int i) {
        for (engine::Node* n : tagged(disScrollLayer, 101 + i))
            if (screentest::endsWith(n->getDescriptionPicture(), "/img_shadow.png")) return n;
        return nullptr;
    }
};

}  // namespace

TEST_P(GridNames, AreDrawnUnderTheirCoverInTwoLinesAtMost) {
    const TextCase& c = GetParam();
    useCatalogueKind(c.kind);
    answerLayout(c.layout);
    ASSERT_NE(launchGrid(c.layout.window), nullptr);
    const int count = static_cast<int>(desktop::generatedCatalogue::stories(c.kind).size());
    const int columns = grid()->getColumns();
    int cut = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(gridName(i + 1));
        engine::Label* name = nameOf(i);
        ASSERT_NE(name, nullptr);
        const engine::Rect box = name->getWorldBoundingBox();
        const engine::Rect coverBox = cover(i)->getWorldBoundingBox();
        EXPECT_LE(name->getLines().size(), 2u);
        // Every script is drawn by some font: its glyphs take room, more
        // than an em for a name of three letters and more.
        EXPECT_GT(box.size.width, name->getFontSize());
        EXPECT_LE(box.size.width, grid()->getCellWidth() + 0.5f);
        EXPECT_NEAR(box.getMidX(), coverBox.getMidX(), 0.5f);
        // The first line where a one-line name is; more go below it.
        EXPECT_NEAR(box.getMaxY(),
                    nameOf(0)->getWorldBoundingBox().getMaxY() +
                        (coverBox.getMinY() - cover(0)->getWorldBoundingBox().getMinY()),
                    1e-3);
        EXPECT_LT(box.getMaxY(), shadowOf(i)->getWorldBoundingBox().getMinY());
        EXPECT_LT(box.getMaxY(), coverBox.getMinY());
        if (i + columns < count) {
            EXPECT_GT(box.getMinY(), cover(i + columns)->getWorldBoundingBox().getMaxY());
        }
        if (endsWithEllipsis(name)) ++cut;
    }
    if (std::string(c.kind) == "long") {
        // The long names were cut, the short ones not.
        EXPECT_GE(cut, 5);
        EXPECT_EQ(nameOf(0)->getLines(), std::vector<std::string>{"Moonlit Vows"});
        EXPECT_FALSE(endsWithEllipsis(nameOf(6)));
    } else {
        // Names of a few words in any script fit; the ideographs of one line.
        EXPECT_LE(cut, 2);
        EXPECT_EQ(nameOf(1)->getLines().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, GridNames, kTextCases, textCaseName);

namespace {

class PageTexts : public screentest::PageFixture, public ::testing::WithParamInterface<TextCase> {
protected:
    // The sample's first story with a name and description of the long catalogue.
    IntroduceLayer* openLong(const desktop::generatedCatalogue::Story& s) {
        AppRecord record = story("1001");
        record["name"] = s.name;
        record["description"] = s.description;
        return openPage(record);
    }
    std::vector<engine::Node*> starsOf(IntroduceLayer* page) {
        return nodesWhere(
            [](engine::Node* n) {
                const std::string pic = n->getDescriptionPicture();
                return screentest::endsWith(pic, "/yellow.png") ||
                       screentest::endsWith(pic, "/half_yellow.png") ||
                       screentest::endsWith(pic, "/graystar.png");
            },
            page);
    }
    void closePage(IntroduceLayer* page) {
        page->backCallback(nullptr);
        step(0.5);
    }
};

}  // namespace

TEST_P(PageTexts, TheNameKeepsTheStarRowBesideTheIconAndTheDescriptionItsBox) {
    const TextCase& c = GetParam();
    const Layout& layout = c.layout;
    answerLayout(layout);
    showLayout(layout);
    const double H = layout.design.height;
    int cutNames = 0, scrolling = 0;
    for (const desktop::generatedCatalogue::Story& s : desktop::generatedCatalogue::stories(c.kind)) {
        SCOPED_TRACE(s.name);
        IntroduceLayer* page = openLong(s);
        ASSERT_NE(page, nullptr);
        engine::Label* name = onlyText(s.name, page);
        ASSERT_NE(name, nullptr);
        const engine::Rect icon = onlyPicture("moonvows_icon.png", page)->getWorldBoundingBox();
        EXPECT_GE(name->getLines().size(), 1u);
        EXPECT_GT(name->getWorldBoundingBox().size.width, 0);
        EXPECT_LE(name->getWorldBoundingBox().size.width, name->getMaxLineWidth() + 0.5f);
        if (endsWithEllipsis(name)) ++cutNames;
        // Beside the icon, not under it: the whole row within its height.
        for (engine::Node* star : starsOf(page)) {
            const engine::Rect b = star->getWorldBoundingBox();
            EXPECT_GE(b.getMinY(), icon.getMinY() - 0.5f);
            EXPECT_GT(b.getMinX(), icon.getMaxX());
            EXPECT_LT(b.getMaxY(), name->getWorldBoundingBox().getMinY());
        }

        engine::Label* description = onlyText(s.description, page);
        ASSERT_NE(description, nullptr);
        engine::ScrollView* box = page->getDescriptionBox();
        ASSERT_NE(box, nullptr);
        const engine::Rect view = box->getViewRect();
        const engine::Rect getIt = onlyPicture("getit_btn.png", page)->getWorldBoundingBox();
        EXPECT_GT(view.getMinY(), getIt.getMaxY());
        EXPECT_NEAR(view.getMinY(), static_cast<int>(H * 0.22), 1e-3);
        EXPECT_LT(view.getMaxY(), starsOf(page).front()->getWorldBoundingBox().getMinY());
        EXPECT_GT(description->getWorldBoundingBox().size.width, view.size.width * 0.3f);
        EXPECT_LE(description->getWorldBoundingBox().size.width, view.size.width + 0.5f);
        // The text starts at the top of its box, and scrolls when it is longer.
        EXPECT_NEAR(description->getWorldBoundingBox().getMaxY(), view.getMaxY(), 1e-2);
        const bool longer = description->getContentSize().height > view.size.height;
        EXPECT_EQ(box->isTouchEnabled(), longer);
        if (longer) ++scrolling;
        closePage(page);
    }
    if (std::string(c.kind) == "long") {
        EXPECT_GE(cutNames, 3);
        EXPECT_GE(scrolling, 5);
    } else {
        EXPECT_EQ(scrolling, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, PageTexts, kTextCases, textCaseName);

// A finger on the description drags it through its box, to its end and no
// further; the page stays where it is. A text that fits does not move.
TEST_F(PageTexts, ALongDescriptionScrollsWithTheFingerToItsEnd) {
    showLayout(screentest::kPhone);
    IntroduceLayer* page = openLong(longStories().at(4));  // 8000 bytes
    ASSERT_NE(page, nullptr);
    engine::ScrollView* box = page->getDescriptionBox();
    engine::Label* text = onlyText(longStories().at(4).description, page);
    const engine::Rect view = box->getViewRect();
    const float top = text->getWorldBoundingBox().getMaxY();
    const engine::Vec2 from(view.getMidX(), view.getMinY() + 20);
    press(from);
    for (int k = 1; k <= 10; ++k) move(from + engine::Vec2(0, 30.f * k));
    release(from + engine::Vec2(0, 300));
    step(0.1);
    EXPECT_GT(text->getWorldBoundingBox().getMaxY(), top + 250);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));
    // At its end the last line sits on the box's bottom edge, and a finger
    // takes it no further.
    box->setContentOffset(engine::Vec2(0, 1e6f), false);
    EXPECT_NEAR(text->getWorldBoundingBox().getMinY(), view.getMinY(), 1e-2);
    press(from);
    for (int k = 1; k <= 10; ++k) move(from + engine::Vec2(0, 30.f * k));
    release(from + engine::Vec2(0, 300));
    step(1);
    EXPECT_NEAR(text->getWorldBoundingBox().getMinY(), view.getMinY(), 1e-2);

    closePage(page);
    IntroduceLayer* shortPage = openLong(longStories().at(0));
    engine::Label* shortText = onlyText(longStories().at(0).description, shortPage);
    const float shortTop = shortText->getWorldBoundingBox().getMaxY();
    press(from);
    for (int k = 1; k <= 10; ++k) move(from + engine::Vec2(0, 30.f * k));
    release(from + engine::Vec2(0, 300));
    step(0.5);
    EXPECT_EQ(shortText->getWorldBoundingBox().getMaxY(), shortTop);
}
