// The catalogue rules `hub check` shares with the screens: where the checker
// looks for a story picture is where the running layout loads it from.
#include "Config/CatalogueRules.h"
#include "Config/ManagementCenter.h"
#include "app/support/AppFixture.h"

namespace {

using CatalogueRulesTest = apptest::AppFixture;

// Compares two ways to the same folder: storyPicturePath, which is given no tablet flag, and
// storyPictureFolder, which is told the layout outright.
TEST_F(CatalogueRulesTest, TheCheckerLooksForEachPictureWhereTheLayoutLoadsIt) {
    for (const bool tablet : {false, true}) {
        // Must come before the lookups, as it sets the layout that storyPicturePath works with.
        ManagementCenter::GetInstance()->setUiPath(tablet ? ManagementCenter::kTabletUiFolder
                                                          : ManagementCenter::kPhoneUiFolder);
        for (const char* field : {"cover_pic", "feature_pic", "intro_pic", "icon"}) {
            EXPECT_EQ(CatalogueRules::storyPicturePath(field, "p.png"),
                      CatalogueRules::storyPictureFolder(field, tablet) + "p.png")
                << field << (tablet ? " tablet" : " phone");
        }
    }
    // Covers are the one picture the tablet takes from the phone folder.
    EXPECT_EQ(CatalogueRules::storyPictureFolder("cover_pic", true), "kiv/res/common/ui/");
    // The same field set on a phone folder would fail here: an icon, unlike a cover, comes from
    // the tablet's own folder.
    EXPECT_EQ(CatalogueRules::storyPictureFolder("icon", true), "kiv/res/common/ui_pad/");
}

// The two formats split at opposite ends. Catalogue text splits at the first comma, so "4.5,1,2"
// gives "4.5" and "1,2"; cached text splits at the last '#', so "a#b#c" gives "a#b" and "c".
TEST_F(CatalogueRulesTest, RatingTextsSplitAsThePageReadsThem) {
    struct Case {
        const char* text;
        const char* value;
        const char* count;
        bool split;
    };
    // Without a comma the whole text lands in both halves and split is false. A lone comma does
    // split, into two empty halves.
    const Case catalogue[] = {{"4.5,120", "4.5", "120", true},
                              {"4.5,1,2", "4.5", "1,2", true},
                              {"4.5", "4.5", "4.5", false},
                              {",", "", "", true}};
    for (const Case& c : catalogue) {
        const CatalogueRules::Rating r = CatalogueRules::splitCatalogueRating(c.text);
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.count, c.count) << c.text;
        EXPECT_EQ(r.split, c.split) << c.text;
    }
    // Without a '#' both halves stay empty, unlike the catalogue form.
    const Case cached[] = {
        {"4.5#120", "4.5", "120", true}, {"a#b#c", "a#b", "c", true}, {"4.5", "", "", false}};
    for (const Case& c : cached) {
        const CatalogueRules::Rating r = CatalogueRules::splitCachedRating(c.text);
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.count, c.count) << c.text;
    }
    // Joining gives back the text that the first cached case splits.
    EXPECT_EQ(CatalogueRules::joinCachedRating("4.5", "120"), "4.5#120");
}

// Pages count from 1 to kIndicatorPages, which the last picture shows to be 4. Page 0 and page 5
// lie just outside and give an empty name.
TEST_F(CatalogueRulesTest, IndicatorPicturesStopAtTheLastPoint) {
    EXPECT_EQ(CatalogueRules::indicatorPicture(0), "");
    EXPECT_EQ(CatalogueRules::indicatorPicture(1), "point1.png");
    EXPECT_EQ(CatalogueRules::indicatorPicture(CatalogueRules::kIndicatorPages), "point4.png");
    EXPECT_EQ(CatalogueRules::indicatorPicture(CatalogueRules::kIndicatorPages + 1), "");
}

}  // namespace
