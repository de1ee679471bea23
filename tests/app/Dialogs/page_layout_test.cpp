// The story page's build: every element in both layouts, the vertical chain
// with and without the status-bar layout, the star row and review count, and
// every sample story fitting its page.
#include <gtest/gtest.h>

#include <cmath>

#include "Config/ManagementCenter.h"
#include "app/support/PageFixture.h"
#include "engine/Menu.h"

using screentest::endsWith;
using screentest::kPhone;
using screentest::kTablet;
using screentest::Layout;
using screentest::PageFixture;

namespace {

// One combination of layout and Java answers. androidVesion chooses the nav bar: true gives
// nav.png and ignores the status-bar height, false gives android_nav.png and shifts the chain by
// it. bottomBar is scaled like statusBar, so 500 means 0.05 of H.
struct ChainCase {
    Layout layout;
    bool androidVesion;
    int statusBar;  // Java answer: fraction of H x 10000
    int bottomBar;
};
// The status-bar height is not printed, so the two phone cases with androidVesion false, 625 and
// 0, read alike here; the index in the test's name tells them apart.
std::ostream& operator<<(std::ostream& os, const ChainCase& c) {
    return os << c.layout << (c.androidVesion ? "" : " status bar") << " bottom " << c.bottomBar;
}

class PageChain : public PageFixture, public ::testing::WithParamInterface<ChainCase> {};

// Expected values are worked out in double and narrowed to float just for the comparison, as nodes
// hold floats. The ASSERT leaves this helper but not the test that called it, so callers assert a
// node themselves before they use it further.
void expectAt(const engine::Node* node, double x, double y, const char* what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_FLOAT_EQ(node->getPositionX(), static_cast<float>(x)) << what;
    EXPECT_FLOAT_EQ(node->getPositionY(), static_cast<float>(y)) << what;
}

// Compared exactly, which works because the anchors used here, 0, 0.5 and 1, have exact float
// values.
void expectAnchor(const engine::Node* node, float x, float y, const char* what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_EQ(node->getAnchorPoint(), engine::Vec2(x, y)) << what;
}

}  // namespace

// Rebuilds the page's vertical chain from the top down: nav bar, introduction picture, name, star
// row, description. Each position is cut to an int before the next is taken from it, so the cuts
// must stay in this order; leaving one out can move everything below it by a point.
TEST_P(PageChain, EveryElementWhereItBelongs) {
    const ChainCase& c = GetParam();
    // The answers have to be in place before the page opens, because it asks Java for them while
    // it is being built.
    answer("androidVersion", c.androidVesion ? "1" : "0");
    answer("statusBarHeightInHome", std::to_string(c.statusBar));
    answer("bottomStatusHeight", std::to_string(c.bottomBar));
    showLayout(c.layout);
    const AppRecord record = story("1001");
    IntroduceLayer* page = openPage(record);
    ASSERT_NE(page, nullptr);

    const bool pad = c.layout.pad;
    const double W = c.layout.design.width;
    const double H = c.layout.design.height;
    EXPECT_EQ(page->getParent(), scene());
    EXPECT_EQ(page->getLocalZOrder(), 30);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(page->getAppData(), record);

    engine::Node* background = onlyPicture("white.jpg", page);
    expectAt(background, W / 2, H / 2, "background");
    EXPECT_EQ(background->getLocalZOrder(), 0);
    engine::Sprite* dimmer = page->getToumingSprite();
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer, onlyPicture("touming_bg.png", page));
    expectAt(dimmer, W / 2, H / 2, "dimmer");
    // The dimmer's 20 lies above the page's content, checked at 0 and 3 below, and beneath the
    // dialogs, which the button tests find at 30. It can therefore darken the page without
    // covering a sheet.
    EXPECT_EQ(dimmer->getLocalZOrder(), 20);
    EXPECT_FALSE(dimmer->isVisible());

    // The share sheet's picture is only measured, never shown.
    EXPECT_EQ(onlyPicture("share_popup.png", page), nullptr);
    EXPECT_EQ(page->getSharePopupHeight(), pad ? 760 : 520);
    // The fraction is held as a float before it is multiplied by H. The product is cut to an int,
    // so even a tiny difference in the fraction could move the result by one.
    const float bottomFraction = static_cast<float>(c.bottomBar) / 10000.0f;
    EXPECT_EQ(page->getBottomStatusHeight(), static_cast<int>(H * bottomFraction));

    engine::Node* nav = onlyPicture(c.androidVesion ? "nav.png" : "android_nav.png", page);
    EXPECT_EQ(onlyPicture(c.androidVesion ? "android_nav.png" : "nav.png", page), nullptr);
    expectAt(nav, W / 2, H, "nav bar");
    expectAnchor(nav, 0.5f, 1.0f, "nav bar");
    EXPECT_EQ(nav->getLocalZOrder(), 3);
    // Title and buttons are placed inside the nav bar, so their positions are fractions of the
    // bar's own size and not of the window.
    const double navW = nav->getContentSize().width;
    const double navH = nav->getContentSize().height;

    engine::Label* title = onlyText("Morvel", page);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getParent(), nav);
    expectAt(title, navW * 0.5, navH * (c.androidVesion ? 0.3 : 0.44), "title");
    EXPECT_EQ(title->getFontFile(), "fonts/BALONEY_.TTF");
    EXPECT_EQ(title->getFontSize(), pad ? 92 : 60);
    EXPECT_EQ(title->getMaxLineWidth(), static_cast<int>(navW * 0.5));
    EXPECT_EQ(title->getTextColor(), engine::Color4B(255, 255, 255, 255));

    // Comes to 0.35 of the bar's height with nav.png and 0.5 with android_nav.png.
    const double itemY = navH * (c.androidVesion ? 3.5 : 5.0) / 10;
    expectAt(page->getBackItem(), navW * (pad ? 0.045 : 0.06), itemY, "back");
    expectAt(page->getLikeItem(), navW * (pad ? 0.87 : 0.82), itemY, "like");
    expectAt(page->getShareItem(), navW * (pad ? 0.95 : 0.94), itemY, "share");
    EXPECT_TRUE(endsWith(page->getBackItem()->getDescriptionPicture(), "/back.png"));
    EXPECT_TRUE(endsWith(page->getLikeItem()->getDescriptionPicture(), "/gray.png"));
    EXPECT_TRUE(endsWith(page->getShareItem()->getDescriptionPicture(), "/share.png"));
    engine::Node* navMenu = page->getBackItem()->getParent();
    EXPECT_EQ(navMenu->getParent(), nav);
    EXPECT_EQ(navMenu->getLocalZOrder(), 3);
    // With the menu at the bar's origin, the items' positions can be read directly as positions in
    // the bar.
    EXPECT_EQ(navMenu->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(page->getLikeItem()->getParent(), navMenu);
    EXPECT_EQ(page->getShareItem()->getParent(), navMenu);

    // An answer of 625 gives 0.0625 of H, but with androidVesion true the offset is 0 whatever
    // Java says. It is not applied in one place: the name takes 0.3 of it, the star row 0.2 and
    // the description another 0.2, so the description sits 0.7 of it lower in all.
    const double statusOffset =
        c.androidVesion ? 0.0 : H * static_cast<double>(static_cast<float>(c.statusBar) / 10000.0f);
    // The bar hangs from the top edge, so its lower edge is at H - navH. The picture starts 0.003
    // of H above that and tucks under the bar, which leaves no gap between them.
    const int introTop = static_cast<int>(H - navH + H * 0.003);
    engine::Node* intro = onlyPicture(record.at("intro_pic"), page);
    ASSERT_NE(intro, nullptr);
    EXPECT_NE(intro->getDescriptionPicture().find("kiv/res/common/" + std::string(c.layout.uiFolder)),
              std::string::npos);
    expectAt(intro, W / 2, introTop, "introduction picture");
    expectAnchor(intro, 0.5f, 1.0f, "introduction picture");
    // Squeezed in height only. The name's position below uses the content height, which ignores
    // scale, so the missing 5% adds to the gap under the picture.
    EXPECT_FLOAT_EQ(intro->getScaleY(), 0.95f);
    EXPECT_FLOAT_EQ(intro->getScaleX(), 1.0f);

    engine::Node* icon = onlyPicture(record.at("icon"), page);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->getDescriptionPicture().find("kiv/res/common/" + std::string(c.layout.uiFolder)),
              std::string::npos);
    // The icon is outside the chain: its height is a fixed share of H and does not follow the
    // picture or the status bar.
    expectAt(icon, W * (pad ? 0.075 : 0.045), static_cast<int>(H * 0.57), "icon");
    expectAnchor(icon, 0.0f, 0.5f, "icon");

    // The common left edge of the name, the first star and, through it, the review count and the
    // badge.
    const double textX = W * (pad ? 0.345 : 0.385);
    const int nameTop =
        static_cast<int>(introTop - intro->getContentSize().height - H * 0.03 - statusOffset * 0.3);
    engine::Label* name = onlyText(record.at("name"), page);
    ASSERT_NE(name, nullptr);
    expectAt(name, textX, nameTop, "name");
    expectAnchor(name, 0.0f, 1.0f, "name");
    EXPECT_EQ(name->getFontFile(), "fonts/Roboto-Light.ttf");
    EXPECT_EQ(name->getFontSize(), pad ? 50 : 34);
    EXPECT_EQ(name->getMaxLineWidth(), static_cast<int>(W * 0.5));
    EXPECT_EQ(name->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(name->getTextColor(), engine::Color4B(0, 0, 0, 255));

    // The name's real height goes in here, so a name that wrapped onto a second line would push
    // down the stars and all that hangs from them.
    const int starRowY =
        static_cast<int>(nameTop - name->getContentSize().height - H * 0.02 - statusOffset * 0.2);
    // Star size is taken from a yellow star, so the story used here needs at least one.
    std::vector<engine::Node*> starNodes = byPicture("yellow.png", page);
    ASSERT_FALSE(starNodes.empty());
    const engine::Size starSize = starNodes.front()->getContentSize();
    // The step is a star's width plus a tenth, cut to an int: a star 35 wide would give 38.5 and
    // so 38. The count and the badge use five of these cut steps, so the cut has to come before
    // the multiplication.
    const int starStep = static_cast<int>(starSize.width * 1.1);
    // The slash in each ending keeps a half star from also passing as "/yellow.png".
    std::vector<engine::Node*> row = nodesWhere(
        [](engine::Node* n) {
            const std::string pic = n->getDescriptionPicture();
            return endsWith(pic, "/yellow.png") || endsWith(pic, "/half_yellow.png") ||
                   endsWith(pic, "/graystar.png");
        },
        page);
    ASSERT_EQ(row.size(), 5u);
    // The search returns nodes in its own order, so the row is sorted from left to right before
    // each star is matched to its place.
    std::sort(row.begin(), row.end(),
              [](engine::Node* a, engine::Node* b) { return a->getPositionX() < b->getPositionX(); });
    for (int j = 0; j < 5; ++j) {
        expectAt(row[j], textX + j * starStep, starRowY, "star");
        expectAnchor(row[j], 0.0f, 0.5f, "star");
        EXPECT_EQ(row[j]->getLocalZOrder(), 3);
    }

    engine::Label* count = countLabel(page);
    ASSERT_NE(count, nullptr);
    expectAt(count, textX + 5 * starStep + W * 0.01, starRowY, "count");
    expectAnchor(count, 0.0f, 0.5f, "count");
    EXPECT_EQ(count->getFontSize(), pad ? 36 : 24);
    EXPECT_EQ(count->getTextColor(), engine::Color4B(141, 141, 144, 255));
    EXPECT_EQ(count->getMaxLineWidth(), static_cast<int>(W * 0.5));

    engine::Node* badge = onlyPicture("free.png", page);
    // The badge starts after the count's actual width, so it moves right as the number grows
    // longer.
    expectAt(badge, textX + 5 * starStep + count->getContentSize().width + W * 0.03, starRowY, "free badge");
    expectAnchor(badge, 0.0f, 0.5f, "free badge");

    // Stars are anchored at their middle and reach half their height below the row. Taking off a
    // full height leaves the other half as extra space on top of the 0.04 of H.
    const int descTop = static_cast<int>(starRowY - starSize.height - H * 0.04 - statusOffset * 0.2);
    engine::Label* description = onlyText(record.at("description"), page);
    ASSERT_NE(description, nullptr);
    // In its scrolling box, which runs down to just above the get-it button.
    const engine::Vec2 descAt = screentest::worldAnchor(description);
    // The label's own position is relative to the scrolling container, so its anchor is turned
    // into world coordinates before it is compared with the page's numbers.
    EXPECT_FLOAT_EQ(descAt.x, static_cast<float>(W * (pad ? 0.08 : 0.05)));
    EXPECT_FLOAT_EQ(descAt.y, static_cast<float>(descTop));
    expectAnchor(description, 0.0f, 1.0f, "description");
    engine::ScrollView* box = page->getDescriptionBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(description->getParent(), box->getContainer());
    EXPECT_EQ(box->getParent(), page);
    EXPECT_EQ(box->getLocalZOrder(), 3);
    const engine::Rect view = box->getViewRect();
    EXPECT_FLOAT_EQ(view.getMinX(), static_cast<float>(W * (pad ? 0.08 : 0.05)));
    EXPECT_FLOAT_EQ(view.getMaxY(), static_cast<float>(descTop));
    // The box ends at 0.22 of H and the button's top edge is at 0.21, which leaves a strip of
    // about a hundredth of H between them.
    EXPECT_FLOAT_EQ(view.getMinY(), static_cast<float>(static_cast<int>(H * 0.22)));
    EXPECT_FLOAT_EQ(view.size.width, description->getMaxLineWidth());
    EXPECT_EQ(description->getFontSize(), pad ? 46 : 28);
    EXPECT_EQ(description->getMaxLineWidth(), static_cast<int>(W * (pad ? 0.84 : 0.9)));
    EXPECT_EQ(description->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_FLOAT_EQ(description->getLineHeight(), static_cast<float>(H * 0.035));

    engine::Node* getIt = onlyPicture("getit_btn.png", page);
    ASSERT_NE(getIt, nullptr);
    expectAt(getIt, W * 0.5, H * 0.21, "get it");
    expectAnchor(getIt, 0.5f, 1.0f, "get it");
    // The button sits in a menu of its own directly on the page, not in the nav bar's menu.
    EXPECT_EQ(getIt->getParent()->getParent(), page);
    EXPECT_EQ(getIt->getParent()->getLocalZOrder(), 3);

    // Every picture of the page comes from the layout's folders.
    for (engine::Node* n : screentest::allNodes(page)) {
        const std::string pic = n->getDescriptionPicture();
        // Nodes without a picture, such as labels, have nothing to check.
        if (pic.empty()) continue;
        EXPECT_NE(pic.find(c.layout.uiFolder), std::string::npos) << pic;
    }
}

// The first four run both devices with each nav bar. The fifth answers 625 while androidVesion is
// true, which must change nothing, and adds a bottom bar; the last uses the status-bar layout with
// a height of 0.
INSTANTIATE_TEST_SUITE_P(Layouts, PageChain,
                         ::testing::Values(ChainCase{kPhone, true, 0, 0}, ChainCase{kTablet, true, 0, 0},
                                           ChainCase{kPhone, false, 625, 0},
                                           ChainCase{kTablet, false, 625, 0},
                                           ChainCase{kPhone, true, 625, 500},
                                           ChainCase{kPhone, false, 0, 0}));

// The status-bar height is asked for only in the layout that uses it, and
// the bottom bar once, when the nav bar is built.
TEST_F(PageFixture, AsksJavaForTheMetricsItUses) {
    showLayout(kPhone);
    openPage(story("1001"));
    EXPECT_EQ(methodsCalled("AppActivity"),
              (std::vector<std::string>{"getAndroidVesion", "getBottomStatusHeight"}));
}

// --- the star row and the review count ------------------------------------

namespace {

// stored has the form value#count and catalog value,count. stars is the expected row from left to
// right, and count is the label's full text with its brackets.
struct StarCase {
    const char* stored;   // rating cache entry ("" = none)
    const char* catalog;  // "ratings_android"
    std::vector<std::string> stars;
    const char* count;
};
std::ostream& operator<<(std::ostream& os, const StarCase& c) {
    return os << "'" << c.stored << "' / '" << c.catalog << "'";
}

// Bare file names without a folder, the form in which stars() reports the row.
const std::string Y = "yellow.png";
const std::string Hf = "half_yellow.png";
const std::string G = "graystar.png";

class PageStars : public PageFixture, public ::testing::WithParamInterface<StarCase> {};

}  // namespace

TEST_P(PageStars, StarsAndCount) {
    const StarCase& c = GetParam();
    showLayout(kPhone);
    AppRecord record = story("1002");
    record["ratings_android"] = c.catalog;
    // An empty string here means that no entry is written at all, which is a different case from
    // an entry with an empty part. It must happen before the page opens, since the rating is read
    // while the page is built.
    if (*c.stored) StorageCenter::GetInstance()->setRateData(c.stored, "1002");
    IntroduceLayer* page = openPage(record);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(stars(page), c.stars);
    engine::Label* count = countLabel(page);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), c.count);
}

// Whole points give yellow stars and a remainder gives one half star, whatever its size: 4.01 and
// 4.8 both show four and a half, 0.2 shows just the half. Counts of four to six digits get one
// comma, 12345 becoming 12,345, while the seven digits of 1234567 stay ungrouped. A catalogue text
// without a comma serves as both value and count, so "4.8" gives four and a half stars and
// "(4.8)".
INSTANTIATE_TEST_SUITE_P(Ratings, PageStars,
                         ::testing::Values(
                             // The store pair when it is complete.
                             StarCase{"4.5#1234", "3.0,20", {Y, Y, Y, Y, Hf}, "(1,234)"},
                             StarCase{"5#123", "3.0,20", {Y, Y, Y, Y, Y}, "(123)"},
                             StarCase{"4.01#1234567", "3.0,20", {Y, Y, Y, Y, Hf}, "(1234567)"},
                             StarCase{"3#12345", "1.0,20", {Y, Y, Y, G, G}, "(12,345)"},
                             StarCase{"2.5#123456", "1.0,20", {Y, Y, Hf, G, G}, "(123,456)"},
                             StarCase{"0.2#7", "1.0,20", {Hf, G, G, G, G}, "(7)"},
                             // The last "#" wins; a value that does not parse shows five grey stars.
                             StarCase{"x#1#2345", "4.0,20", {G, G, G, G, G}, "(2,345)"},
                             // Value "0", count " ", an empty count or no pair: the catalogue's.
                             StarCase{"0#500", "3.5,77", {Y, Y, Y, Hf, G}, "(77)"},
                             StarCase{"4.5# ", "2.0,9", {Y, Y, G, G, G}, "(9)"},
                             StarCase{"4.5#", "1.2,8", {Y, Hf, G, G, G}, "(8)"},
                             StarCase{"#300", "4.0,1000", {Y, Y, Y, Y, G}, "(1,000)"},
                             StarCase{"", "0,12", {G, G, G, G, G}, "(12)"},
                             StarCase{"", "4.8", {Y, Y, Y, Y, Hf}, "(4.8)"},
                             StarCase{"", "", {G, G, G, G, G}, "()"}));

// Liked stories show the pink star from the start.
TEST_F(PageFixture, LikedStoryOpensWithThePinkStar) {
    showLayout(kTablet);
    // Stored before the page opens, because the star is chosen while the page is built and no tap
    // follows here.
    StorageCenter::GetInstance()->setLikeStatus(true, "1003");
    IntroduceLayer* page = openPage(story("1003"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(endsWith(page->getLikeItem()->getNormalImage()->getDescriptionPicture(), "/pinkstar.png"));
    EXPECT_TRUE(endsWith(page->getLikeItem()->getSelectedImage()->getDescriptionPicture(), "/pinkstar.png"));
}

// A copy in the writable folder replaces the packaged picture.
TEST_F(PageFixture, WritableCopiesOverridePictures) {
    // The two copies cover both picture roots, the language folder and the common one. Their
    // sizes, 10 and 12, make the replacement visible in the node's content size, and they have to
    // be written before the page loads its pictures.
    writable().writePng("kiv/res/language/english/ui/free.png", 10, 10);
    writable().writePng("kiv/res/common/ui/moonvows_icon.png", 12, 12);
    showLayout(kPhone);
    IntroduceLayer* page = openPage(story("1001"));
    engine::Node* badge = onlyPicture("free.png", page);
    ASSERT_NE(badge, nullptr);
    // rfind with position 0 can match at the start alone, so this asks whether the path begins
    // with the writable folder.
    EXPECT_EQ(badge->getDescriptionPicture().rfind(writableDir(), 0), 0u) << badge->getDescriptionPicture();
    EXPECT_EQ(badge->getContentSize(), engine::Size(10, 10));
    engine::Node* icon = onlyPicture("moonvows_icon.png", page);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getContentSize(), engine::Size(12, 12));
}

// --- every sample story on its page ---------------------------------------

namespace {
class PageSampleStories : public PageFixture, public ::testing::WithParamInterface<Layout> {};
}  // namespace

// Opens the stories one after another in the same scene. Each page is closed at the end of its
// turn, so the lookups never find elements of an earlier story.
TEST_P(PageSampleStories, EveryStoryFitsItsPage) {
    const Layout& layout = GetParam();
    showLayout(layout);
    const double W = layout.design.width;
    const double H = layout.design.height;
    const AppList all = FileManagement::GetInstance()->getAppSource();
    ASSERT_EQ(all.size(), 12u);
    for (const AppRecord& record : all) {
        SCOPED_TRACE(record.at("name"));
        IntroduceLayer* page = openPage(record);
        ASSERT_NE(page, nullptr);
        // Both story pictures are there.
        EXPECT_NE(onlyPicture(record.at("intro_pic"), page), nullptr);
        EXPECT_NE(onlyPicture(record.at("icon"), page), nullptr);

        engine::Label* name = onlyText(record.at("name"), page);
        ASSERT_NE(name, nullptr);
        // The star row hangs from the name's height, so a second line would shift everything under
        // it.
        EXPECT_EQ(name->getLines().size(), 1u);
        engine::Node* icon = onlyPicture(record.at("icon"), page);
        const engine::Rect iconBox = icon->getBoundingBox();
        // The name starts right of the icon.
        EXPECT_GT(name->getBoundingBox().getMinX(), iconBox.getMaxX());

        engine::Node* badge = onlyPicture("free.png", page);
        ASSERT_NE(badge, nullptr);
        // The badge is the last element of the star row, so its right edge bounds the whole row,
        // including the width of the longest review count.
        EXPECT_LE(badge->getBoundingBox().getMaxX(), W);

        engine::Label* description = onlyText(record.at("description"), page);
        ASSERT_NE(description, nullptr);
        EXPECT_GE(description->getLines().size(), 2u);
        // World coordinates again, as the description lives in the scrolling container while the
        // icon and the button lie on the page.
        const engine::Rect descBox = description->getWorldBoundingBox();
        EXPECT_LE(descBox.size.width, description->getMaxLineWidth());
        EXPECT_LE(descBox.getMaxX(), W);
        // Below the icon and clear of the get-it button.
        EXPECT_LE(descBox.getMaxY(), iconBox.getMinY() + 1);
        // 0.21 of H is the top edge of the get-it button, so the whole text ends above it without
        // any scrolling.
        EXPECT_GT(descBox.getMinY(), H * 0.21);

        // Close it the way the store return does, ready for the next story.
        StorageCenter::GetInstance()->setGotoStoreAndBackHomeStatus(50);
        // Get it was never pressed, so no poll is running to notice the 50. The poll's handler is
        // called by hand with a made-up frame time, and the short step after it lets the removal
        // finish.
        page->getItCallback11(0.01f);
        step(0.05);
        EXPECT_TRUE(pages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PageSampleStories, ::testing::Values(kPhone, kTablet));
