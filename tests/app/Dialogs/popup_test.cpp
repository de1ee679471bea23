// The prompt popups: each type's texts, pictures and dimmer in both layouts,
// each button's action, events and counters, the close that leaves nothing
// behind, and the prompts the home scene and the side menu raise.
#include <gtest/gtest.h>

#include "Dialogs/SidePulllLayer.h"
#include "Main.h"
#include "app/support/PageFixture.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"

using screentest::endsWith;
using screentest::Layout;
using screentest::PageFixture;

namespace {

// One prompt type with the look expected of it. The same row is checked under both layouts, so
// nothing in it may depend on phone or tablet; what does depend on them is worked out in the test.
struct TextCase {
    const char* type;
    const char* title;
    const char* message;
    // Bare file name. The test puts a slash before it when matching, so a longer name with the
    // same ending doesn't pass for it.
    const char* noPicture;
    // Whether the dimmer is visible. The sprite itself is expected for every type, hidden or not.
    bool dimmer;
};

// A case is named by its prompt type, in test names and failures alike.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.type; }

// The type becomes part of the generated test name, so a new row needs a unique type made of
// letters, digits and underscores.
const TextCase kTexts[] = {
    {"rate_us1", "RATE US", "Enjoyed our app? Support us by leaving a review!", "later_btn.png", true},
    {"rate_us2", "RATE US",
     "Do you want to see more stories? Rate us and share your story ideas in the comment. Thank you for "
     "your support!",
     "no_btn.png", false},
    {"contact_us", "CONTACT US", "Anything you say will help us improve.Thanks!", "no_btn.png", false},
    {"like_popup", "LIKE IT?", "Enable Notification to get notified of story updates.", "no_btn.png", false},
    {"exit_for_android", "EXIT", "Are you sure you want to exit?  ", "no_btn.png", true},
};

class PopupTexts : public PageFixture, public ::testing::WithParamInterface<std::tuple<Layout, TextCase>> {};

// The layout comes first because every type runs under both, and gtest refuses duplicate names
// within a suite.
std::string typeName(const ::testing::TestParamInfo<std::tuple<Layout, TextCase>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).type;
}

// createLayer takes no arguments, so the type has to be in StorageCenter before the call. On
// failure nothing is attached and null comes back, which the caller must check. Unlike
// DialogSlot::raise, this names no opener.
PopupLayer* raise(const std::string& type, engine::Node* parent) {
    StorageCenter::GetInstance()->setPopupType(type);
    PopupLayer* popup = PopupLayer::createLayer();
    if (popup) parent->addChild(popup, 30);
    return popup;
}

}  // namespace

TEST_P(PopupTexts, TitleMessageButtonsAndDimmer) {
    const Layout& layout = std::get<0>(GetParam());
    const TextCase& c = std::get<1>(GetParam());
    const bool pad = layout.pad;
    showLayout(layout);
    const double W = layout.design.width;
    const double H = layout.design.height;
    PopupLayer* popup = raise(c.type, scene());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getCurrentPopupType(), c.type);
    // Comparing the whole list also proves that no other sound was played while the popup opened.
    EXPECT_EQ(sounds(), std::vector<std::string>{"popup-open.mp3"});

    engine::Sprite* dimmer = popup->getToumingSprite();
    ASSERT_NE(dimmer, nullptr);
    EXPECT_TRUE(endsWith(dimmer->getDescriptionPicture(), std::string(layout.uiFolder) + "touming_bg.png"));
    EXPECT_EQ(dimmer->getPosition(), engine::Vec2(W / 2, H / 2));
    // One below the panel's 30, so the dimmer is drawn over the scene but under the panel.
    EXPECT_EQ(dimmer->getLocalZOrder(), 29);
    EXPECT_EQ(dimmer->isVisible(), c.dimmer);

    engine::Sprite* panel = popup->getPopupBg();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(endsWith(panel->getDescriptionPicture(), std::string(layout.uiFolder) + "popup.png"));
    EXPECT_EQ(panel->getPosition(), engine::Vec2(W / 2, H / 2));
    EXPECT_EQ(panel->getLocalZOrder(), 30);
    // Child positions are expected as fractions of the panel's own size, so the same checks serve
    // both layouts' pictures.
    const double popW = panel->getContentSize().width;
    const double popH = panel->getContentSize().height;

    engine::Label* title = onlyText(c.title, panel);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), engine::Vec2(popW * 0.5, popH * 0.8));
    EXPECT_EQ(title->getFontFile(), "fonts/Roboto-Light.ttf");
    EXPECT_EQ(title->getFontSize(), pad ? 50 : 34);
    engine::Label* message = onlyText(c.message, panel);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getPosition(), engine::Vec2(popW * 0.5, popH * 0.51));
    EXPECT_EQ(message->getFontSize(), pad ? 46 : 28);
    for (engine::Label* label : {title, message}) {
        EXPECT_EQ(label->getParent(), panel);
        EXPECT_EQ(label->getLocalZOrder(), 3);
        // The cast drops the fraction: a panel 501 wide would give 400.8 and so a limit of 400.
        EXPECT_EQ(label->getMaxLineWidth(), static_cast<int>(popW * 0.8));
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
        EXPECT_EQ(label->getTextColor(), engine::Color4B(0, 0, 0, 255));
    }

    engine::MenuItemImage* yes = popup->getYesItem();
    engine::MenuItemImage* no = popup->getNoItem();
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(endsWith(yes->getNormalImage()->getDescriptionPicture(), "/yes_btn.png"));
    // The pressed state uses the same picture as the normal one, for both buttons.
    EXPECT_TRUE(endsWith(yes->getSelectedImage()->getDescriptionPicture(), "/yes_btn.png"));
    EXPECT_TRUE(endsWith(no->getNormalImage()->getDescriptionPicture(), std::string("/") + c.noPicture));
    EXPECT_TRUE(endsWith(no->getSelectedImage()->getDescriptionPicture(), std::string("/") + c.noPicture));
    // The anchor is the button's lower right corner, placed at the panel's lower right; the no
    // button mirrors this at the lower left. Neither position depends on the button's size.
    EXPECT_EQ(yes->getAnchorPoint(), engine::Vec2(1, 0));
    EXPECT_EQ(yes->getPosition(), engine::Vec2(popW, 0));
    EXPECT_EQ(no->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(no->getPosition(), engine::Vec2(0, 0));
    engine::Node* menu = yes->getParent();
    ASSERT_EQ(no->getParent(), menu);
    EXPECT_EQ(menu->getParent(), panel);
    EXPECT_EQ(menu->getLocalZOrder(), 3);
    // With the menu at the panel's origin, button coordinates are panel coordinates too. The
    // comparison of the yes button's box with the message's box below relies on that.
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    // Has to be an ASSERT, since the next two lines index the children.
    ASSERT_EQ(menu->getChildrenCount(), 2u);
    EXPECT_EQ(menu->getChildren()[0], yes);
    EXPECT_EQ(menu->getChildren()[1], no);

    // On screen: the message between the buttons and the title, inside the panel.
    EXPECT_GT(message->getBoundingBox().getMinY(), yes->getBoundingBox().getMaxY());
    EXPECT_LT(message->getBoundingBox().getMaxY(), title->getBoundingBox().getMinY());
    EXPECT_LE(title->getBoundingBox().getMaxY(), popH);

    // The panel pops: up by 1.2 over 0.1 s and back over 0.1 s.
    step(0.1);
    // The step ends exactly at the peak. EXPECT_FLOAT_EQ forgives only rounding, so a change to
    // the animation's timing or to the step would fail here.
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.2f);
    step(0.1);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(panel->getScaleY(), 1.0f);
}

// Two layouts times five types gives ten tests.
INSTANTIATE_TEST_SUITE_P(Types, PopupTexts,
                         ::testing::Combine(::testing::Values(screentest::kPhone, screentest::kTablet),
                                            ::testing::ValuesIn(kTexts)),
                         typeName);

// --- the buttons ------------------------------------------------------------

namespace {

// One tap on one button: the counters before it, and the calls, counters and end state expected
// after it.
struct AnswerCase {
    const char* type;
    bool yes;
    int displayBefore;  // dispalyRatepopupInHome2
    // Choosing "later" on rate_us1 lifts this to 100 if it is lower and otherwise leaves it: 0 and
    // 99 become 100, 102 stays 102.
    int laterBefore;
    // Calls to DeviceTool are left out before the comparison, so a row must not list them. An
    // empty list means the tap makes no other call.
    std::vector<std::string> calls;  // "Class.method", in order
    int displayAfter;
    int laterAfter;
    // 100 after either answer to like_popup, since saying no also counts as having been asked; 0
    // for the other types.
    int notiAfter;
    bool ended;
};
// gtest prints this for a failing case. The counters are included because type and answer alone
// don't tell rows apart: rate_us1 with "no" occurs three times.
std::ostream& operator<<(std::ostream& os, const AnswerCase& c) {
    return os << c.type << (c.yes ? " yes" : " no") << " home2=" << c.displayBefore
              << " later=" << c.laterBefore;
}

class PopupAnswers : public PageFixture, public ::testing::WithParamInterface<AnswerCase> {};

}  // namespace

TEST_P(PopupAnswers, ActionEventsCountersAndClose) {
    const AnswerCase& c = GetParam();
    showLayout(screentest::kPhone);
    StorageCenter* storage = StorageCenter::GetInstance();
    // Both counters are set before the popup is raised, so the popup finds them in place whether
    // it reads them on opening or on the tap.
    storage->setDispalyRatepopupInHome2(c.displayBefore);
    storage->setIntoAppAfaterChooseLater(c.laterBefore);
    engine::Scene* home = scene();
    // Taken before the popup is raised, as the baseline for the last check.
    const size_t children = home->getChildrenCount();
    // Each close clears the flag its opener set, and leaves the flags of the
    // other screens' dialogs alone: the home's for its prompts, the side
    // menu's for contact us, the page's for the notification prompt.
    const std::string type = c.type;
    const bool fromSideMenu = type == "contact_us";
    const bool fromPage = type == "like_popup";
    const bool fromHome = !fromSideMenu && !fromPage;
    const DialogSlot::Opener opener = fromSideMenu ? DialogSlot::Opener::kSideMenu
                                      : fromPage   ? DialogSlot::Opener::kStoryPage
                                                   : DialogSlot::Opener::kHome;
    PopupLayer* popup = DialogSlot::raise(home, c.type, opener);
    ASSERT_NE(popup, nullptr);
    // All three flags are switched on after the raise, whichever opener was used, so a close that
    // clears the wrong one shows up. For contact_us the expected result is 100, false, true.
    storage->setPopupInHomeStatus(100);
    storage->setSidePullBntStatus(true);
    storage->setIntroduceLayerPopupStatus(true);
    // Longer than the 0.2 s pop, so the tap meets a panel at its final scale.
    step(0.3);

    tapNode(c.yes ? popup->getYesItem() : popup->getNoItem());

    std::vector<std::string> called;
    for (const screentest::JavaCall& call : calls()) {
        // The mail's device lines are the bridge's business.
        if (call.cls == "DeviceTool") continue;
        called.push_back(call.cls + "." + call.method);
        if (call.method == "openRateURl") {
            EXPECT_EQ(call.args, std::vector<std::string>{""});
        }
        if (call.method == "sendEmail") {
            // Stops the test before the arguments are indexed. The third argument must be present,
            // but its content isn't checked.
            ASSERT_EQ(call.args.size(), 3u);
            EXPECT_EQ(call.args[0], "Feedback");
            EXPECT_EQ(call.args[1], "support@morvelstories.com");
        }
        // Every analytics event must also appear in the Firebase log under the same name. The
        // newline closes the name, so a longer event that starts alike doesn't match.
        if (call.cls == "GAnalytics") {
            EXPECT_NE(debugFireLog().find("firebase: " + call.method + "\n"), std::string::npos)
                << call.method;
        }
    }
    EXPECT_EQ(called, c.calls);
    EXPECT_EQ(storage->getDispalyRatepopupInHome2(), c.displayAfter);
    EXPECT_EQ(storage->getIntoAppAfaterChooseLater(), c.laterAfter);
    EXPECT_EQ(storage->getNotiStatus(), c.notiAfter);
    EXPECT_EQ(engine::Director::getInstance()->isEnded(), c.ended);

    EXPECT_EQ(storage->getPopupInHomeStatus(), fromHome ? 0 : 100);
    EXPECT_EQ(storage->getSidePullBntStatus(), !fromSideMenu);
    EXPECT_EQ(storage->getIntroduceLayerPopupStatus(), !fromPage);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"popup-open.mp3", "click.mp3", "popup-close.mp3"}));
    // Closed means gone: emptied at once, and nothing of it stays on its
    // parent once a quick second tap can no longer land on it.
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups().front()->getChildrenCount(), 0u);
    step(0.25);
    EXPECT_TRUE(popups().empty());
    // Counts every child of the scene, so a leftover that isn't itself a popup is caught as well.
    EXPECT_EQ(home->getChildrenCount(), children);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PopupAnswers,
    ::testing::Values(
        AnswerCase{"rate_us1",
                   true,
                   0,
                   0,
                   {"AppActivity.openRateURl", "GAnalytics.rate_us_popup1_yes"},
                   0,
                   0,
                   0,
                   false},
        AnswerCase{"rate_us1", false, 0, 0, {"GAnalytics.rate_us_popup1_later"}, 0, 100, 0, false},
        AnswerCase{"rate_us1", false, 0, 99, {"GAnalytics.rate_us_popup1_later"}, 0, 100, 0, false},
        AnswerCase{"rate_us1", false, 0, 102, {"GAnalytics.rate_us_popup1_later"}, 0, 102, 0, false},
        // From the home scene (100) the answers are reported; from the side menu not.
        AnswerCase{"rate_us2",
                   true,
                   100,
                   0,
                   {"AppActivity.openRateURl", "GAnalytics.rate_us_popup2_yes"},
                   0,
                   0,
                   0,
                   false},
        AnswerCase{"rate_us2", true, 0, 0, {"AppActivity.openRateURl"}, 0, 0, 0, false},
        AnswerCase{"rate_us2", false, 100, 0, {"GAnalytics.rate_us_popup2_no"}, 0, 0, 0, false},
        AnswerCase{"rate_us2", false, 0, 0, {}, 0, 0, 0, false},
        AnswerCase{"contact_us",
                   true,
                   0,
                   0,
                   {"AppActivity.sendEmail", "GAnalytics.menu_contact_us_yes"},
                   0,
                   0,
                   0,
                   false},
        AnswerCase{"contact_us", false, 0, 0, {}, 0, 0, 0, false},
        AnswerCase{"like_popup", true, 0, 0, {"GAnalytics.push_notification_popup_allow"}, 0, 0, 100, false},
        AnswerCase{"like_popup", false, 0, 0, {}, 0, 0, 100, false},
        AnswerCase{"exit_for_android", true, 0, 0, {}, 0, 0, 0, true},
        AnswerCase{"exit_for_android", false, 0, 0, {}, 0, 0, 0, false}));

// --- prompts raised over the home scene ------------------------------------

namespace {

class HomePrompts : public PageFixture {
protected:
    // A failed launch is recorded but doesn't stop the test, and the result may be null, so a
    // caller that uses the pointer must assert it first.
    Main* launchHome(const engine::Size& window = screentest::kPhoneWindow) {
        EXPECT_TRUE(launch(window));
        step(0.1);
        return findFirst<Main>("Main");
    }
    // Gives null, with a failure recorded, unless exactly one popup is showing. Callers still need
    // their own ASSERT, because an EXPECT in here can't end the test.
    PopupLayer* onlyPopup() {
        std::vector<engine::Node*> found = popups();
        EXPECT_EQ(found.size(), 1u);
        return found.size() == 1 ? dynamic_cast<PopupLayer*>(found.front()) : nullptr;
    }
};

}  // namespace

// The exit prompt opens and closes as often as asked, leaving nothing behind;
// its yes ends the app.
TEST_F(HomePrompts, ExitPromptFromTheBackKey) {
    launchHome();
    // Brings the time since launch to 1.6 s, past the 1.1 s by which the launch prompt shows in
    // the rate test below.
    step(1.5);
    engine::Scene* home = scene();
    const size_t children = home->getChildrenCount();
    for (int round = 0; round < 3; ++round) {
        key(engine::KeyCode::BACK);
        PopupLayer* popup = onlyPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getParent(), home);
        EXPECT_EQ(popup->getLocalZOrder(), 30);
        EXPECT_EQ(popup->getCurrentPopupType(), "exit_for_android");
        // A second back key while it shows does nothing.
        key(engine::KeyCode::BACK);
        EXPECT_EQ(popups().size(), 1u);
        step(0.3);
        tapNode(popup->getNoItem());
        // Emptied at once; off the scene once a quick second tap is past.
        EXPECT_EQ(popup->getChildrenCount(), 0u);
        // The popup pointer isn't used after this step, which takes the node off the scene; the
        // next round fetches a new one.
        step(0.25);
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(home->getChildrenCount(), children);
        EXPECT_EQ(StorageCenter::GetInstance()->getPopupInHomeStatus(), 0);
    }
    key(engine::KeyCode::BACK);
    step(0.3);
    PopupLayer* popup = onlyPopup();
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getYesItem());
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_EQ(sounds().back(), "popup-close.mp3");
}

// "rate_us2" raised by the home scene on the fifth launch after "later"
// reports its answer; the same prompt from the side menu does not.
TEST_F(HomePrompts, SecondRatePromptFromHomeReportsItsAnswer) {
    // "Later" leaves the counter at 100, so 104 stands for four launches since then and the launch
    // below is the fifth. It must be stored before the app starts.
    engine::UserDefault::getInstance()->setIntegerForKey("storage_later_times", 104);
    engine::UserDefault::getInstance()->flush();
    launchHome();
    EXPECT_TRUE(popups().empty());
    step(1.0);
    PopupLayer* popup = onlyPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getCurrentPopupType(), "rate_us2");
    // Raising the prompt already resets the counter, before any answer is given.
    EXPECT_EQ(StorageCenter::GetInstance()->getIntoAppAfaterChooseLater(), 0);
    // 100 marks the prompt as raised by the home scene, which is what makes its answer reported.
    // The answer sets it back to 0.
    EXPECT_EQ(StorageCenter::GetInstance()->getDispalyRatepopupInHome2(), 100);
    step(0.3);
    tapNode(popup->getYesItem());
    EXPECT_EQ(methodsCalled("GAnalytics"), std::vector<std::string>{"rate_us_popup2_yes"});
    EXPECT_EQ(StorageCenter::GetInstance()->getDispalyRatepopupInHome2(), 0);
}

TEST_F(HomePrompts, SecondRatePromptFromTheSideMenuReportsNothing) {
    Main* home = launchHome();
    ASSERT_NE(home, nullptr);
    step(1.5);
    std::vector<engine::Node*> menuButton = byPicture("menu.png");
    ASSERT_FALSE(menuButton.empty());
    tapNode(menuButton.front());
    step(0.4);
    SidePulllLayer* side = home->getSidePulllLayer();
    ASSERT_NE(side, nullptr);

    for (bool answerYes : {true, false}) {
        SCOPED_TRACE(answerYes);
        tapNode(side->getRateUsItem());
        step(0.2);
        PopupLayer* popup = onlyPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getCurrentPopupType(), "rate_us2");
        EXPECT_TRUE(StorageCenter::GetInstance()->getSidePullBntStatus());
        step(0.3);
        // Recorded calls add up over both rounds, so the check compares with the count before the
        // tap: 0 to 1 for yes, then 1 to 1 for no.
        const size_t before = callsOf("openRateURl").size();
        tapNode(answerYes ? popup->getYesItem() : popup->getNoItem());
        EXPECT_EQ(callsOf("openRateURl").size(), before + (answerYes ? 1 : 0));
        EXPECT_EQ(popup->getChildrenCount(), 0u);
        EXPECT_FALSE(StorageCenter::GetInstance()->getSidePullBntStatus());
        // The first popup must be gone before the second round, since onlyPopup accepts exactly
        // one.
        step(0.3);
        EXPECT_TRUE(popups().empty());
    }
    EXPECT_TRUE(callsOf("rate_us_popup2_yes").empty());
    EXPECT_TRUE(callsOf("rate_us_popup2_no").empty());
    // One event for each tap on the menu item, whatever the answer was.
    EXPECT_EQ(callsOf("menu_rate_us").size(), 2u);
}

// A like on a page opened from the real grid raises "like_popup" on the
// page; either answer sets the notification status for good.
TEST_F(HomePrompts, LikePromptOnAPageFromTheGrid) {
    launchHome();
    step(1.5);
    std::vector<engine::Node*> covers = byPicture("moonvows_cover.png");
    ASSERT_FALSE(covers.empty());
    tapNode(covers.back());
    step(0.3);
    ASSERT_EQ(pages().size(), 1u);
    auto* page = dynamic_cast<IntroduceLayer*>(pages().front());
    ASSERT_NE(page, nullptr);
    tapNode(page->getLikeItem());
    step(0.75);
    PopupLayer* popup = onlyPopup();
    ASSERT_NE(popup, nullptr);
    // The prompt hangs on the page, not on the home scene as the exit prompt does.
    EXPECT_EQ(popup->getParent(), page);
    step(0.3);
    tapNode(popup->getYesItem());
    EXPECT_EQ(StorageCenter::GetInstance()->getNotiStatus(), 100);
    EXPECT_EQ(callsOf("push_notification_popup_allow").size(), 1u);
    EXPECT_EQ(popup->getChildrenCount(), 0u);
    step(0.25);
    EXPECT_TRUE(popups().empty());
}
