// The share sheet: its layout in both layouts, each target's Java call,
// cancel, Copy Link with its notice, and what is left once a sheet or its
// page has closed.
#include <gtest/gtest.h>

#include <functional>

#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/SharePopupLayer.h"
#include "app/support/PageFixture.h"
#include "support/Printers.h"

using screentest::JavaCall;
using screentest::kPhone;
using screentest::kTablet;
using screentest::Layout;

namespace {

// The tests filter the recorded Java calls by these names, so other calls made around a tap don't
// disturb the count. A name no target case expects is useful too: if a tap made that call as well
// as its own, two calls would be found where one is required.
const std::set<std::string> kShareMethods = {"shareFacebook", "shareTwitter", "sendSMS",
                                             "shareMore",     "mycopy",       "createInstagramIntent"};

// Runs on the phone layout. The helpers count sheets and notices across the whole scene rather
// than on one page, so a leftover from an earlier round shows up as a wrong count.
class ShareSheet : public screentest::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the layout would be shown on a half-built fixture.
        if (HasFatalFailure()) return;
        showLayout(kPhone);
    }

    // Presses the page's share button and lets the sheet finish sliding up.
    SharePopupLayer* openSheet(IntroduceLayer* page) {
        // A null page gives a null sheet, so callers need to assert on the returned sheet alone.
        // The checks below are EXPECTs because gtest's ASSERT macros can't be used in a function
        // that returns a value.
        if (!page) return nullptr;
        tapNode(page->getShareItem());
        step(0.3);
        SharePopupLayer* sheet = page->getSharePopup();
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            // The sheet's height above its resting place tells its state: y equals the page's
            // popup height when it is up, and 0 when it is down.
            EXPECT_FLOAT_EQ(sheet->getPositionY(), static_cast<float>(page->getSharePopupHeight()))
                << "the sheet is not up";
        }
        // The flag stays true for as long as the sheet is wanted. The tests watch the buttons
        // clear it, after which the sheet goes down.
        EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
        return sheet;
    }

    size_t sheetsInScene() const { return byClass("SharePopupLayer").size(); }
    size_t noticesInScene() const { return spritesShowing("link_copied.png").size(); }
    // Gives null both for no notice and for several, so a test that asserts on the result also
    // rules out a duplicate left by an earlier sheet.
    engine::Sprite* notice() const {
        std::vector<engine::Sprite*> found = spritesShowing("link_copied.png");
        return found.size() == 1 ? found.front() : nullptr;
    }
};

// One share button and the Java call it must lead to. The item is a function rather than a pointer
// because the table is built before the sheets exist, and each round looks up the button on the
// sheet it has just opened.
struct TargetCase {
    const char* name;
    std::function<engine::MenuItemImage*(SharePopupLayer*)> item;
    const char* method;
    // JNI signature of the Java method: "()V" takes nothing and returns nothing, while two
    // "Ljava/lang/String;" entries between the brackets mean two string arguments.
    const char* descriptor;
    // Arguments from the story's "icon" and "share" values.
    std::function<std::vector<std::string>(const std::string&, const std::string&)> args;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<TargetCase>& targetCases() {
    static const std::vector<TargetCase> cases = {
        {"Facebook", [](SharePopupLayer* s) { return s->getFacebookItem(); }, "shareFacebook", "()V",
         [](const std::string&, const std::string&) { return std::vector<std::string>{}; }},
        {"Twitter", [](SharePopupLayer* s) { return s->getTwitterItem(); }, "shareTwitter",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [](const std::string& icon, const std::string& share) {
             // Twitter gets the bare share text, without the store link that Message and More
             // append.
             return std::vector<std::string>{icon, share};
         }},
        {"Message", [](SharePopupLayer* s) { return s->getMessageItem(); }, "sendSMS",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [](const std::string& icon, const std::string& share) {
             // The link goes on a line of its own. With share "Hi" the text is "Hi", a newline and
             // the link; with no share field it starts with the newline.
             return std::vector<std::string>{icon, share + "\n" + screentest::kStoreLink};
         }},
        {"More", [](SharePopupLayer* s) { return s->getMoreItem(); }, "shareMore",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [](const std::string& icon, const std::string& share) {
             return std::vector<std::string>{icon, share + "\n" + screentest::kStoreLink};
         }},
    };
    return cases;
}

}  // namespace

// Opens a new sheet for each target, on a page with a share field and then on one without, so a
// missing field must still produce the call, with an empty text in its place.
TEST_F(ShareSheet, EachTargetHandsTheCurrentStoryToJavaAndTheSheetGoesDown) {
    AppRecord withShare = story("1001");
    AppRecord withoutShare = withShare;
    withoutShare.erase("share");
    // With an empty share text the two records would test the same case.
    ASSERT_FALSE(withShare["share"].empty());

    for (const AppRecord& record : {withShare, withoutShare}) {
        const std::string icon = record.at("icon");
        // The field is looked for before it is read, because its absence is one of the cases under
        // test and counts as an empty text.
        const std::string share = record.count("share") ? record.at("share") : "";
        IntroduceLayer* page = placePage(record);
        ASSERT_NE(page, nullptr);
        for (const TargetCase& c : targetCases()) {
            SCOPED_TRACE(std::string(c.name) +
                         (share.empty() ? " without a share field" : " with a share field"));
            SharePopupLayer* sheet = openSheet(page);
            ASSERT_NE(sheet, nullptr);
            // Both marks are taken after the sheet has opened, since opening it involves a tap of
            // its own that must not be counted.
            const size_t mark = calls().size();
            const size_t soundMark = sounds().size();

            tapNode(c.item(sheet));

            std::vector<JavaCall> made = callsOfAny(kShareMethods, mark);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].cls, "AppActivity");
            EXPECT_EQ(made[0].method, c.method);
            EXPECT_EQ(made[0].descriptor, c.descriptor);
            EXPECT_EQ(made[0].args, c.args(icon, share));
            // A new sound must have been added since the mark; otherwise back() could return the
            // click of an earlier tap, or be called on an empty list.
            ASSERT_GT(sounds().size(), soundMark);
            EXPECT_EQ(sounds().back(), "click.mp3");
            // Checked before any further step: the button clears the flag itself, and the sheet's
            // slide follows from that.
            EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());

            // The page's next poll slides it down; the sheet then leaves the page.
            step(0.4);
            EXPECT_FLOAT_EQ(sheet->getPositionY(), 0.f);
            EXPECT_EQ(sheet->getParent(), nullptr);
            EXPECT_EQ(sheetsInScene(), 0u);
        }
        // The next record gets a page of its own, with this one out of the scene.
        page->removeFromParent();
    }
}

TEST_F(ShareSheet, CancelCallsNoJavaAndThePageSlidesTheSheetDownAtItsNextPoll) {
    IntroduceLayer* page = placePage(story("1002"));
    SharePopupLayer* sheet = openSheet(page);
    ASSERT_NE(sheet, nullptr);
    // Kept for comparison, because 0.1 s after the tap the slide may be at any point and the test
    // can only ask that the sheet is lower than it was.
    const float up = sheet->getPositionY();
    const size_t mark = calls().size();

    tapNode(sheet->getCancelItem());
    // Looks at every Java call since the mark, not just the share methods, so Cancel may not make
    // a call of any kind.
    EXPECT_TRUE(callsFrom(mark).empty());
    EXPECT_EQ(sounds().back(), "click.mp3");
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());

    step(0.1);  // the poll has run: the slide of 0.1 s is under way or done
    EXPECT_LT(sheet->getPositionY(), up);
    step(0.25);
    EXPECT_FLOAT_EQ(sheet->getPositionY(), 0.f);
    EXPECT_EQ(sheetsInScene(), 0u);
    // Asked again after the slide, in case closing the sheet makes a late call.
    EXPECT_TRUE(callsFrom(mark).empty());
}

// Follows the notice past its end in steps of 1.4, 0.15 and 0.35 s. The flag holds the sheet up
// while the notice shows; once the flag clears, the sheet slides down and both leave the scene.
TEST_F(ShareSheet, CopyLinkCopiesTheShareTextShowsTheNoticeForOneAndAHalfSecondsThenLetsGo) {
    AppRecord withShare = story("1003");
    AppRecord withoutShare = withShare;
    withoutShare.erase("share");
    const engine::Size win = winSize();

    for (const AppRecord& record : {withShare, withoutShare}) {
        const std::string share = record.count("share") ? record.at("share") : "";
        SCOPED_TRACE(share.empty() ? "without a share field" : "with a share field");
        IntroduceLayer* page = placePage(record);
        SharePopupLayer* sheet = openSheet(page);
        ASSERT_NE(sheet, nullptr);
        const float up = sheet->getPositionY();
        // The notice already exists, hidden, as soon as the sheet is open; Copy Link merely
        // reveals it.
        ASSERT_NE(notice(), nullptr);
        EXPECT_FALSE(notice()->isVisible());
        const size_t mark = calls().size();

        tapNode(sheet->getCopyLinkItem());

        std::vector<JavaCall> made = callsOfAny(kShareMethods, mark);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].method, "mycopy");
        EXPECT_EQ(made[0].descriptor, "(Ljava/lang/String;Ljava/lang/String;)V");
        // Unlike the other two-argument calls, the first argument is the bundle id and not the
        // icon, and the text carries no store link.
        EXPECT_EQ(made[0].args, (std::vector<std::string>{screentest::kBundleId, share}));
        EXPECT_EQ(sounds().back(), "click.mp3");

        // Centred on the window, on the scene rather than the moving sheet.
        engine::Sprite* shown = notice();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->getParent(), scene());
        // The order counts among the scene's children, so it means something only together with
        // the parent checked above.
        EXPECT_EQ(shown->getLocalZOrder(), 80);
        EXPECT_THAT(shown->getPosition(), Vec2Near(engine::Vec2(win.width / 2, win.height / 2)));

        // Just short of the 1.5 s: notice, flag and sheet must all be unchanged.
        step(1.4);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
        EXPECT_FLOAT_EQ(sheet->getPositionY(), up);

        // Now 1.55 s after the tap, so the notice's time is over and the flag is clear. The
        // further 0.35 s leaves room for the page's poll and the slide.
        step(0.15);
        EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
        step(0.35);
        EXPECT_FLOAT_EQ(sheet->getPositionY(), 0.f);
        EXPECT_EQ(sheetsInScene(), 0u);
        EXPECT_EQ(noticesInScene(), 0u);
        page->removeFromParent();
        frames(1);
    }
}

// A page closed under the notice used to leave it shown on the scene and the
// flag set, so the next page's buttons stayed inert. The first back key takes
// the sheet down (as Cancel), the second closes the page while the notice
// still shows.
TEST_F(ShareSheet, PageClosedWhileTheNoticeShowsTakesTheNoticeAndFreesTheNextPage) {
    IntroduceLayer* page = placePage(story("1001"));
    SharePopupLayer* sheet = openSheet(page);
    ASSERT_NE(sheet, nullptr);
    tapNode(sheet->getCopyLinkItem());
    step(0.3);
    ASSERT_NE(notice(), nullptr);
    ASSERT_TRUE(notice()->isVisible());

    key(engine::KeyCode::BACK);
    // About 0.7 s since Copy Link, well inside the notice's 1.5 s, so the second back key is sure
    // to meet a visible notice.
    step(0.4);
    ASSERT_EQ(byClass("IntroduceLayer").size(), 1u);
    ASSERT_TRUE(notice()->isVisible());
    key(engine::KeyCode::BACK);
    // No step between the key and this check: the notice must hide at once, not when the page has
    // finished sliding away.
    EXPECT_FALSE(notice()->isVisible());
    step(0.3);
    EXPECT_TRUE(byClass("IntroduceLayer").empty());
    EXPECT_EQ(noticesInScene(), 0u);
    EXPECT_EQ(sheetsInScene(), 0u);
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
    step(2.0);  // past the notice's own end: nothing comes back
    EXPECT_EQ(noticesInScene(), 0u);

    // A second page proves the state was really released: openSheet taps its share button and
    // checks that a sheet comes up and sets the flag.
    IntroduceLayer* next = placePage(story("1002"));
    SharePopupLayer* nextSheet = openSheet(next);
    ASSERT_NE(nextSheet, nullptr);
    EXPECT_EQ(sheetsInScene(), 1u);
}

// The sheet's own part, whichever way its parent lets it go.
TEST_F(ShareSheet, SheetLeavingWhileTheNoticeShowsRemovesItAndClearsTheFlag) {
    // A plain layer stands in for the page, so no page code can do the cleaning up and whatever is
    // removed is the sheet's own doing.
    engine::Layer* holder = engine::Layer::create();
    scene()->addChild(holder, 30);
    SharePopupLayer* sheet = SharePopupLayer::createLayer();
    ASSERT_NE(sheet, nullptr);
    holder->addChild(sheet, 30);
    // Normally set by the time a sheet is open; here there is no page, so the test sets it, and
    // calls the button's callback directly instead of tapping.
    StorageCenter::GetInstance()->setIntroduceLayerPopupStatus(true);
    sheet->copyLinkCallback(nullptr);
    ASSERT_EQ(noticesInScene(), 1u);

    holder->removeAllChildren();
    EXPECT_EQ(noticesInScene(), 0u);
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());

    // A sheet that leaves after its notice ended changes no flag.
    SharePopupLayer* quiet = SharePopupLayer::createLayer();
    holder->addChild(quiet, 30);
    // Copy Link is not pressed on this sheet, so its notice stays hidden. The flag then belongs to
    // someone else and must survive the sheet's removal, while the hidden notice still has to go.
    StorageCenter::GetInstance()->setIntroduceLayerPopupStatus(true);
    holder->removeAllChildren();
    EXPECT_EQ(noticesInScene(), 0u);
    EXPECT_TRUE(StorageCenter::GetInstance()->getIntroduceLayerPopupStatus());
}

// Every round uses the same page, so anything a round leaves behind would make the next count 2
// instead of 1.
TEST_F(ShareSheet, RepeatedSharesLeaveNoSheetOrNoticeBehind) {
    IntroduceLayer* page = placePage(story("1004"));
    using Pick = std::function<engine::MenuItemImage*(SharePopupLayer*)>;
    // Each button is paired with the seconds until its sheet has gone. Copy Link needs 2.0 because
    // the notice's 1.5 s comes before the slide; the others start down at the next poll.
    const std::vector<std::pair<Pick, double>> rounds = {
        {[](SharePopupLayer* s) { return s->getCancelItem(); }, 0.4},
        {[](SharePopupLayer* s) { return s->getFacebookItem(); }, 0.4},
        {[](SharePopupLayer* s) { return s->getCopyLinkItem(); }, 2.0},
        {[](SharePopupLayer* s) { return s->getMoreItem(); }, 0.4},
        {[](SharePopupLayer* s) { return s->getCancelItem(); }, 0.4},
    };
    for (const auto& round : rounds) {
        SharePopupLayer* sheet = openSheet(page);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheetsInScene(), 1u);
        EXPECT_EQ(noticesInScene(), 1u);
        tapNode(round.first(sheet));
        step(round.second);
        EXPECT_EQ(sheetsInScene(), 0u);
        EXPECT_EQ(noticesInScene(), 0u);
    }
}

// Has no SetUp of its own: the test shows the layout given by its parameter.
class ShareSheetLayout : public screentest::PageFixture, public ::testing::WithParamInterface<Layout> {};

TEST_P(ShareSheetLayout, ElementsSitWhereTheLayoutPutsThem) {
    const Layout& layout = GetParam();
    engine::Scene* running = showLayout(layout);
    SharePopupLayer* sheet = SharePopupLayer::createLayer();
    ASSERT_NE(sheet, nullptr);
    // Added straight to the scene without a page, so nothing slides it up and it is measured at
    // its starting place.
    running->addChild(sheet, 30);
    const engine::Size win = winSize();

    engine::Sprite* bg = sheet->getSharePopupBg();
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(
        screentest::endsWith(bg->getDescriptionPicture(), std::string(layout.uiFolder) + "share_popup.png"));
    // Anchored by the middle of its top edge at y 0, the background hangs wholly below the window:
    // a picture 400 high covers -400 to 0.
    EXPECT_EQ(bg->getAnchorPoint(), engine::Vec2(0.5f, 1.f));
    EXPECT_THAT(bg->getPosition(), Vec2Near(engine::Vec2(win.width / 2, 0)));
    // Everything on the sheet is placed by fractions of this picture, measured from its bottom
    // left corner. On a background of 1000 by 500, Facebook's 0.17 and 0.8 give (170, 400).
    const double w = bg->getContentSize().width;
    const double h = bg->getContentSize().height;

    struct ItemCase {
        engine::MenuItemImage* item;
        const char* picture;
        double fx, fy;
    };
    const ItemCase items[] = {{sheet->getFacebookItem(), "facebook.png", 0.17, 0.8},
                              {sheet->getTwitterItem(), "twitter.png", 0.39, 0.8},
                              {sheet->getMessageItem(), "message.png", 0.61, 0.8},
                              {sheet->getCopyLinkItem(), "copy_link.png", 0.83, 0.8},
                              {sheet->getMoreItem(), "more.png", 0.17, 0.39},
                              {sheet->getCancelItem(), "cancel_btn.png", 0.5, 0}};
    // The menu is reached through the first item, and a null item gives a null menu, so the next
    // assertion stops the test before anything is dereferenced.
    engine::Node* menu = items[0].item ? items[0].item->getParent() : nullptr;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getClassName(), "Menu");
    EXPECT_EQ(menu->getParent(), bg);
    EXPECT_EQ(menu->getLocalZOrder(), 3);
    // With the menu at the origin of the background, the items' positions can be compared directly
    // with fractions of the picture.
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    // Fatal, because the loop below indexes the children up to 5.
    ASSERT_EQ(menu->getChildrenCount(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const ItemCase& c = items[i];
        SCOPED_TRACE(c.picture);
        ASSERT_NE(c.item, nullptr);
        EXPECT_EQ(menu->getChildren()[i], c.item) << "menu order";
        EXPECT_TRUE(
            screentest::endsWith(c.item->getDescriptionPicture(), std::string(layout.uiFolder) + c.picture));
        // Only the file name is compared for the pressed picture, not its folder. The leading
        // slash keeps a longer name with the same ending from matching.
        EXPECT_TRUE(screentest::endsWith(c.item->getSelectedImage()->getDescriptionPicture(),
                                         std::string("/") + c.picture));
        EXPECT_THAT(c.item->getPosition(), Vec2Near(engine::Vec2(float(w * c.fx), float(h * c.fy)), 1e-3f));
    }
    // Cancel stands on its bottom edge, which with a height fraction of 0 puts it flush with the
    // bottom of the background; the share icons are placed by their centres.
    EXPECT_EQ(sheet->getCancelItem()->getAnchorPoint(), engine::Vec2(0.5f, 0.f));
    EXPECT_EQ(sheet->getFacebookItem()->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

    struct LabelCase {
        const char* text;
        double fx, fy;
    };
    // Each label sits 0.13 of the height below its icon: 0.8 to 0.67 in the upper row, 0.39 to
    // 0.26 in the lower. Cancel has no label here.
    const LabelCase labels[] = {{"Facebook", 0.17, 0.67},
                                {"Twitter", 0.39, 0.67},
                                {"Message", 0.61, 0.67},
                                {"Copy Link", 0.83, 0.67},
                                {"More", 0.17, 0.26}};
    for (const LabelCase& c : labels) {
        SCOPED_TRACE(c.text);
        engine::Label* label = labelIn(bg, c.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLocalZOrder(), 3);
        EXPECT_THAT(label->getPosition(), Vec2Near(engine::Vec2(float(w * c.fx), float(h * c.fy))));
        EXPECT_EQ(label->getFontFile(), "fonts/Roboto-Light.ttf");
        EXPECT_FLOAT_EQ(label->getFontSize(), layout.pad ? 36.f : 24.f);
        // The line width is cut to whole units before the comparison: a background 721 wide gives
        // 576.8, so 576 is expected.
        EXPECT_FLOAT_EQ(label->getMaxLineWidth(), static_cast<float>(static_cast<int>(w * 0.8)));
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
        EXPECT_EQ(label->getTextColor(), engine::Color4B(0, 0, 0, 255));
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    }

    std::vector<engine::Sprite*> dividers = spritesShowing("home_line.png");
    ASSERT_EQ(dividers.size(), 1u);
    EXPECT_EQ(dividers[0]->getParent(), bg);
    // At 0.57 the line runs between the upper row's labels at 0.67 and the lower row's icon at
    // 0.39.
    EXPECT_THAT(dividers[0]->getPosition(), Vec2Near(engine::Vec2(float(w / 2), float(h * 0.57))));

    engine::Sprite* notice = sheet->getLinkCopiedSprite();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(screentest::endsWith(notice->getDescriptionPicture(),
                                     std::string(layout.uiFolder) + "link_copied.png"));
    // The notice is a child of the scene, not of the sheet, even while hidden, so the sheet's
    // slide can't carry it along. That is also why it needs removing separately when the sheet
    // leaves.
    EXPECT_EQ(notice->getParent(), running);
    EXPECT_EQ(notice->getLocalZOrder(), 80);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_THAT(notice->getPosition(), Vec2Near(engine::Vec2(win.width / 2, win.height / 2)));

    // Below the window until someone slides it up.
    EXPECT_LE(bg->getWorldBoundingBox().getMaxY(), 0.5f);
}

// Runs the test once per layout, with layoutName giving each run its name.
INSTANTIATE_TEST_SUITE_P(BothLayouts, ShareSheetLayout, ::testing::Values(kPhone, kTablet),
                         screentest::layoutName);
