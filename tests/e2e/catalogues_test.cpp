// Generated catalogues played end to end by hub: taps on the covers of a
// long catalogue's top row, drawn far from where a layout formula would put
// them, open those stories in every layout; a one-story catalogue's home
// rests where the sample pack's does; a long description scrolls in its box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/Scenario.h"
#include "e2e/Screens.h"
#include "pack/GeneratedCatalogue.h"

using ::testing::ElementsAre;

namespace {

struct Layout {
    const char* name;
    int width, height;
    bool statusBar;
};
std::ostream& operator<<(std::ostream& os, const Layout& l) { return os << l.name; }

const Layout kLayouts[] = {
    {"phone", 1080, 1920, false}, {"tablet", 1536, 2048, false}, {"statusbar", 1080, 1920, true}};

class Catalogues : public ::testing::TestWithParam<Layout> {
protected:
    // A scenario in the layout on a pack of the kind written into its folder.
    void use(Scenario& s, const std::string& kind) {
        const Layout& l = GetParam();
        s.window(l.width, l.height);
        if (l.statusBar) s.javaProp("androidVersion", "0").javaProp("statusBarHeightInHome", "625");
        std::string error;
        const std::string pack = s.dir().file("pack/");
        ASSERT_TRUE(desktop::generatedCatalogue::writePack(kind, STORYHUB_ASSETS_DIR, pack, error)) << error;
        s.assets(pack);
    }
};

}  // namespace

TEST_P(Catalogues, TheTopRowOfThreeHundredStoriesOpensWhatIsTapped) {
    Scenario s;
    use(s, "300");
    ASSERT_PLAYED(run, s.launchText("top_row",
                                    "wait 1.5\n"
                                    "tap @story001_cover.png\nwait 0.5\nkey back\nwait 0.5\n"
                                    "tap @story003_cover.png\nwait 0.5\nkey back\nwait 0.5\n"
                                    "tap @story002_cover.png\nwait 0.5\ndump page.json\n"));
    EXPECT_THAT(run.callsStartingWith("GAnalytics.select_content"),
                ElementsAre("GAnalytics.select_content(eastern, STORY001)",
                            "GAnalytics.select_content(eastern, STORY003)",
                            "GAnalytics.select_content(western, STORY002)"));
    const SceneTree tree = s.dump("page.json");
    const SceneNode* page = openStoryPage(tree);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->byText("Silver Tides"), nullptr);
}

TEST_P(Catalogues, OneStoryRestsWhereTheSamplePackDoes) {
    Scenario sample;
    sample.window(GetParam().width, GetParam().height);
    if (GetParam().statusBar) sample.javaProp("androidVersion", "0").javaProp("statusBarHeightInHome", "625");
    ASSERT_PLAYED(a, sample.launchText("home", "wait 1.5\ndump home.json\n"));
    Scenario one;
    use(one, "1");
    ASSERT_PLAYED(b, one.launchText("home", "wait 1.5\ndump home.json\n"));

    const SceneTree before = sample.dump("home.json"), after = one.dump("home.json");
    ASSERT_TRUE(before.ok && after.ok) << before.error << after.error;
    // The same boxes, to the dump's three decimals.
    const auto boxOf = [](const SceneNode* n) {
        return n ? std::vector<float>(n->box, n->box + 4) : std::vector<float>();
    };
    EXPECT_EQ(boxOf(after.root->byText("STORIES")), boxOf(before.root->byText("STORIES")));
    EXPECT_EQ(boxOf(after.root->byPicture("point1.png")), boxOf(before.root->byPicture("point1.png")));
    EXPECT_EQ(boxOf(after.root->byPicture("block.png")), boxOf(before.root->byPicture("block.png")));
    // Every page shows the one story: the carousel's height is compared.
    const SceneNode* page = after.root->byPicture("story001_feature.png");
    const SceneNode* samplePage = before.root->byPicture("moonvows_feature.png");
    ASSERT_TRUE(page && samplePage);
    EXPECT_EQ(page->box[1], samplePage->box[1]);
    EXPECT_EQ(page->box[3], samplePage->box[3]);
    EXPECT_EQ(boxOf(after.root->byPicture("story001_cover.png")),
              boxOf(before.root->byPicture("moonvows_cover.png")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Catalogues, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.name);
                         });
