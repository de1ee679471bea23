// Likes and the notification prompt; the share sheet and each of its targets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/Scenario.h"
#include "e2e/Screens.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The share sheet is up when its picture's top edge is above the bottom of the screen.
bool sheetUp(const SceneTree& tree) {
    for (const SceneNode* sheet : liveLayers(tree, "SharePopupLayer")) {
        const SceneNode* bg = sheet->byPicture("share_popup.png");
        // A live layer is not proof enough, as the sheet may lie below the screen. box[3] is its
        // top edge and the screen's bottom is 0, so a sheet resting at 0 counts as down; the limit
        // of 1 leaves room for rounding.
        if (bg && bg->shown && bg->box[3] > 1) return true;
    }
    return false;
}

bool noticeShown(const SceneTree& tree) {
    if (!tree.root) return false;
    // Searches the whole tree, since the notice need not be inside the sheet, and passes over
    // copies that are present but hidden.
    return !tree.root
                ->findAll([](const SceneNode& n) { return n.shown && n.showsPicture("link_copied.png"); })
                .empty();
}

}  // namespace

TEST(Like, FirstLikeAsksForNotificationsOnceAndUnlikeIsQuiet) {
    Scenario s;
    ASSERT_PLAYED(run, s.launch("like"));
    // ElementsAre fixes order and number. The prompt is therefore reported once for two likes, and
    // the later unlike adds nothing: the list ends with the second like_item.
    EXPECT_THAT(
        run.calls,
        ElementsAre("GAnalytics.select_content(western, MOONVOWS)", "GAnalytics.like_item(MOONVOWS)",
                    "GAnalytics.push_notification_popup()", "GAnalytics.push_notification_popup_allow()",
                    "GAnalytics.select_content(eastern, LANTERNS)", "GAnalytics.like_item(LANTERNS)"));
    // The debug log must hold the same six events in its own spelling, with a space before the
    // arguments and no empty brackets.
    EXPECT_THAT(
        debugRecords(s.debugLog()),
        ElementsAre("firebase: select_content (western, MOONVOWS)", "firebase: like_item (MOONVOWS)",
                    "firebase: push_notification_popup", "firebase: push_notification_popup_allow",
                    "firebase: select_content (eastern, LANTERNS)", "firebase: like_item (LANTERNS)"));

    // The star turns pink at once; the prompt follows 0.7 s later, on the page.
    SceneTree liked = s.dump("liked.json");
    const SceneNode* page = openStoryPage(liked);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->byPicture("pinkstar.png"), nullptr);
    EXPECT_THAT(promptTitles(liked), IsEmpty());
    SceneTree prompt = s.dump("like_prompt.json");
    // Each dump is a tree of its own and page still points into the previous one, so it has to be
    // looked up again.
    page = openStoryPage(prompt);
    ASSERT_NE(page, nullptr);
    // Searched from the page and not from the root, which shows that the prompt hangs under the
    // page.
    const SceneNode* popup = page->byClass("PopupLayer");
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->byText("LIKE IT?"), nullptr);
    EXPECT_NE(popup->byText("Enable Notification to get notified of story updates."), nullptr);

    SceneTree allowed = s.dump("allowed.json");
    EXPECT_THAT(promptTitles(allowed), IsEmpty());
    ASSERT_NE(openStoryPage(allowed), nullptr);
    const SceneNode* dimmer = openStoryPage(allowed)->byPicture("touming_bg.png");
    ASSERT_NE(dimmer, nullptr);
    // The dimmer stays in the tree after the prompt has closed, so its shown flag is tested, not
    // its absence.
    EXPECT_FALSE(dimmer->shown);

    // Second story: liked, no prompt; then unliked.
    EXPECT_THAT(promptTitles(s.dump("second.json")), IsEmpty());
    SceneTree unliked = s.dump("unliked.json");
    page = openStoryPage(unliked);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->byPicture("gray.png"), nullptr);
    // byPicture finds hidden nodes too, so null means the pink star is gone from the page and not
    // just out of sight.
    EXPECT_EQ(page->byPicture("pinkstar.png"), nullptr);

    EXPECT_EQ(s.settingInt("storage_noti", -1), 100);
    // One flag per story in catalogue order: the first (Moonlit Vows) stays liked.
    EXPECT_EQ(s.settingString("storage_like"), "100000000000");
}

TEST(Share, EachTargetReachesJavaAndCopyLinkShowsItsNotice) {
    Scenario s;
    ASSERT_PLAYED(run, s.launch("share"));
    const std::string text =
        "I'm reading Moonlit Vows on Morvel: a promise made under a silver moon. Come and read it with me!";
    // Only the SMS and "more" targets get the link in their text. Twitter and copy get the text
    // alone, copy with the package name beside it, and Facebook gets no arguments.
    const std::string withLink = text + "\nhttp://play.google.com/store/apps/details?id=com.morvel.storyhub";
    const std::string share = "GAnalytics.share(MOONVOWS)";
    // Each opening of the sheet is reported; cancel reaches no target.
    EXPECT_THAT(run.calls, ElementsAre("GAnalytics.select_content(western, MOONVOWS)", share,
                                       "AppActivity.shareFacebook()", share,
                                       "AppActivity.shareTwitter(moonvows_icon.png, " + text + ")", share,
                                       "AppActivity.sendSMS(moonvows_icon.png, " + withLink + ")", share,
                                       "AppActivity.shareMore(moonvows_icon.png, " + withLink + ")", share,
                                       share, "AppActivity.mycopy(com.morvel.storyhub, " + text + ")"));
    // One select_content and six openings of the sheet make seven. The AppActivity calls leave no
    // record in the debug log.
    EXPECT_EQ(debugRecords(s.debugLog()).size(), 7u);
    EXPECT_TRUE(sheetUp(s.dump("share.json")));
    EXPECT_FALSE(sheetUp(s.dump("closed.json")));
    EXPECT_FALSE(sheetUp(s.dump("cancelled.json")));
    SceneTree copied = s.dump("copied.json");
    // Copying leaves the sheet up while the notice shows; by the later dump both are gone.
    EXPECT_TRUE(sheetUp(copied));
    EXPECT_TRUE(noticeShown(copied));
    SceneTree done = s.dump("copy_done.json");
    EXPECT_FALSE(sheetUp(done));
    EXPECT_FALSE(noticeShown(done));
}
