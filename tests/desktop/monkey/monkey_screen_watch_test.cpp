// The monkey's checks of screens opening, closing, and taking the back key
// and double taps: each fires on its fault, put into the live app by a test
// hook, names it, and stays quiet on the app's own behaviour beside it. Each
// test lets only the check it is about fail the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dialogs/DialogSlot.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/SidePulllLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Main.h"
#include "app/support/ScreenFixture.h"
#include "desktop/monkey/ScriptedMonkey.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "monkey/Monkey.h"
#include "monkey/MonkeyScene.h"
#include "scene/SceneQuery.h"

namespace {

using desktop::Monkey;
using desktop::MonkeyEvent;
using desktop::MonkeyKind;

using namespace scriptedmonkey;

// A double tap on the pressable button showing `picture`, two frames apart.
MonkeyEvent doubleTapOn(const std::string& picture) {
    // The event is BUTTON rather than TAP: it holds no point, only the index of an item, and
    // desktop::doubleTapGap works out from the event how many frames lie between its two taps.
    MonkeyEvent e;
    e.kind = MonkeyKind::BUTTON;
    e.settleFrames = 2;
    // The index counts into the items pressable at this moment, so the tests pass this function
    // inside a lambda that runs when the event is due. Wrapped in at(), it would run before the
    // first event was played.
    const std::vector<engine::MenuItem*> items =
        desktop::pressableItems(engine::Director::getInstance()->getWinSize());
    // The loop does not stop at a match: when several items show the picture, the last one in the
    // list is picked.
    for (size_t i = 0; i < items.size(); ++i)
        if (desktop::showsPicture(items[i], picture)) e.pick = i;
    // A mismatch is recorded but does not stop the run; the event is still returned and played.
    EXPECT_EQ(desktop::doubleTapGap(e), 2) << "no double tap on " << picture;
    return e;
}

// The helpers look nodes up afresh on each call, because screens come and go during a run.
// Whatever reads monkey_, such as figures() or expectFailure(), is for use once play() has created
// it.
class MonkeyScreenWatchRun : public ScriptedMonkeyRun {
protected:
    // The button is searched for when the event is due, not when the list is written, so an
    // earlier event has to have brought it onto the screen.
    std::function<MonkeyEvent()> tapShownAt(const std::string& picture) {
        return [this, picture] { return tapAt(centre(shownItem(picture))); };
    }
    // Takes the first node showing the picture. The list must not be empty, hence the wait that
    // comes before this event in each test.
    std::function<MonkeyEvent()> tapFirstCover() {
        return [this] { return tapAt(centre(byPicture("moonvows_cover.png").front())); };
    }
    const desktop::MonkeyScreenWatch::Figures& figures() const { return monkey_->oracle().watch().figures(); }
    Main* home() { return findFirst<Main>("Main"); }
    IntroduceLayer* page() { return findFirst<IntroduceLayer>("IntroduceLayer"); }
    // `at` counts events from 1, as play() does. A hook runs after its event's checks, so a fault
    // put in after event 5 can be reported at event 6 at the earliest. The text may stand anywhere
    // in the message.
    void expectFailure(long at, const std::string& text) {
        EXPECT_TRUE(summary().failed) << monkey_->report();
        EXPECT_EQ(summary().failedAt, at) << monkey_->report();
        EXPECT_NE(summary().failure.find(text), std::string::npos) << summary().failure;
    }
};

// --- (f) a dimmer shows only over a covering screen ----------------------------

TEST_F(MonkeyScreenWatchRun, AHomeDimmerLeftOnAfterTheMenuClosedFails) {
    play({at(wait(1.5)), tapShownAt("menu.png"), at(wait(0.5)), at(backKey()), at(wait(0.2)), at(wait(0.2)),
          at(wait(0.2))},
         "f", [&](long i) {
             if (i == 5) home()->getToumingSprite()->setVisible(true);
         });
    // The dimmer comes on after event 5, and events 6 and 7 wait 0.2 s each. Expecting 7 rather
    // than 6 also pins down that the check tolerates a dimmer through the first of these waits.
    expectFailure(
        7, "check (f), a dimmer shows only over a covering screen: the home's dimmer has shown since ");
}

TEST_F(MonkeyScreenWatchRun, DimmersOverTheMenuItsPromptAndThePrivacyPagePass) {
    play({at(wait(1.5)), tapShownAt("menu.png"), at(wait(0.5)),
          [&] { return tapAt(centre(home()->getSidePulllLayer()->getRateUsItem())); }, at(wait(0.5)),
          tapShownAt("no_btn.png"), at(wait(0.5)),
          [&] { return tapAt(centre(home()->getSidePulllLayer()->getProvicyPolicyItem())); }, at(wait(1.0)),
          tapShownAt("close.png"), at(wait(0.5))},
         "f");
    EXPECT_FALSE(summary().failed) << monkey_->report();
    // Keeps the pass from being an empty one: more than 60 frames, a second's worth at kFrame,
    // must have had a dimmer showing.
    EXPECT_GT(figures().dimmedFrames, 60);
}

// --- (g) a screen that opens reaches its place ---------------------------------

TEST_F(MonkeyScreenWatchRun, AStoryPageStoppedOnItsWayInFails) {
    play({at(wait(1.5)), tapFirstCover(), at(wait(3 * kFrame)), at(wait(0.3))}, "g", [&](long i) {
        // Three frames, 0.05 s, after the tap event the page is still sliding in; stopping its
        // actions strands it there, and event 4 gives the check 0.3 s to notice.
        if (i == 3) page()->stopAllActions();
    });
    expectFailure(
        4, "check (g), a screen that opens is at its place: the story page of \"Moonlit Vows\" is at (");
}

TEST_F(MonkeyScreenWatchRun, ASideMenuStoppedOnItsWayFails) {
    play({at(wait(1.5)), tapShownAt("menu.png"), at(wait(3 * kFrame)), at(wait(0.3))}, "g", [&](long i) {
        // The same fault on the side menu, whose message gives the x where it stands instead of
        // naming a story.
        if (i == 3) home()->getSidePulllLayer()->stopAllActions();
    });
    expectFailure(4, "check (g), a screen that opens is at its place: the side menu stands still at x ");
}

TEST_F(MonkeyScreenWatchRun, ScreensOpenedAndClosedAtOncePass) {
    // The back key during the page's slide-in and a tap beside the opening
    // menu: both go back from where they are.
    play({at(wait(1.5)), tapFirstCover(), at(backKey()), at(wait(0.5)), tapShownAt("menu.png"),
          at(tapAt(engine::Vec2(700, 600))), at(wait(0.5)), tapShownAt("menu.png"), at(wait(0.5)),
          at(backKey()), at(wait(0.5))},
         "g");
    EXPECT_FALSE(summary().failed) << monkey_->report();
    // The events open the page once and the menu twice, cutting the first two openings short; at
    // least two openings must be counted, or the check had little to judge.
    EXPECT_GE(figures().screensOpened, 2);
}

// --- (h) the back key changes only the topmost screen --------------------------

TEST_F(MonkeyScreenWatchRun, TheBackKeyClosingThePageUnderItsShareSheetFails) {
    play({at(wait(1.5)), tapFirstCover(), at(wait(0.5)), tapShownAt("share.png"), at(wait(0.5)),
          at(backKey()), at(wait(0.5))},
         "h", [&](long i) {
             if (i != 5) return;
             // A page that takes the key whatever lies on it.
             IntroduceLayer* p = page();
             // This listener is added beside the app's own, after event 5 when the share sheet is
             // already up. At event 6 it slides the page 750 points, the full design width, while
             // the sheet still lies on it.
             engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
             keys->onKeyReleased = [p](engine::KeyCode, engine::Event*) {
                 p->runAction(engine::MoveBy::create(0.2f, engine::Vec2(750, 0)));
             };
             engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
                 keys, p);
         });
    expectFailure(6, "check (h), the back key changes only the topmost screen: at ");
    // The message must name both the screen that wrongly left and the one that lay over it.
    EXPECT_NE(
        summary().failure.find("it made the story page of \"Moonlit Vows\" leave under the share sheet"),
        std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyScreenWatchRun, TheBackKeyOnEveryScreenPasses) {
    play({at(wait(1.5)), tapFirstCover(), at(wait(0.5)), tapShownAt("share.png"),
          at(wait(0.5)), at(backKey()),   at(wait(0.5)), tapShownAt("gray.png"),
          at(wait(1.0)), at(backKey()),   at(wait(0.5)), tapShownAt("no_btn.png"),
          at(wait(0.5)), at(backKey()),   at(wait(0.5)), tapShownAt("menu.png"),
          at(wait(0.5)), at(backKey()),   at(wait(0.5)), at(backKey()),
          at(wait(0.5)), at(backKey())},
         "h");
    EXPECT_FALSE(summary().failed) << monkey_->report();
    // The keys are events 6, 10, 14, 18, 20 and 22. Counting them shows that the check looked at
    // each one, so none passed unexamined.
    EXPECT_EQ(figures().backKeys, 6);
}

// --- (i) a double tap on a control acts once -----------------------------------

TEST_F(MonkeyScreenWatchRun, AControlThatTogglesAPromptOnADoubleTapFails) {
    // The button is added by the hook after event 2, so the double tap of event 3 already finds it
    // among the pressable items.
    play({at(wait(1.5)), at(wait(kFrame)), [] { return doubleTapOn("yes_btn.png"); }, at(wait(0.5))}, "i",
         [&](long i) {
             if (i != 2) return;
             // Drawn over everything: the first tap raises a prompt, the
             // second takes it away again.
             engine::Scene* running = scene();
             engine::MenuItemImage* toggle = engine::MenuItemImage::create(
                 "kiv/res/language/english/ui/yes_btn.png", "kiv/res/language/english/ui/yes_btn.png",
                 [running](engine::Ref*) {
                     // Returning straight after the removal matters: the loop is walking the same
                     // list of children that the removal changes. With no prompt up, control falls
                     // through to raise one.
                     for (engine::Node* n : running->getChildren())
                         if (dynamic_cast<PopupLayer*>(n)) return n->removeFromParent();
                     DialogSlot::raise(running, PopupType::kContactUs, DialogSlot::Opener::kHome);
                 });
             // Inside the hook a failed assertion leaves only the hook; the run itself goes on
             // without the button.
             ASSERT_NE(toggle, nullptr);
             toggle->setPosition(375, 300);
             engine::Menu* menu = engine::Menu::create({toggle});
             // With the menu at the origin, the item's (375, 300) is also its place in the scene,
             // halfway across the 750-point width.
             menu->setPosition(0, 0);
             running->addChild(menu, 300);
         });
    expectFailure(3, "check (i), a double tap on a control acts once: on yes_btn.png at ");
    // Both halves are checked in order, since the fault lies in the second tap undoing the first.
    EXPECT_NE(summary().failure.find("the first tap: the \"contact_us\" prompt appeared; the second: the "
                                     "\"contact_us\" prompt went"),
              std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyScreenWatchRun, DoubleTapsOnControlsThatCloseOrOpenAScreenPass) {
    play({at(wait(1.5)), [] { return doubleTapOn("story_debug.png"); }, at(wait(0.5)),
          [] { return doubleTapOn("story_debug.png"); }, at(wait(0.5)), at(backKey()), at(wait(0.5)),
          [] { return doubleTapOn("no_btn.png"); }, at(wait(0.5)), [] { return doubleTapOn("menu.png"); },
          at(wait(0.5)), at(backKey()), at(wait(0.5))},
         "i");
    EXPECT_FALSE(summary().failed) << monkey_->report();
    // The double taps are events 2, 4, 8 and 10. The overlay's button takes two of them, one to
    // open and one to close, so both directions are covered.
    EXPECT_EQ(figures().doubleTaps, 4);
}

}  // namespace
