// The story page's buttons, back key and timers: like and the notification
// prompt, share and the dimmer, get it and the return from the store, the
// back button and back key with their guards, and what a closed page leaves
// behind (nothing).
#include <gtest/gtest.h>

#include "Dialogs/DialogSlot.h"
#include "Dialogs/SharePopupLayer.h"
#include "app/support/PageFixture.h"
#include "engine/Director.h"

using screentest::JavaCall;
using screentest::kPhone;
using screentest::kTablet;
using screentest::PageFixture;

namespace {

// Flattens the arguments of the given calls into one list, in call order, so a single comparison
// checks both how often a call went out and what it carried: two likes with one argument each give
// two entries. A call without arguments adds no entry, so such calls are counted through callsOf()
// instead.
std::vector<std::string> argsOf(const std::vector<JavaCall>& calls) {
    std::vector<std::string> out;
    for (const JavaCall& c : calls) out.insert(out.end(), c.args.begin(), c.args.end());
    return out;
}

// Looks at direct children and gives null for two popups just as for none, so one ASSERT_NE
// against null in a test proves that exactly one prompt is up.
PopupLayer* onlyPopupOf(engine::Node* parent) {
    PopupLayer* found = nullptr;
    int n = 0;
    for (engine::Node* child : parent->getChildren()) {
        if (auto* p = dynamic_cast<PopupLayer*>(child)) {
            found = p;
            ++n;
        }
    }
    return n == 1 ? found : nullptr;
}

// Both pictures of the item must match, since the selected one shows while a finger is down. The
// slash put before the name makes the whole file name count, not just its ending. The page must
// not be null.
bool likeShows(IntroduceLayer* page, const std::string& picture) {
    engine::MenuItemImage* item = page->getLikeItem();
    return screentest::endsWith(item->getNormalImage()->getDescriptionPicture(), "/" + picture) &&
           screentest::endsWith(item->getSelectedImage()->getDescriptionPicture(), "/" + picture);
}

class PageButtons : public PageFixture {
protected:
    // A fatal failure inside the base SetUp leaves that function but not this one, so it has to be
    // asked for before the layout is built on a half-made fixture. Tests here start in the phone
    // layout; one that needs another calls showLayout() again before it opens a page.
    void SetUp() override {
        PageFixture::SetUp();
        if (HasFatalFailure()) return;
        showLayout(kPhone);
    }
    StorageCenter* storage() const { return StorageCenter::GetInstance(); }
};

}  // namespace

// --- like -----------------------------------------------------------------

TEST_F(PageButtons, LikeOffersTheNotificationPromptUntilItIsAnswered) {
    IntroduceLayer* page = openPage(story("1001"));
    ASSERT_NE(page, nullptr);

    tapNode(page->getLikeItem());
    EXPECT_TRUE(likeShows(page, "pinkstar.png"));
    EXPECT_TRUE(storage()->getLikeStatus("1001"));
    EXPECT_EQ(argsOf(callsOf("like_item")), std::vector<std::string>{"MOONVOWS"});
    EXPECT_NE(debugFireLog().find("firebase: like_item (MOONVOWS)\n"), std::string::npos);
    EXPECT_EQ(soundCount("click.mp3"), 1u);

    // The prompt comes 0.7 s after the like.
    step(0.6);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
    // The two steps add up to 0.72 s and so bracket the 0.7 s delay: no prompt and no flag at 0.6
    // s, both there just after it is due.
    step(0.12);
    PopupLayer* prompt = onlyPopupOf(page);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getLocalZOrder(), 30);
    EXPECT_EQ(prompt->getCurrentPopupType(), "like_popup");
    EXPECT_EQ(storage()->getPopupType(), "like_popup");
    EXPECT_TRUE(storage()->getIntroduceLayerPopupStatus());
    EXPECT_TRUE(page->getToumingSprite()->isVisible());
    EXPECT_EQ(callsOf("push_notification_popup").size(), 1u);
    EXPECT_NE(debugFireLog().find("firebase: push_notification_popup\n"), std::string::npos);

    // Either answer ends the offer (once the prompt's pop is over); the dimmer
    // goes 0.1 s after the poll sees it.
    step(0.3);
    tapNode(prompt->getNoItem());
    // An answered prompt drops its children at once, while its node can still be asked. The back
    // key test below relies on the same sign to tell an open prompt from an answered one.
    EXPECT_EQ(prompt->getChildrenCount(), 0u);
    // 100 is the stored status that ends the offer. The second like further down meets this value
    // and brings up no prompt.
    EXPECT_EQ(storage()->getNotiStatus(), 100);
    EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
    EXPECT_TRUE(page->getToumingSprite()->isVisible());
    // The first 0.1 s lets the poll notice the cleared flag and unschedule itself; the dimmer must
    // survive that step and go in the next one. Merging the two steps would lose the check on the
    // order.
    step(0.1);
    EXPECT_FALSE(page->isScheduled("getPopupRemove"));
    EXPECT_TRUE(page->getToumingSprite()->isVisible());
    step(0.1);
    EXPECT_FALSE(page->getToumingSprite()->isVisible());

    // Unliking sends nothing.
    tapNode(page->getLikeItem());
    EXPECT_TRUE(likeShows(page, "gray.png"));
    EXPECT_FALSE(storage()->getLikeStatus("1001"));
    // Still the one call from the first like, so the unlike added none.
    EXPECT_EQ(callsOf("like_item").size(), 1u);

    // Liking again reports it, but the answered prompt is not offered again.
    tapNode(page->getLikeItem());
    EXPECT_TRUE(likeShows(page, "pinkstar.png"));
    EXPECT_EQ(callsOf("like_item").size(), 2u);
    // Longer than the 0.7 s delay, so a prompt scheduled by this like would have come up by now.
    step(1.0);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(callsOf("push_notification_popup").size(), 1u);
}

TEST_F(PageButtons, LikeWhileTheNotificationStatusIs100OffersNoPrompt) {
    // Written straight to the storage before the page opens, so it is the stored value that holds
    // the prompt back and not something the page remembers from an earlier answer.
    storage()->setNotiStatus(100);
    IntroduceLayer* page = openPage(story("1004"));
    tapNode(page->getLikeItem());
    EXPECT_EQ(argsOf(callsOf("like_item")), std::vector<std::string>{"SAKURLET"});
    step(1.0);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(callsOf("push_notification_popup").empty());
    EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
}

// --- guards ---------------------------------------------------------------

// With a dialog on the page its buttons take nothing: a tap lands on the
// dialog, and their handlers asked directly do nothing (share logs why).
TEST_F(PageButtons, ButtonsAreInertWhileADialogIsOpen) {
    IntroduceLayer* page = openPage(story("1001"));
    ASSERT_NE(DialogSlot::raise(page, "like_popup", DialogSlot::Opener::kStoryPage), nullptr);
    // Lets the dialog's opening pop finish before the taps, as the like test does before it
    // answers its prompt.
    step(0.3);
    engine::Node* getIt = onlyPicture("getit_btn.png", page);
    // Calls and sounds are counted after the page and the dialog are up, so that whatever building
    // them caused is not charged to the buttons.
    const size_t built = calls().size();
    const size_t sounded = sounds().size();

    tapNode(page->getBackItem());
    tapNode(page->getLikeItem());
    tapNode(page->getShareItem());
    tapNode(getIt);
    page->backCallback(nullptr);
    page->likeCallback(nullptr);
    page->shareCallback(nullptr);
    page->getItCallback(nullptr);
    // Outlasts the 0.2 s slide-out and the 0.7 s prompt delay, so an action that had merely been
    // started would show in the checks below.
    step(1.0);

    EXPECT_EQ(sounds().size(), sounded);
    EXPECT_TRUE(callsFrom(built).empty());
    // Four taps and four direct calls were made, and the share handler logs this line when it
    // refuses. A count of one comes from the direct call and shows that the tap on share never
    // reached the handler.
    EXPECT_EQ(logs().count("getIntroduceLayerPopupStatus ======== true"), 1u);
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));
    EXPECT_TRUE(storage()->getIntroduceLayerOpenStatus());
    EXPECT_FALSE(storage()->getLikeStatus("1001"));
    EXPECT_EQ(storage()->getGitItStatus(), 0);
    EXPECT_FALSE(page->getIsSharePopupOpen());
}

// --- get it ---------------------------------------------------------------

namespace {
// The stored get-it status before the press and the one expected after it.
struct GetItCase {
    int before;
    int after;
};
// Failure messages name a case by its starting status alone, which is enough because the starting
// values in the list differ.
std::ostream& operator<<(std::ostream& os, const GetItCase& c) { return os << c.before; }
class PageGetIt : public PageButtons, public ::testing::WithParamInterface<GetItCase> {};
}  // namespace

TEST_P(PageGetIt, OpensTheStoryStorePageAndClosesOnTheReturn) {
    storage()->setGitItStatus(GetParam().before);
    engine::Scene* home = scene();
    // Taken before the page is added, so that meeting this count again at the end proves the page
    // has left the scene and not just gone out of sight.
    const size_t baseline = home->getChildrenCount();
    IntroduceLayer* page = openPage(story("1001"));
    const size_t built = calls().size();
    tapNode(onlyPicture("getit_btn.png", page));

    EXPECT_EQ(sounds(), std::vector<std::string>{"click.mp3"});
    const std::vector<JavaCall> all = callsFrom(built);
    // Fatal on a wrong count, because the checks below index both entries. The order matters too:
    // the report goes out before the store is opened.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].cls, "GAnalytics");
    EXPECT_EQ(all[0].method, "StoryGitIt");
    EXPECT_EQ(all[0].args, std::vector<std::string>{"moonvows_get_it"});
    EXPECT_EQ(all[1].cls, "AppActivity");
    EXPECT_EQ(all[1].method, "openRateURl");
    EXPECT_EQ(all[1].args, std::vector<std::string>{"com.morvel.moonlitvows"});
    EXPECT_NE(debugFireLog().find("firebase: moonvows_get_it\n"), std::string::npos);
    EXPECT_EQ(storage()->getGitItStatus(), GetParam().after);
    // This status carries the trip to the store: the press sets 100, the return to the foreground
    // sets 50, and the page puts it back to 0 when it closes on that return.
    EXPECT_EQ(storage()->getGotoStoreAndBackHomeStatus(), 100);

    // Waits as long as it takes; the return to the foreground sets 50.
    step(5.0);
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_TRUE(storage()->getIntroduceLayerOpenStatus());
    storage()->setGotoStoreAndBackHomeStatus(50);
    // One frame is far shorter than the 0.2 s slide, so a page that slid out here would still be
    // on the scene at the next check.
    frames(1);
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(home->getChildrenCount(), baseline);
    EXPECT_EQ(storage()->getGotoStoreAndBackHomeStatus(), 0);
    EXPECT_FALSE(storage()->getIntroduceLayerOpenStatus());
    // Closed without a slide and without a sound.
    EXPECT_EQ(sounds().size(), 1u);
}

// Of these starting values the press changes just 0, which becomes 100; 50 and 100 stay as they
// are.
INSTANTIATE_TEST_SUITE_P(GetItStatus, PageGetIt,
                         ::testing::Values(GetItCase{0, 100}, GetItCase{50, 50}, GetItCase{100, 100}));

// The story code is the first 8 characters of "icon": upper-cased for like
// and share, as stored for get it; the bundle id goes through even when empty.
TEST_F(PageButtons, StoryCodesAndAnEmptyBundleId) {
    AppRecord record = story("1002");
    record["icon"] = "ab12cd34_icon.png";
    // With the key gone from the record the store call must still go out, carrying an empty
    // string.
    record.erase("bundleid_android");
    IntroduceLayer* page = openPage(record);
    // With the status at 100 the like below schedules no prompt, so no dialog can come between it
    // and the get-it press.
    storage()->setNotiStatus(100);
    tapNode(page->getLikeItem());
    tapNode(onlyPicture("getit_btn.png", page));
    EXPECT_EQ(argsOf(callsOf("like_item")), std::vector<std::string>{"AB12CD34"});
    EXPECT_EQ(argsOf(callsOf("StoryGitIt")), std::vector<std::string>{"ab12cd34_get_it"});
    EXPECT_EQ(argsOf(callsOf("openRateURl")), std::vector<std::string>{""});

    AppRecord shortIcon = story("1003");
    // Shorter than the 8 characters the code is cut to, so the whole "xy" is used and the report
    // reads "xy_get_it".
    shortIcon["icon"] = "xy";
    // Plays the return from the store, which closes the first page. It has to be gone before the
    // next one opens, or the picture lookup could find the button of the wrong page.
    storage()->setGotoStoreAndBackHomeStatus(50);
    step(0.05);
    ASSERT_TRUE(pages().empty());
    page = openPage(shortIcon);
    tapNode(onlyPicture("getit_btn.png", page));
    // Recorded calls pile up over the whole test, so the first page's report still leads the list.
    EXPECT_EQ(argsOf(callsOf("StoryGitIt")), (std::vector<std::string>{"ab12cd34_get_it", "xy_get_it"}));
}

// --- back button and back key ----------------------------------------------

TEST_F(PageButtons, BackButtonSlidesThePageOutAndOffTheScene) {
    engine::Scene* home = scene();
    const size_t baseline = home->getChildrenCount();
    IntroduceLayer* page = openPage(story("1001"));
    ASSERT_EQ(home->getChildrenCount(), baseline + 1);

    tapNode(page->getBackItem());
    // Checked before any time passes: the button gives up the open flag at the press itself, while
    // the page is still on the scene.
    EXPECT_FALSE(storage()->getIntroduceLayerOpenStatus());
    EXPECT_EQ(sounds(), std::vector<std::string>{"click.mp3"});
    step(0.1);
    ASSERT_EQ(pages().size(), 1u);
    // Halfway through the 0.2 s slide the page should be about half a window to the right. The
    // tolerance of a tenth of the width absorbs the frame the step happens to end on.
    EXPECT_NEAR(page->getPositionX(), winSize().width / 2, winSize().width / 10);
    step(0.12);
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(home->getChildrenCount(), baseline);
    EXPECT_FALSE(storage()->getIntroduceLayerOpenStatus());
}

TEST_F(PageButtons, BackKeyClosesAnOpenPage) {
    openPage(story("1001"));
    logs().clear();
    key(engine::KeyCode::BACK);
    // The whole log is compared, in order: the raw key code comes first for whatever key, the
    // second line appears when the page acts on it, and the click follows. The logs were cleared
    // after opening so that nothing else is in the list.
    EXPECT_EQ(logs().lines(),
              (std::vector<std::string>{"KeyCode6", "====KeyCode4444",
                                        "AUDIO: play kiv/res/common/music/click.mp3 loop=0 volume=0"}));
    // The flag stays set while the page slides out.
    EXPECT_TRUE(storage()->getIntroduceLayerOpenStatus());
    step(0.25);
    EXPECT_TRUE(pages().empty());
    EXPECT_FALSE(storage()->getIntroduceLayerOpenStatus());
}

// Other keys, and the back key while the page already slides out after its
// back button, are only logged.
TEST_F(PageButtons, OtherKeysAndABackKeyWhileGoingAreOnlyLogged) {
    IntroduceLayer* page = openPage(story("1001"));
    logs().clear();
    key(engine::KeyCode::MENU);
    EXPECT_EQ(logs().lines(), std::vector<std::string>{"KeyCode15"});
    EXPECT_TRUE(sounds().empty());
    // Still at the origin, so no slide has begun.
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));

    tapNode(page->getBackItem());
    logs().clear();
    key(engine::KeyCode::BACK);
    EXPECT_EQ(logs().lines(), std::vector<std::string>{"KeyCode6"});
    // This click belongs to the back button's tap; the key pressed during the slide adds none.
    EXPECT_EQ(soundCount("click.mp3"), 1u);
    step(0.5);
    EXPECT_TRUE(pages().empty());
}

// The back key goes to the dialog on top of the page: the notification
// prompt takes none, the share sheet goes down as on Cancel; with the dialog
// gone it closes the page, and the next page works.
TEST_F(PageButtons, BackKeyGoesToTheDialogOnThePage) {
    IntroduceLayer* page = openPage(story("1001"));
    tapNode(page->getLikeItem());
    // Covers the 0.7 s delay and then the prompt's 0.3 s pop.
    step(1.0);
    PopupLayer* prompt = onlyPopupOf(page);
    ASSERT_NE(prompt, nullptr);
    key(engine::KeyCode::BACK);
    step(0.5);
    EXPECT_EQ(pages().size(), 1u);
    // The prompt still has its children, so the key did not count as an answer. The log count
    // below shows that the page did not act on it either.
    EXPECT_GT(prompt->getChildrenCount(), 0u);
    EXPECT_EQ(logs().count("====KeyCode4444"), 0u);
    tapNode(prompt->getNoItem());
    step(0.5);

    tapNode(page->getShareItem());
    step(0.3);
    SharePopupLayer* sheet = page->getSharePopup();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(storage()->getIntroduceLayerPopupStatus());
    // The like and the prompt may already have clicked, so the sheet's own click is measured
    // against the count at this point.
    const size_t clicks = soundCount("click.mp3");
    key(engine::KeyCode::BACK);
    EXPECT_EQ(soundCount("click.mp3"), clicks + 1);
    EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
    step(0.5);
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));
    EXPECT_TRUE(byClass("SharePopupLayer").empty());
    EXPECT_FALSE(page->getToumingSprite()->isVisible());
    EXPECT_EQ(logs().count("====KeyCode4444"), 0u);

    key(engine::KeyCode::BACK);
    step(0.25);
    EXPECT_TRUE(pages().empty());
    EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
    EXPECT_FALSE(storage()->getIntroduceLayerOpenStatus());

    page = openPage(story("1003"));
    tapNode(page->getLikeItem());
    EXPECT_EQ(argsOf(callsOf("like_item")), (std::vector<std::string>{"MOONVOWS", "CRIMOATH"}));
    EXPECT_EQ(argsOf(callsOf("share")), std::vector<std::string>{"MOONVOWS"});
}

// --- a closed page leaves nothing behind -----------------------------------

TEST_F(PageButtons, TimersOfAClosedPageStop) {
    IntroduceLayer* page = openPage(story("1001"));
    tapNode(page->getLikeItem());
    tapNode(page->getBackItem());
    // Long enough for both the slide-out and the 0.7 s prompt delay started by the like. If that
    // timer outlived its page, the prompt would be reported or the flag set by now.
    step(1.5);
    EXPECT_TRUE(pages().empty());
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(callsOf("push_notification_popup").empty());
    EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
    // An absolute zero and not a baseline: after the page has gone, nothing in the scheduler may
    // still be running.
    EXPECT_EQ(engine::Director::getInstance()->getScheduler()->timerCount(), 0u);
}

TEST_F(PageButtons, StorePollOfAClosedPageDoesNotCloseTheNextPage) {
    IntroduceLayer* first = openPage(story("1001"));
    tapNode(onlyPicture("getit_btn.png", first));
    key(engine::KeyCode::BACK);
    step(0.25);
    ASSERT_TRUE(pages().empty());
    IntroduceLayer* second = openPage(story("1002"));
    // The first page pressed get it and was then closed by the back key, so its poll never saw a
    // return. The 50 arrives while the second page, which never pressed get it, is the one open.
    storage()->setGotoStoreAndBackHomeStatus(50);
    step(0.5);
    ASSERT_EQ(pages().size(), 1u);
    EXPECT_EQ(pages().front(), second);
    EXPECT_TRUE(storage()->getIntroduceLayerOpenStatus());
    // A poll that acts on the 50 resets it to 0. The untouched value shows that no poll ran at
    // all.
    EXPECT_EQ(storage()->getGotoStoreAndBackHomeStatus(), 50);
}

TEST_F(PageButtons, OpeningAndClosingPagesAccumulatesNothing) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* home = scene();
    const size_t children = home->getChildrenCount();
    // Timers and listeners are compared with what was there before the first page, so those of the
    // home scene do not matter.
    const size_t timers = director->getScheduler()->timerCount();
    const size_t listeners = director->getEventDispatcher()->listenerCount();
    long liveAfterSecond = 0;

    // Six rounds pair each of the two stories (round % 2) with each of the three ways out (round %
    // 3) exactly once: round 0 is 1005 by the back button, round 3 is 1002 by the same button.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::string appid = round % 2 ? "1002" : "1005";
        // The storage outlives the page. Without these resets a story's second visit would start
        // liked, so the tap would unlike it, and the answered status would keep the prompt away.
        storage()->setLikeStatus(false, appid);
        storage()->setNotiStatus(0);
        IntroduceLayer* page = openPage(story(appid));
        ASSERT_NE(page, nullptr);
        // A prompt answered, a share cancelled, then one of the three ways out.
        tapNode(page->getLikeItem());
        step(1.0);
        PopupLayer* prompt = onlyPopupOf(page);
        ASSERT_NE(prompt, nullptr);
        tapNode(prompt->getYesItem());
        step(0.3);
        tapNode(page->getShareItem());
        step(0.3);
        ASSERT_NE(page->getSharePopup(), nullptr);
        tapNode(page->getSharePopup()->getCancelItem());
        step(0.5);
        switch (round % 3) {
            case 0:
                tapNode(page->getBackItem());
                break;
            case 1:
                key(engine::KeyCode::BACK);
                break;
            default:
                tapNode(onlyPicture("getit_btn.png", page));
                // Has to come after the tap, because the press itself writes 100 and would
                // overwrite an earlier 50.
                storage()->setGotoStoreAndBackHomeStatus(50);
                break;
        }
        step(0.5);
        EXPECT_TRUE(pages().empty());
        EXPECT_EQ(home->getChildrenCount(), children);
        EXPECT_EQ(director->getScheduler()->timerCount(), timers);
        EXPECT_EQ(director->getEventDispatcher()->listenerCount(), listeners);
        EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
        // From the second round on both stories' pictures are cached.
        if (round == 1) liveAfterSecond = engine::Ref::liveCount();
        // Rounds 2 to 5 are held to the count from the end of round 1, so one object leaked per
        // visit fails at once.
        if (round > 1) {
            EXPECT_EQ(engine::Ref::liveCount(), liveAfterSecond);
        }
    }
}

// --- share ----------------------------------------------------------------

TEST_F(PageButtons, ShareRaisesTheSheetOverAFadingDimmerAndLowersItOnceClosed) {
    answer("bottomStatusHeight", "500");  // 0.05 of H
    IntroduceLayer* page = openPage(story("1001"));
    ASSERT_EQ(page->getBottomStatusHeight(), 66);
    // The distance the sheet travels: the panel's height plus the bottom bar, 520 + 66 = 586 on
    // the phone.
    const float rise = static_cast<float>(page->getSharePopupHeight() + page->getBottomStatusHeight());

    tapNode(page->getShareItem());
    EXPECT_EQ(sounds(), std::vector<std::string>{"click.mp3"});
    EXPECT_TRUE(page->getIsSharePopupOpen());
    EXPECT_TRUE(storage()->getIntroduceLayerPopupStatus());
    SharePopupLayer* sheet = page->getSharePopup();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getParent(), page);
    EXPECT_EQ(sheet->getLocalZOrder(), 30);
    EXPECT_EQ(argsOf(callsOf("share")), std::vector<std::string>{"MOONVOWS"});
    EXPECT_NE(debugFireLog().find("firebase: share (MOONVOWS)\n"), std::string::npos);
    engine::Sprite* dimmer = page->getToumingSprite();
    EXPECT_TRUE(dimmer->isVisible());
    // Read before any frame runs, while the sheet is still at its starting place; both the rise
    // and the later return are measured from here.
    const float restY = sheet->getPositionY();

    // Five fade steps 0.04 s apart: 51, 102, 153, 204, 255.
    std::vector<int> seen;
    // Samples the opacity before each frame and keeps only changes, so the list shows the steps in
    // order however many frames each one lasts.
    for (int i = 0; i < 20; ++i) {
        const int o = dimmer->getOpacity();
        if (seen.empty() || seen.back() != o) seen.push_back(o);
        frames(1);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 51, 102, 153, 204, 255}));
    // The fade's counter is back at 0, so the next share starts its fade from the beginning.
    EXPECT_EQ(page->getFadeOpacity(), 0);
    EXPECT_FLOAT_EQ(sheet->getPositionY(), restY + rise);

    // The sheet clears the flag; within 0.1 s the page slides it down over
    // 0.1 s and hides the dimmer 0.1 s later.
    tapNode(sheet->getCancelItem());
    EXPECT_FALSE(storage()->getIntroduceLayerPopupStatus());
    // By now the poll has seen the cleared flag and taken the sheet as closed, but the dimmer is
    // still up. The next 0.12 s completes the slide and hides it.
    step(0.1);
    EXPECT_FALSE(page->getIsSharePopupOpen());
    EXPECT_TRUE(dimmer->isVisible());
    step(0.12);
    EXPECT_FLOAT_EQ(sheet->getPositionY(), restY);
    EXPECT_FALSE(dimmer->isVisible());

    // A second press opens a fresh sheet.
    tapNode(page->getShareItem());
    EXPECT_NE(page->getSharePopup(), nullptr);
    EXPECT_EQ(callsOf("share").size(), 2u);
}

TEST_F(PageButtons, ShareOnTheTablet) {
    // Replaces the phone layout from SetUp, and must come before the page is built from it.
    showLayout(kTablet);
    IntroduceLayer* page = openPage(story("1006"));
    tapNode(page->getShareItem());
    step(0.3);
    SharePopupLayer* sheet = page->getSharePopup();
    ASSERT_NE(sheet, nullptr);
    // Slid up by exactly its own height: its picture's bottom at the window's.
    ASSERT_NE(sheet->getSharePopupBg(), nullptr);
    EXPECT_NEAR(sheet->getSharePopupBg()->getWorldBoundingBox().getMinY(), 0.0f, 0.5f);
    EXPECT_EQ(argsOf(callsOf("share")), std::vector<std::string>{"JADEPALA"});
}
