// Random use of the whole app (taps, drags, swipes, the back key, buttons,
// waits, trips to the background), checking after every event the rules the
// screens keep together: at most one dialog up, the grid still and the
// carousel unswiped while a covering screen stays up, the carousel on a whole
// page at rest, and a tap that opens a story opening the one drawn under it.
#include <gtest/gtest.h>

#include <random>

#include "Dialogs/PopupLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Dialogs/SharePopupLayer.h"
#include "app/support/GridFixture.h"
#include "engine/Menu.h"

using screentest::baseName;

namespace {

// One run of the test. The seed starts the single generator that makes each random choice, so a
// failing run can be repeated in the same build by keeping its seed.
struct RandomCase {
    screentest::Layout layout;
    unsigned seed;
};
std::ostream& operator<<(std::ostream& os, const RandomCase& c) { return os << c.layout; }

class TogetherRandom : public gridtest::GridFixture, public ::testing::WithParamInterface<RandomCase> {
protected:
    // Existing on the scene is not enough to count: a prompt must be running and have its
    // background, and a share sheet must be running and modal. The casts rely on byClass returning
    // nodes of the named class.
    size_t dialogsUp() const {
        size_t n = 0;
        for (engine::Node* p : byClass("PopupLayer"))
            if (p->isRunning() && static_cast<PopupLayer*>(p)->getPopupBg()) ++n;
        for (engine::Node* s : byClass("SharePopupLayer"))
            if (s->isRunning() && static_cast<SharePopupLayer*>(s)->isModal()) ++n;
        return n;
    }
    // Uses the same conditions as dialogsUp, so the text names exactly the dialogs that were
    // counted. Change both together, or a failure message will disagree with its number.
    std::string describeDialogs() const {
        std::string out;
        for (engine::Node* p : byClass("PopupLayer"))
            if (p->isRunning() && static_cast<PopupLayer*>(p)->getPopupBg())
                out += static_cast<PopupLayer*>(p)->getCurrentPopupType() + " on " +
                       p->getParent()->getClassName() + "; ";
        for (engine::Node* s : byClass("SharePopupLayer"))
            if (s->isRunning() && static_cast<SharePopupLayer*>(s)->isModal()) out += "share sheet; ";
        return out;
    }
    // On the exit prompt's yes, which would end the run.
    bool onExitYes(const engine::Vec2& p) const {
        // The yes item is tested for null before its box is read. Only the prompt of type
        // "exit_for_android" matters here; the yes of another prompt may be pressed.
        for (engine::Node* n : byClass("PopupLayer")) {
            auto* popup = static_cast<PopupLayer*>(n);
            if (popup->isRunning() && popup->getYesItem() &&
                popup->getCurrentPopupType() == "exit_for_android" &&
                popup->getYesItem()->getWorldBoundingBox().containsPoint(p))
                return true;
        }
        return false;
    }
    // The file name of the story picture drawn under p (a carousel page over
    // the grid's covers), or "" for none.
    std::string pictureUnder(const engine::Vec2& p) const {
        // The carousel is asked first because it lies over the grid. A point inside its view but
        // on no page picture falls through to the covers.
        const engine::Rect carouselView = carousel()->getScrollView()->getViewRect();
        if (scrollLayer && carouselView.containsPoint(p)) {
            for (int i = 0; i < carousel()->getPageCount(); ++i) {
                engine::Sprite* pic = page(i);
                if (pic && pic->getWorldBoundingBox().containsPoint(p))
                    return baseName(pic->getDescriptionPicture());
            }
        }
        // A cover can reach past the edge of the grid's view. Outside the view it cannot be seen,
        // so a point there has no picture even when it lies in a cover's box.
        if (!gridView()->getViewRect().containsPoint(p)) return "";
        const int count = static_cast<int>(FileManagement::GetInstance()->getDisplayAreaPicSource().size());
        for (int i = 0; i < count; ++i) {
            engine::Sprite* c = cover(i);
            if (c && c->getWorldBoundingBox().containsPoint(p)) return baseName(c->getDescriptionPicture());
        }
        return "";
    }
    // While a slide, a scroll, a drag, a claimed touch or the scheduled correction is under way,
    // the offset may lie between two pages. The whole-page check holds only once all of them are
    // over.
    bool carouselAtRest() const {
        FeaturedLayer* f = carousel();
        engine::ScrollView* v = f->getScrollView();
        return !f->isSliding() && !v->isScrolling() && !v->isDragging() &&
               !engine::Director::getInstance()->getEventDispatcher()->hasClaimedTouch() &&
               !f->isScheduled("correctPicPostion");
    }
    // Shown menu items on the screen, for a random button press; the exit
    // prompt's yes would end the run.
    std::vector<engine::Node*> buttons() const {
        std::vector<engine::Node*> out;
        for (engine::Node* n :
             nodesWhere([](engine::Node* n) { return dynamic_cast<engine::MenuItem*>(n) && n->isShown(); })) {
            // The prompt is looked for exactly three levels above the item, with each level tested
            // for null. If prompts nest their buttons differently, this no longer recognises the
            // exit prompt's yes and a random press could end the run.
            auto* popup =
                n->getParent() && n->getParent()->getParent() && n->getParent()->getParent()->getParent()
                    ? dynamic_cast<PopupLayer*>(n->getParent()->getParent()->getParent())
                    : nullptr;
            if (popup && popup->getCurrentPopupType() == "exit_for_android" && n == popup->getYesItem())
                continue;
            // A finger reaches only what lies on the screen (the closed side menu does not).
            const engine::Rect box = n->getWorldBoundingBox();
            // The item's centre decides, so an item partly on the screen with its centre outside
            // is left out. The right and top limits are exclusive: on a screen 640 wide, a centre
            // at 640 is already off it.
            if (box.getMidX() < 0 || box.getMidX() >= winSize().width || box.getMidY() < 0 ||
                box.getMidY() >= winSize().height)
                continue;
            out.push_back(n);
        }
        return out;
    }
};

TEST_P(TogetherRandom, ScreensHoldTogetherUnderRandomUse) {
    const RandomCase& c = GetParam();
    answerLayout(c.layout);
    ASSERT_NE(launchGrid(c.layout.window), nullptr);
    std::mt19937 rng(c.seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const float W = winSize().width;
    const float H = winSize().height;
    step(0.5);
    std::vector<std::string> history;
    int event = 0;
    // The loop also stops when the director has ended, which leaves the count short for the check
    // after the loop.
    for (; event < 1500 && !engine::Director::getInstance()->isEnded(); ++event) {
        SCOPED_TRACE("event " + std::to_string(event));
        // Cover state and grid offset are taken before the event, to be compared with those after
        // it.
        const bool coveredBefore = ScreenStack::isHomeCovered();
        const float offsetBefore = gridOffset();
        // Out of 100 draws on average: 35 buttons, 25 taps, 12 swipes, 8 drags, 7 back keys, 3
        // trips to the background and 10 waits.
        const int kind = std::uniform_int_distribution<int>(0, 99)(rng);
        std::string what;
        if (kind < 35) {
            const std::vector<engine::Node*> items = buttons();
            if (!items.empty()) {
                engine::Node* item = items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(rng)];
                // The description is built before the tap, since the tap may take the item off the
                // scene.
                what = "button " + item->getDescriptionPicture() + " at " +
                       std::to_string(item->getWorldBoundingBox().getMidX()) + "," +
                       std::to_string(item->getWorldBoundingBox().getMidY());
                tapNode(item);
            }
        } else if (kind < 60) {
            what = "tap";
            const engine::Vec2 at(uniform(0, W), uniform(0, H));
            // A higher count after the tap shows that this tap opened a story page.
            const size_t pages = byClass("IntroduceLayer").size();
            std::string drawn;
            if (!onExitYes(at)) {
                // What the finger comes down on: what the last frame drew.
                drawn = pictureUnder(at);
                tap(at);
            }
            if (byClass("IntroduceLayer").size() > pages && !drawn.empty()) {
                // The story opened is the one drawn under the finger.
                const AppRecord story = StorageCenter::GetInstance()->getCurrentAppData();
                // A story has one picture for the grid and another for the carousel, and the tap
                // may have landed on either.
                EXPECT_TRUE(story.at("cover_pic") == drawn || story.at("feature_pic") == drawn)
                    << "drawn " << drawn << ", opened " << story.at("name");
            }
        } else if (kind < 72) {
            what = "swipe";
            const float y = uniform(0, H);
            const engine::Vec2 from(uniform(0, W), y), to(uniform(0, W), y + uniform(-40, 40));
            // Nothing was touched, so the checks are skipped too, but the event still counts
            // towards the 1500.
            if (onExitYes(from)) continue;
            press(from);
            const int moves = std::uniform_int_distribution<int>(2, 20)(rng);
            // The last move lands exactly on the end point: from x 100 to 300 in 4 moves gives
            // 150, 200, 250, 300. Varying the number of moves varies the size of each step.
            for (int i = 1; i <= moves; ++i) move(from + (to - from) * (static_cast<float>(i) / moves));
            release(to);
        } else if (kind < 80) {
            what = "drag";
            const engine::Vec2 from(uniform(0, W), uniform(0, H)), to(uniform(0, W), uniform(0, H));
            if (onExitYes(from)) continue;
            press(from);
            // Unlike a swipe, both ends are free over the whole screen, so the path may run in any
            // direction, always in 12 equal moves.
            for (int i = 1; i <= 12; ++i) move(from + (to - from) * (i / 12.f));
            release(to);
        } else if (kind < 87) {
            what = "back";
            key(engine::KeyCode::BACK);
        } else if (kind < 90) {
            what = "background";
            // Both halves belong to one event, so the checks below see the app after its return.
            app()->enterBackground();
            app()->enterForeground();
        } else {
            what = "wait";
            step(uniform(0, 3));
        }
        SCOPED_TRACE(what);
        StorageCenter* st = StorageCenter::GetInstance();
        history.push_back(what + " [open=" + std::to_string(st->getSidePullOpenStatus()) +
                          " bnt=" + std::to_string(st->getSidePullBntStatus()) + " home=" +
                          std::to_string(st->getPopupInHomeStatus()) + " dialogs=" + describeDialogs() + "]");
        // Keeps the last eight events: the ninth pushes out the first. They are printed when the
        // dialog check fails, to show what led there.
        if (history.size() > 8) history.erase(history.begin());
        // A fatal check, so the run stops at the first bad state instead of reporting its
        // after-effects. The function joining the history runs only on failure.
        ASSERT_LE(dialogsUp(), 1u) << describeDialogs() << "\n"
                                   << [&] {
                                          std::string all;
                                          for (const std::string& h : history) all += h + "\n";
                                          return all;
                                      }();
        // Cover is required both before and after the event, because one that opens or closes a
        // cover may rightly move the grid.
        if (coveredBefore && ScreenStack::isHomeCovered()) {
            ASSERT_FLOAT_EQ(gridOffset(), offsetBefore);
            // Only the auto slide pages the carousel under a cover, never a swipe.
            ASSERT_FALSE(carousel()->isScheduled("correctPicPostion"));
        }
        if (carouselAtRest()) {
            // The content moves left as pages advance, hence the minus: page 3 with a pitch of 600
            // rests at -1800.
            ASSERT_FLOAT_EQ(carouselOffset(),
                            -static_cast<float>(carousel()->getCurrentPage() * carousel()->getPagePitch()));
        }
    }
    // Fails when the app ended itself part-way, for instance through an exit that the guards above
    // did not keep out.
    EXPECT_EQ(event, 1500);
}

// Each layout has its own seed, so the three runs draw different event sequences.
INSTANTIATE_TEST_SUITE_P(Layouts, TogetherRandom,
                         ::testing::Values(RandomCase{screentest::kPhone, 1},
                                           RandomCase{screentest::kTablet, 2},
                                           RandomCase{screentest::kStatusBar, 3}),
                         screentest::layoutName);

}  // namespace
