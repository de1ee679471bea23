// The debug overlay (this run's analytics log in a scroll view) and the test
// layer (a cover clipped to a rounded rectangle).
#include <gtest/gtest.h>

#include "Debug/DebugLayer.h"
#include "Debug/TestLayer.h"
#include "Main.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Platform/PicTool.h"
#include "app/support/ScreenFixture.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

using screentest::ScreenFixture;

namespace {

// Most of these tests drive the overlay through the running app: launch, wait, tap the debug
// button's picture, then search the scene for the DebugLayer. The same tap closes an overlay that
// is open. The text is taken when the overlay opens, so a record must be logged before the tap to
// appear in it. The layout test runs once per screen layout and derives its expected positions
// from the window's width and height. The last two tests build their layers directly and show them
// in a new scene, without launching the app.
const char* const kDebugHeader = "Init Debug Info \n\n";

class DebugOverlay : public ScreenFixture {
protected:
    // Launches the app and opens the overlay with the home scene's button.
    DebugLayer* launchAndOpen(const engine::Size& window = screentest::kPhoneWindow) {
        // EXPECT is used because a googletest ASSERT returns without a value and cannot stand in a
        // function that returns a pointer. The function therefore carries on after a failure, and
        // callers must check the result for null.
        EXPECT_TRUE(launch(window));
        step(1.2);
        openOverlay();
        return findFirst<DebugLayer>("DebugLayer");
    }
    // Taps the debug button, then waits until the overlay has opened or gone.
    void openOverlay() {
        // Other nodes may show the same picture, so the cast picks out the menu item. The return
        // after the first hit matters too: a second tap would close the overlay again.
        for (engine::Node* n : byPicture("story_debug.png"))
            if (dynamic_cast<engine::MenuItemImage*>(n)) {
                tapNode(n);
                step(0.25);
                return;
            }
        ADD_FAILURE() << "no debug button";
    }
};

struct OverlayCase {
    screentest::Layout layout;
    float fontSize;
};

// googletest prints a failing case's parameter through this operator, so the report names the
// layout instead of showing raw bytes.
std::ostream& operator<<(std::ostream& os, const OverlayCase& c) { return os << c.layout; }

// WithParamInterface adds GetParam without bringing in a second testing::Test base, which the
// fixture already has through ScreenFixture.
class DebugOverlayLayout : public DebugOverlay, public ::testing::WithParamInterface<OverlayCase> {};

}  // namespace

TEST_P(DebugOverlayLayout, ShowsTheFireLogFromH007BelowTheTop) {
    const OverlayCase& c = GetParam();
    DebugLayer* overlay = launchAndOpen(c.layout.window);
    ASSERT_NE(overlay, nullptr);
    // Width and height stay in double so that products such as H * 0.07 are rounded to float once,
    // at the comparison. Rounding earlier could shift the last digit of an expected value.
    const double W = winSize().width;
    const double H = winSize().height;
    const std::string folder = std::string("kiv/res/language/english/") + c.layout.uiFolder;

    std::vector<engine::Node*> whites = byPicture("white.jpg", overlay);
    ASSERT_EQ(whites.size(), 1u);
    EXPECT_EQ(whites.front()->getParent(), overlay);
    EXPECT_EQ(whites.front()->getDescriptionPicture(), folder + "white.jpg");
    EXPECT_EQ(whites.front()->getPosition(), engine::Vec2(float(W / 2), float(H / 2)));

    // Nothing was reported since launch: the header alone.
    engine::Label* label = overlay->getTextLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), kDebugHeader);
    EXPECT_EQ(label->getFontFile(), "fonts/Roboto-Light.ttf");
    EXPECT_FLOAT_EQ(label->getFontSize(), c.fontSize);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    // The line width is cut down to a whole number: a window 751 wide would give 675.9 and so 675.
    EXPECT_FLOAT_EQ(label->getMaxLineWidth(), float(int(W * 0.9)));
    // The label is placed by its bottom left corner at the container's bottom, so its text grows
    // upwards and the spare height stays above it.
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(label->getTextColor(), engine::Color4B(0, 0, 0, 255));
    EXPECT_EQ(label->getPosition(), engine::Vec2(float(W * 0.05), 0));
    EXPECT_EQ(label->getLocalZOrder(), 10);
    // The label must sit in the very container that the scroll view moves, or it would stay put
    // while the view scrolls.
    EXPECT_EQ(label->getParent(), f_scrollLayer);
    const double h = label->getContentSize().height;
    EXPECT_GT(h, 0.0);

    engine::ScrollView* scroll = overlay->getScrollView();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getParent(), overlay);
    EXPECT_EQ(scroll->getLocalZOrder(), 12);
    EXPECT_EQ(scroll->getViewSize(), engine::Size(float(W), float(H)));
    EXPECT_EQ(scroll->getDirection(), engine::ScrollView::Direction::VERTICAL);
    EXPECT_EQ(scroll->getDelegate(), static_cast<engine::ScrollViewDelegate*>(overlay));
    EXPECT_EQ(scroll->getContainer(), f_scrollLayer);
    EXPECT_EQ(f_scrollLayer->getContentSize(), engine::Size(float(W), float(h + H * 0.07)));
    // The offset lines up the container's top with the top of the view. With H = 1000 and h = 200
    // the container is 270 high and the offset is 730, which puts the text's top at 730 + 200 =
    // 930, or 0.93 H. With h = 2000 the offset is -1070 and the top is again at 930.
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, float(H - (h + H * 0.07)));

    // The text's top edge sits 0.07 H below the top of the screen.
    const engine::Rect box = label->getWorldBoundingBox();
    EXPECT_NEAR(box.getMaxY(), H * 0.93, 0.01);
    EXPECT_NEAR(box.getMinX(), W * 0.05, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DebugOverlayLayout,
                         ::testing::Values(OverlayCase{screentest::kPhone, 27},
                                           OverlayCase{screentest::kTablet, 55}));

TEST_F(DebugOverlay, ShowsRecordsLoggedBeforeItOpensOnly) {
    ASSERT_TRUE(launch());
    step(1.2);
    AndroidThirdPartyManager::GetInstance()->view_menu();
    AndroidThirdPartyManager::GetInstance()->select_content("western", "AB12CD34");

    openOverlay();
    DebugLayer* overlay = findFirst<DebugLayer>("DebugLayer");
    ASSERT_NE(overlay, nullptr);
    const std::string shown = overlay->getTextLabel()->getString();
    // This comparison has to come before the next record is logged, because the log grows while
    // the label keeps its text.
    EXPECT_EQ(shown, debugFireLog());
    EXPECT_EQ(shown.compare(0, std::string(kDebugHeader).size(), kDebugHeader), 0);
    EXPECT_NE(shown.find("firebase: view_menu\n"), std::string::npos);
    EXPECT_NE(shown.find("firebase: select_content (western, AB12CD34)\n"), std::string::npos);

    // A snapshot: a record written while it is open shows next time.
    AndroidThirdPartyManager::GetInstance()->share("AB12CD34");
    EXPECT_EQ(overlay->getTextLabel()->getString(), shown);
    openOverlay();  // closes
    openOverlay();
    // The overlay is looked up again because the earlier pointer belongs to the layer that was
    // closed.
    overlay = findFirst<DebugLayer>("DebugLayer");
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay->getTextLabel()->getString().find("firebase: share (AB12CD34)\n"), std::string::npos);
}

// A log longer than the screen still starts 0.07 H below the top, and the
// rest is reached by scrolling.
TEST_F(DebugOverlay, LongLogStartsAtTheTopAndScrolls) {
    ASSERT_TRUE(launch());
    step(1.2);
    for (int i = 0; i < 120; ++i) DebugMessage::GetInstance()->writeDebugInfo("firebase: view_menu\n");

    openOverlay();
    DebugLayer* overlay = findFirst<DebugLayer>("DebugLayer");
    ASSERT_NE(overlay, nullptr);
    const float H = winSize().height;
    engine::Label* label = overlay->getTextLabel();
    // Asserted first because the scrolling checks below mean something only if the 120 lines
    // really are taller than the screen.
    ASSERT_GT(label->getContentSize().height, H);
    EXPECT_NEAR(label->getWorldBoundingBox().getMaxY(), H * 0.93, 0.01);
    // The offset is H - (h + 0.07 H), which is negative as soon as the text is taller than 0.93 H.
    EXPECT_LT(overlay->getScrollView()->getContentOffset().y, 0.f);

    // Dragging up shows later records.
    const float before = label->getWorldBoundingBox().getMaxY();
    // The drag goes from y = 300 in ten moves of 40 to y = 700, where it is released. Since y
    // grows upwards, the finger moves up and should take the text with it.
    press(engine::Vec2(375, 300));
    for (int i = 1; i <= 10; ++i) move(engine::Vec2(375, 300 + 40.f * i));
    release(engine::Vec2(375, 700));
    step(1.0);
    // Asks for only 100 of the 400 units dragged, so the check does not depend on exactly how far
    // the scroll view follows or settles.
    EXPECT_GT(label->getWorldBoundingBox().getMaxY(), before + 100);
}

TEST_F(DebugOverlay, CreateLayerBuildsTheSameOverlay) {
    // Nothing is launched here, so the design size has to be set by hand before the layer is
    // built.
    useDesignSize(screentest::kPhone);
    DebugLayer* a = DebugLayer::createLayer();
    ASSERT_NE(a, nullptr);
    showInNewScene(a);
    EXPECT_EQ(a->getScrollView()->getContainer(), f_scrollLayer);
    EXPECT_EQ(a->getScrollView()->getLocalZOrder(), 12);
    ASSERT_NE(a->getTextLabel(), nullptr);
}

TEST_F(DebugOverlay, TestLayerShowsTheCoverWithRoundedCorners) {
    for (const screentest::Layout& layout : {screentest::kPhone, screentest::kTablet}) {
        SCOPED_TRACE(layout.name);
        // Each round starts with a fresh director, so the phone's scene does not carry over into
        // the tablet's round.
        engine::Director::reset();
        useDesignSize(layout);
        TestLayer* layer = TestLayer::create();
        ASSERT_NE(layer, nullptr);
        showInNewScene(layer);

        std::vector<engine::Node*> clips = byClass("ClippingNode", layer);
        ASSERT_EQ(clips.size(), 1u);
        auto* clip = dynamic_cast<engine::ClippingNode*>(clips.front());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getParent(), layer);
        EXPECT_EQ(clip->getPosition(), engine::Vec2(layout.design.width / 2, layout.design.height / 2));
        EXPECT_FALSE(clip->isInverted());

        std::vector<engine::Node*> covers = byPicture("vorl11_cover.jpg", clip);
        ASSERT_EQ(covers.size(), 1u);
        engine::Node* cover = covers.front();
        EXPECT_EQ(cover->getDescriptionPicture(),
                  "kiv/res/language/english/" + std::string(layout.uiFolder) + "vorl11_cover.jpg");
        EXPECT_EQ(cover->getParent(), clip);
        EXPECT_EQ(cover->getLocalZOrder(), 1);
        const engine::Size size = cover->getContentSize();
        EXPECT_EQ(clip->getContentSize(), size);

        // The stencil follows the cover's own edges, corners of radius 20 in 4 pieces.
        auto* stencil = dynamic_cast<engine::DrawNode*>(clip->getStencil());
        ASSERT_NE(stencil, nullptr);
        ASSERT_EQ(stencil->getPolygons().size(), 1u);
        // The outline is centred on the clipping node's origin and computed from the cover's
        // actual size, so it holds for both layouts.
        const std::vector<engine::Vec2> expected =
            PicTool::roundRectOutline(engine::Vec2(-size.width / 2, -size.height / 2),
                                      engine::Vec2(size.width / 2, size.height / 2), 20, 4);
        EXPECT_EQ(stencil->getPolygons().front().vertices, expected);
        // Four corners of 4 pieces have 5 points each, which makes 20. The expected outline comes
        // from PicTool itself, so this check and the next pin down its result independently.
        EXPECT_EQ(expected.size(), 20u);
        // The outline starts on the left edge, one radius below the top: for a cover of 200 by 300
        // that is (-100, 130).
        EXPECT_EQ(expected.front(), engine::Vec2(-size.width / 2, size.height / 2 - 20));
    }
}
