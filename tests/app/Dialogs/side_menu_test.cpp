// The side menu: its layout in both layouts, the entry guard, Rate Us and
// Contact Us with their highlight, prompt and poll, Go to Facebook, and
// Privacy Policy closing the menu and sliding up the web page view.
#include <gtest/gtest.h>

#include "Dialogs/PopupLayer.h"
#include "Dialogs/SidePulllLayer.h"
#include "Dialogs/VorlWebViewLayer.h"
#include "Main.h"
#include "app/support/PageFixture.h"
#include "app/support/PrivacyServer.h"
#include "support/Printers.h"

using screentest::JavaCall;
using screentest::kPhone;
using screentest::kTablet;
using screentest::Layout;

namespace {

// The exact string that must come back as the argument of openURl in the Facebook test, so
// configuration and expectation share this one constant.
const char* const kFacebookPage = "https://www.facebook.com/publisher-under-test";

// The names are compared letter for letter with what the app calls, odd spellings included. A
// query that is not listed here would turn up in actionsSince and break the tests that expect an
// exact or empty list.
bool isMetric(const JavaCall& c) {
    return c.method == "getAndroidVesion" || c.method == "getstatusBarHeightInHome" ||
           c.method == "getBottomStatusHeight";
}

// Goes through JavaCall's stream operator, so a call reads as class, method, descriptor and then
// the arguments in brackets, for example GAnalytics.menu_facebook()V(). Expected strings have to
// be written in that form.
std::string callText(const JavaCall& c) {
    std::ostringstream os;
    os << c;
    return os.str();
}

// Starts each test on the launched home scene with the side menu already open. The tests then tap
// entries and compare recorded Java calls, sounds and storage flags with marks taken just before
// the action.
class SideMenu : public screentest::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the launch would go on with a broken fixture.
        if (HasFatalFailure()) return;
        // Nothing listens there: the privacy page fails at once, without DNS.
        configure(
            {{"PrivacyPolicy", "http://127.0.0.1:" + std::to_string(screentest::unusedPort()) + "/privacy"},
             {"FacebookPage", kFacebookPage}});
        ASSERT_TRUE(launch(screentest::kPhoneWindow));
        home_ = findFirst<Main>("Main");
        ASSERT_NE(home_, nullptr);
        side_ = home_->getSidePulllLayer();
        ASSERT_NE(side_, nullptr);
        step(1.2);  // past the launch's rate-prompt decision
        // A fatal failure inside openMenu is recorded for the running test, and googletest then
        // skips the test body. No test therefore starts with the menu shut.
        openMenu();
    }

    // Finds the home scene's menu button by its picture, keeping only nodes that are menu items,
    // and taps it. After 0.3 s both the open flag and the panel's resting position must agree that
    // the menu is open.
    void openMenu() {
        engine::MenuItemImage* button = nullptr;
        for (engine::Node* n : byPicture("menu.png"))
            if (auto* item = dynamic_cast<engine::MenuItemImage*>(n)) button = item;
        ASSERT_NE(button, nullptr);
        tapNode(button);
        step(0.3);
        ASSERT_TRUE(StorageCenter::GetInstance()->getSidePullOpenStatus());
        ASSERT_FLOAT_EQ(side_->getPositionX(), openX());
    }
    // The closed panel lies one window width to the left, at x = -W, and opening moves it right by
    // the menu width. With a window 1000 wide and a menu 600 wide the open position is -400.
    float openX() const { return -winSize().width + static_cast<float>(home_->getMenuWidth()); }

    // Calls since the mark, without the screen-metric queries.
    std::vector<std::string> actionsSince(size_t mark) const {
        std::vector<std::string> out;
        for (const JavaCall& c : callsFrom(mark))
            if (!isMetric(c)) out.push_back(callText(c));
        return out;
    }

    // A missing sprite yields a text that matches no picture name, so the comparison in shows
    // fails cleanly instead of reading through a null pointer.
    static std::string picture(engine::Sprite* s) { return s ? s->getDescriptionPicture() : "(none)"; }
    // Checks both button states by file name only, so the layout's folder does not matter. The
    // added slash forces a match on the whole name: "/menu_bg.png" does not accept a file called
    // submenu_bg.png.
    static bool shows(engine::MenuItemImage* item, const std::string& normal, const std::string& selected) {
        return screentest::endsWith(picture(item->getNormalImage()), "/" + normal) &&
               screentest::endsWith(picture(item->getSelectedImage()), "/" + selected);
    }

    std::vector<engine::MenuItemImage*> entries() const {
        return {side_->getRateUsItem(), side_->getContactUsItem(), side_->getGoToFacebookItem(),
                side_->getProvicyPolicyItem()};
    }

    // Plain pointers into the launched scene. The fixture neither retains nor deletes them, so
    // they hold only while that scene is running.
    Main* home_ = nullptr;
    SidePulllLayer* side_ = nullptr;
};

}  // namespace

// With a prompt raised from the menu over it, or once Privacy Policy has
// handed over to the web page, no entry acts: a tap lands on the prompt or
// the page, and the handlers asked directly do nothing.
TEST_F(SideMenu, EntriesAreIgnoredWhileTheWebViewOrAMenuPromptIsOpen) {
    StorageCenter* storage = StorageCenter::GetInstance();
    // The prompt round has to come first: its prompt can be dismissed and leaves the menu open for
    // the second round. The web round shuts the menu, so no further entry could be tapped after
    // it.
    for (const bool web : {false, true}) {
        SCOPED_TRACE(web ? "web page open" : "menu prompt open");
        tapNode(web ? side_->getProvicyPolicyItem() : side_->getRateUsItem());
        // Long enough for the 0.3 s panel slide and for the page to finish sliding up, so the taps
        // below meet a settled screen.
        step(0.6);
        ASSERT_EQ(byClass(web ? "VorlWebViewLayer" : "PopupLayer").size(), 1u);
        // Both marks are taken after the prompt or page is up, which keeps the opening tap's own
        // analytics call and click sound out of the counts.
        const size_t mark = calls().size();
        const size_t soundMark = sounds().size();
        for (engine::MenuItemImage* item : entries()) tapNode(item);
        // Direct calls bypass touch handling, so silence here must come from the handlers
        // themselves and not from a layer that happens to cover the entries.
        side_->rateUsCallback(nullptr);
        side_->contactUsCallback(nullptr);
        side_->goToFacebookCallback(nullptr);
        side_->provicyPolicyCallback(nullptr);
        step(0.5);

        EXPECT_TRUE(actionsSince(mark).empty());
        EXPECT_EQ(sounds().size(), soundMark);
        EXPECT_EQ(byClass("PopupLayer").size(), web ? 0u : 1u);
        EXPECT_EQ(byClass("VorlWebViewLayer").size(), web ? 1u : 0u);
        // The two rounds are mirror images: an open page has the web flag set with the prompt and
        // menu flags clear, while an open prompt has the prompt and menu flags set with the web
        // flag clear.
        EXPECT_EQ(storage->getWebStatus(), web);
        EXPECT_EQ(storage->getSidePullBntStatus(), !web);
        EXPECT_EQ(storage->getSidePullOpenStatus(), !web);
        EXPECT_FLOAT_EQ(side_->getPositionX(), web ? -winSize().width : openX());
        if (!web) {
            EXPECT_TRUE(side_->getToumingSprite()->isVisible());
            EXPECT_TRUE(shows(side_->getRateUsItem(), "menu_click.png", "menu_click.png"));
            // The prompt must be dismissed and its flag cleared before the next round, otherwise
            // the tap on Privacy Policy would itself be ignored.
            ASSERT_TRUE(tapShown("no_btn.png"));
            step(0.5);
        }
    }
}

// Follows one full cycle for each entry. The tap sets the state and the highlight, the dimmer and
// then the prompt appear on the next two frames, and a scheduled poll named getPopupRemove
// restores the menu once the prompt has cleared its flag.
TEST_F(SideMenu, RateUsAndContactUsRaiseTheirPromptWithTheEntryHighlightedUntilItCloses) {
    struct EntryCase {
        const char* name;
        // A pointer to the getter, called on side_ inside the loop, so the table needs no item
        // pointers of its own.
        engine::MenuItemImage* (SidePulllLayer::*item)() const;
        const char* event;
        const char* popupType;
    };
    const EntryCase cases[] = {
        {"Rate Us", &SidePulllLayer::getRateUsItem, "menu_rate_us", "rate_us2"},
        {"Contact Us", &SidePulllLayer::getContactUsItem, "menu_contact_us", "contact_us"}};
    StorageCenter* storage = StorageCenter::GetInstance();
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::MenuItemImage* entry = (side_->*c.item)();
        const size_t mark = calls().size();

        tapNode(entry);
        // The whole list is compared, so the tap must cause exactly one action, for example
        // GAnalytics.menu_rate_us()V(), and nothing else.
        EXPECT_EQ(actionsSince(mark),
                  std::vector<std::string>{"GAnalytics." + std::string(c.event) + "()V()"});
        EXPECT_EQ(sounds().back(), "click.mp3");
        EXPECT_TRUE(shows(entry, "menu_click.png", "menu_click.png"));
        // The flag and the popup type are written during the tap itself, before the dimmer or the
        // prompt exists. The prompt then reports the same type as its own.
        EXPECT_TRUE(storage->getSidePullBntStatus());
        EXPECT_EQ(storage->getPopupType(), c.popupType);
        EXPECT_FALSE(side_->getToumingSprite()->isVisible());

        frames(1);  // the dimmer first ...
        EXPECT_TRUE(side_->getToumingSprite()->isVisible());
        EXPECT_TRUE(byClass("PopupLayer").empty());
        frames(1);  // ... then the prompt, on the running scene
        PopupLayer* popup = findFirst<PopupLayer>("PopupLayer");
        ASSERT_NE(popup, nullptr);
        // The prompt hangs on the scene and not on the panel. As a child of the panel it would be
        // shifted by the panel's negative x position.
        EXPECT_EQ(popup->getParent(), scene());
        EXPECT_EQ(popup->getLocalZOrder(), 30);
        EXPECT_EQ(popup->getCurrentPopupType(), c.popupType);

        // Further taps on either entry are ignored while the prompt is open.
        const size_t later = calls().size();
        tapNode(side_->getRateUsItem());
        tapNode(side_->getContactUsItem());
        step(1.0);
        EXPECT_TRUE(actionsSince(later).empty());
        EXPECT_EQ(byClass("PopupLayer").size(), 1u);
        EXPECT_TRUE(shows(entry, "menu_click.png", "menu_click.png"));
        EXPECT_TRUE(storage->getSidePullOpenStatus());

        // The flag clears within the tap, but the menu only reacts at its next poll. That is why
        // the pictures and the dimmer are checked after a further 0.1 s.
        tapNode(popup->getNoItem());
        ASSERT_FALSE(storage->getSidePullBntStatus());
        step(0.1);
        // Both entries go back to the plain picture, in both states, whichever was tapped.
        EXPECT_FALSE(side_->getToumingSprite()->isVisible());
        EXPECT_TRUE(shows(side_->getRateUsItem(), "menu_bg.png", "menu_bg.png"));
        EXPECT_TRUE(shows(side_->getContactUsItem(), "menu_bg.png", "menu_bg.png"));
        // These two entries never change pictures, so they keep the clicked picture for their
        // pressed state. Rate Us and Contact Us lose it once a prompt has closed.
        EXPECT_TRUE(shows(side_->getGoToFacebookItem(), "menu_bg.png", "menu_click.png"));
        EXPECT_TRUE(shows(side_->getProvicyPolicyItem(), "menu_bg.png", "menu_click.png"));
        // The poll must stop itself after restoring the menu, or it would keep running with no
        // prompt to wait for.
        EXPECT_FALSE(side_->isScheduled("getPopupRemove"));
        // The menu stayed open behind the prompt.
        EXPECT_TRUE(storage->getSidePullOpenStatus());
        EXPECT_FLOAT_EQ(side_->getPositionX(), openX());
        step(0.2);  // the closed prompt has gone
    }
}

// Unlike the two prompt entries, this one sets no flag that blocks a repeat. Three taps with no
// frame stepped by the test between them must give three full pairs of calls.
TEST_F(SideMenu, GoToFacebookOpensTheConfiguredPageOnEveryTap) {
    const size_t mark = calls().size();
    const size_t soundMark = sounds().size();
    for (int i = 0; i < 3; ++i) tapNode(side_->getGoToFacebookItem());
    step(0.3);

    // Order matters: each tap reports its analytics event before it opens the page, so three taps
    // give six calls in strict alternation.
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        expected.push_back("GAnalytics.menu_facebook()V()");
        expected.push_back("AppActivity.openURl(Ljava/lang/String;)V(\"" + std::string(kFacebookPage) +
                           "\")");
    }
    EXPECT_EQ(actionsSince(mark), expected);
    EXPECT_EQ(sounds().size(), soundMark + 3);
    StorageCenter* storage = StorageCenter::GetInstance();
    EXPECT_FALSE(storage->getSidePullBntStatus());
    EXPECT_FALSE(storage->getWebStatus());
    EXPECT_TRUE(storage->getSidePullOpenStatus());
    EXPECT_FLOAT_EQ(side_->getPositionX(), openX());
    EXPECT_TRUE(shows(side_->getGoToFacebookItem(), "menu_bg.png", "menu_click.png"));
}

// Two movements overlap here: the panel slides left to -W within 0.3 s while the page rises from
// one window height below the screen. The panel arrives first, and the steps below sample both on
// the way.
TEST_F(SideMenu, PrivacyPolicyClosesTheMenuOverPointThreeSecondsAndSlidesUpTheWebView) {
    StorageCenter* storage = StorageCenter::GetInstance();
    const float W = winSize().width;
    const float H = winSize().height;
    const float w = static_cast<float>(home_->getMenuWidth());
    const size_t mark = calls().size();

    tapNode(side_->getProvicyPolicyItem());
    EXPECT_EQ(sounds().back(), "click.mp3");
    // The open flag drops at the tap and not at the end of the slide, so code reading it sees a
    // closed menu while the panel is still moving.
    EXPECT_FALSE(storage->getSidePullOpenStatus());
    EXPECT_FALSE(side_->getToumingSprite()->isVisible());

    frames(1);
    EXPECT_TRUE(storage->getWebStatus());
    EXPECT_FALSE(storage->getSidePullBntStatus());
    VorlWebViewLayer* web = findFirst<VorlWebViewLayer>("VorlWebViewLayer");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getParent(), scene());
    EXPECT_EQ(web->getLocalZOrder(), 199);
    EXPECT_THAT(web->getPosition(), Vec2Near(engine::Vec2(0, -H)));

    // Half-way through the 0.3 s slide, then shut.
    step(0.13);
    // Strict bounds on both sides prove only that the panel is under way. An exact middle value
    // would depend on how the steps fall into frames.
    EXPECT_GT(side_->getPositionX(), -W);
    EXPECT_LT(side_->getPositionX(), -W + w);
    // About 0.33 s have now passed since the page appeared, so the panel is shut while the page is
    // still below its final place. The next 0.1 s bring the page to the origin.
    step(0.2);
    EXPECT_FLOAT_EQ(side_->getPositionX(), -W);
    EXPECT_LT(web->getPositionY(), 0.f);
    step(0.1);
    EXPECT_THAT(web->getPosition(), Vec2Near(engine::Vec2(0, 0)));

    // No analytics event; the home dimmer stays while the page is open.
    for (const JavaCall& c : callsFrom(mark)) EXPECT_NE(c.cls, "GAnalytics") << c;
    EXPECT_TRUE(home_->getToumingSprite()->isVisible());
    // While the page is open, the menu's entries stay inert.
    const size_t later = calls().size();
    home_->getSidePulllLayer()->rateUsCallback(nullptr);
    EXPECT_TRUE(actionsSince(later).empty());
    EXPECT_FALSE(storage->getSidePullBntStatus());
}

// Builds the panel alone on a bare scene, without the home scene, once for each layout.
class SideMenuLayout : public screentest::PageFixture, public ::testing::WithParamInterface<Layout> {};

TEST_P(SideMenuLayout, ElementsSitWhereTheLayoutPutsThem) {
    const Layout& layout = GetParam();
    // Given before the layer is created, because the version label's height depends on it.
    answer("bottomStatusHeight", "500");  // a bottom bar of 5 % of the height
    engine::Scene* running = showLayout(layout);
    SidePulllLayer* side = SidePulllLayer::createLayer();
    ASSERT_NE(side, nullptr);
    running->addChild(side, 15);
    const double W = winSize().width;
    const double H = winSize().height;
    // Truncated to whole units like the offset it is compared with: a height of 1280 gives 64.
    const int B = static_cast<int>(H * 0.05f);
    const std::string ui = layout.uiFolder;

    std::vector<engine::Sprite*> whites = spritesShowing("white.jpg", side);
    ASSERT_EQ(whites.size(), 1u);
    EXPECT_EQ(whites[0]->getParent(), side);
    EXPECT_EQ(whites[0]->getLocalZOrder(), 0);
    EXPECT_THAT(whites[0]->getPosition(), Vec2Near(engine::Vec2(float(W / 2), float(H / 2))));

    struct EntryCase {
        engine::MenuItemImage* item;
        const char* icon;
        const char* text;
    };
    const EntryCase entries[] = {{side->getRateUsItem(), "rateus_icon.png", "Rate Us"},
                                 {side->getContactUsItem(), "mail_icon.png", "Contact Us"},
                                 {side->getGoToFacebookItem(), "facebook_icon.png", "Go to Facebook"},
                                 {side->getProvicyPolicyItem(), "preview_icon.png", "Privacy Policy"}};
    ASSERT_NE(entries[0].item, nullptr);
    engine::Node* menu = entries[0].item->getParent();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), side);
    EXPECT_EQ(menu->getLocalZOrder(), 3);
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    ASSERT_EQ(menu->getChildrenCount(), 4u);
    // The first entry's size is the yardstick for the rest of the test. Its width equals the
    // visible part of the open panel, and its height sets the row spacing.
    const double w = entries[0].item->getContentSize().width;
    const double h = entries[0].item->getContentSize().height;
    for (int i = 0; i < 4; ++i) {
        const EntryCase& c = entries[i];
        SCOPED_TRACE(c.text);
        ASSERT_NE(c.item, nullptr);
        EXPECT_EQ(menu->getChildren()[size_t(i)], c.item) << "menu order";
        EXPECT_TRUE(screentest::endsWith(c.item->getDescriptionPicture(), ui + "menu_bg.png"));
        EXPECT_TRUE(
            screentest::endsWith(c.item->getSelectedImage()->getDescriptionPicture(), ui + "menu_click.png"));
        EXPECT_EQ(c.item->getAnchorPoint(), engine::Vec2(1.f, 0.5f));
        // Entries are anchored at their right edge, so each one covers W - w to W of the panel.
        // Rows are 1.13 entry heights apart: with H = 1000 and h = 100 the centres lie at 710,
        // 597, 484 and 371.
        EXPECT_THAT(c.item->getPosition(),
                    Vec2Near(engine::Vec2(float(W), float(H * 7.1 / 10 - h * i * 1.13))));

        std::vector<engine::Sprite*> icons = spritesShowing(c.icon, c.item);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0]->getParent(), c.item);
        EXPECT_EQ(icons[0]->getLocalZOrder(), 3);
        EXPECT_TRUE(screentest::endsWith(icons[0]->getDescriptionPicture(), ui + c.icon));
        EXPECT_THAT(icons[0]->getPosition(), Vec2Near(engine::Vec2(float(w * 1.3 / 10), float(h * 5 / 10))));

        engine::Label* label = labelIn(c.item, c.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLocalZOrder(), 3);
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.f, 0.5f));
        EXPECT_THAT(label->getPosition(), Vec2Near(engine::Vec2(float(w * 2.5 / 10), float(h * 5 / 10))));
        EXPECT_EQ(label->getFontFile(), "fonts/Roboto-Light.ttf");
        EXPECT_FLOAT_EQ(label->getFontSize(), layout.pad ? 46.f : 30.f);
        // The line width is cut to a whole number: an entry 333 wide allows 233. Starting at a
        // quarter of the entry, the text therefore ends before its right edge.
        EXPECT_FLOAT_EQ(label->getMaxLineWidth(), float(int(w * 0.7)));
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
        EXPECT_EQ(label->getTextColor(), engine::Color4B(0, 0, 0, 255));
    }

    std::vector<engine::Sprite*> logos = spritesShowing("logo.png", side);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos[0]->getLocalZOrder(), 3);
    EXPECT_THAT(logos[0]->getPosition(), Vec2Near(engine::Vec2(float(W - w / 2), float(H * 8.8 / 10))));

    engine::Label* version = labelIn(side, "Version 1.0.0 (2017)");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(version->getFontSize(), layout.pad ? 25.f : 16.f);
    EXPECT_EQ(version->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(version->getMaxLineWidth(), float(int(w * 0.7)));
    EXPECT_EQ(version->getTextColor(), engine::Color4B(0, 0, 0, 255));
    // With a bar height of zero the position check below would pass even if the label ignored the
    // bar. For H = 1280 the label sits at 64 + 64 = 128.
    EXPECT_GT(B, 0);
    EXPECT_THAT(version->getPosition(), Vec2Near(engine::Vec2(float(W - w / 2), float(H * 0.5 / 10 + B))));

    engine::Sprite* touming = side->getToumingSprite();
    ASSERT_NE(touming, nullptr);
    EXPECT_TRUE(screentest::endsWith(touming->getDescriptionPicture(), ui + "touming_bg.png"));
    EXPECT_EQ(touming->getLocalZOrder(), 5);
    EXPECT_FALSE(touming->isVisible());
    // The dimmer is placed so that it is centred on the window once the menu is open. With W =
    // 1000 and w = 600 its local x is 900, and the open panel's offset of -400 brings it to 500.
    EXPECT_THAT(touming->getPosition(), Vec2Near(engine::Vec2(float(W * 3 / 2 - w), float(H / 2))));

    // Opened by w from (-W, 0), the panel fills 0..w, logo and version centred in it.
    side->setPosition(float(-W + w), 0);
    // World positions are sums of several float offsets, hence the wider tolerance than in the
    // local checks.
    EXPECT_THAT(screentest::worldAnchor(logos[0]),
                Vec2Near(engine::Vec2(float(w / 2), float(H * 0.88)), 1e-2f));
    EXPECT_THAT(screentest::worldAnchor(touming), Vec2Near(engine::Vec2(float(W / 2), float(H / 2)), 1e-2f));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SideMenuLayout, ::testing::Values(kPhone, kTablet),
                         screentest::layoutName);
