// The monkey's screen checks: each fires on its fault, put into the live app
// by a test hook (so the tests do not depend on which faults the app still
// has), names it, and stays quiet on the app's sound behaviour next to it.
// Each test lets only the check it is about fail the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Dialogs/SidePulllLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Home/FeaturedLayer.h"
#include "Home/StoryOpening.h"
#include "Main.h"
#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "desktop/monkey/ScriptedMonkey.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/ScrollView.h"
#include "monkey/Monkey.h"

namespace {

using desktop::Monkey;
using desktop::MonkeyEvent;
using desktop::MonkeyKind;

using namespace scriptedmonkey;

class MonkeyOracleRun : public ScriptedMonkeyRun {
protected:
    const desktop::MonkeyOracle::Figures& figures() const { return monkey_->oracle().figures(); }

    DisplayAreaLayer* grid() { return findFirst<DisplayAreaLayer>("DisplayAreaLayer"); }
    FeaturedLayer* carousel() { return grid()->getFeaturedLayer(); }
    // The grid cover showing the picture.
    engine::Node* cover(const std::string& picture) {
        for (engine::Node* n : byPicture(picture))
            if (n->getParent() == grid()->getScrollView()->getContainer()) return n;
        return nullptr;
    }
    engine::Vec2 carouselCentre() {
        const engine::Rect view = carousel()->getScrollView()->getViewRect();
        return engine::Vec2(view.getMidX(), view.getMidY());
    }
    void addPrompt(engine::Node* parent, const std::string& type) {
        StorageCenter::GetInstance()->setPopupType(type);
        PopupLayer* prompt = PopupLayer::createLayer();
        ASSERT_NE(prompt, nullptr);
        parent->addChild(prompt, 30);
    }
};

// --- (a) one dialog per screen -----------------------------------------------

TEST_F(MonkeyOracleRun, TwoPromptsOnTheHomeFailAtTheNextFrame) {
    play({at(wait(1.5)), at(waitFrames(2)), at(waitFrames(2)), at(waitFrames(2))}, "a", [&](long i) {
        if (i == 2) {
            addPrompt(scene(), "contact_us");
            addPrompt(scene(), "exit_for_android");
        }
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 3) << monkey_->report();
    EXPECT_NE(summary().failure.find("check (a), one dialog per screen: 2 dialogs are up on the home at "),
              std::string::npos)
        << summary().failure;
    EXPECT_NE(summary().failure.find(": the \"contact_us\" prompt and the \"exit_for_android\" prompt"),
              std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, APromptOverTheShareSheetOfAStoryPageFails) {
    engine::Vec2 share;
    play({at(wait(1.5)), [&] { return tapAt(centre(cover("moonvows_cover.png"))); }, at(wait(0.5)),
          [&] { return tapAt(share); }, at(wait(0.4)), at(waitFrames(2)), at(waitFrames(2))},
         "a", [&](long i) {
             if (i == 3) share = centre(shownItem("share.png"));
             if (i == 5) addPrompt(findFirst<IntroduceLayer>("IntroduceLayer"), "like_popup");
         });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 6) << monkey_->report();
    EXPECT_NE(summary().failure.find("2 dialogs are up on the story page of \"Moonlit Vows\" at "),
              std::string::npos)
        << summary().failure;
    EXPECT_NE(summary().failure.find(": the share sheet and the \"like_popup\" prompt"), std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, OneDialogOnTheHomeAndOneOnAStoryPageAreTwoScreens) {
    // A prompt of the home under an open page's share sheet: one dialog each.
    engine::Vec2 share;
    play({at(wait(1.5)), [&] { return tapAt(centre(cover("moonvows_cover.png"))); }, at(wait(0.5)),
          [&] { return tapAt(share); }, at(wait(0.4)), at(waitFrames(2))},
         "a", [&](long i) {
             if (i == 3) share = centre(shownItem("share.png"));
             if (i == 5) addPrompt(scene(), "contact_us");
         });
    EXPECT_FALSE(summary().failed) << monkey_->report();
    EXPECT_GT(figures().dialogFrames, 0);
}

// --- (b) a covered home holds still ------------------------------------------

TEST_F(MonkeyOracleRun, TheGridMovedUnderAPromptFails) {
    play({at(wait(1.5)), at(backKey()), at(waitFrames(2)), at(waitFrames(2)), at(wait(0.2))}, "b",
         [&](long i) {
             if (i == 3) {
                 engine::ScrollView* view = grid()->getScrollView();
                 view->setContentOffset(view->getContentOffset() + engine::Vec2(0, 40));
             }
         });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 4) << monkey_->report();
    EXPECT_NE(summary().failure.find("check (b), a covered home holds still: the grid scrolled from offset "),
              std::string::npos)
        << summary().failure;
    EXPECT_NE(summary().failure.find(" while the \"exit_for_android\" prompt covered it"), std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, TheCarouselMovedUnderTheDebugOverlayFails) {
    // The tap on the debug button reached the grid's spring-back tick: the
    // move comes once that motion from before the overlay is over.
    play({at(wait(1.5)), [&] { return tapAt(centre(shownItem("story_debug.png"))); }, at(wait(1.0)),
          at(waitFrames(2)), at(waitFrames(2))},
         "b", [&](long i) {
             if (i == 3) {
                 engine::ScrollView* view = carousel()->getScrollView();
                 view->setContentOffset(view->getContentOffset() + engine::Vec2(-100, 0));
             }
         });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 4) << monkey_->report();
    EXPECT_NE(summary().failure.find("the carousel went from page 2 at offset -1472.0 to page 2 at -1572.0"),
              std::string::npos)
        << summary().failure;
    EXPECT_NE(summary().failure.find(" while the debug overlay covered it, and no auto slide explains it"),
              std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, TheAutoSlideAndItsWrapUnderAPromptPass) {
    // Five slides from the first real page run to the last and wrap to the
    // first through its copy: 17 s under the exit prompt.
    play({at(wait(0.5)), at(backKey()), at(wait(17))}, "b");
    EXPECT_FALSE(summary().failed) << monkey_->report();
    EXPECT_GT(figures().quietFrames, 900);
}

TEST_F(MonkeyOracleRun, AFlingThatGoesOnUnderAPromptPasses) {
    // The grid flung up, then the back key while it still decelerates: the
    // motion from before the prompt ends under it.
    play({at(wait(1.5)), at(swipe(engine::Vec2(375, 300), engine::Vec2(375, 700), 0.1)), at(backKey(1)),
          at(wait(3))},
         "b");
    EXPECT_FALSE(summary().failed) << monkey_->report();
    EXPECT_GT(figures().coveredFrames, figures().quietFrames);
}

// --- (c) the carousel rests on a page ----------------------------------------

TEST_F(MonkeyOracleRun, ACarouselLeftOffItsPageFails) {
    play({at(wait(1.5)), at(waitFrames(2)), at(waitFrames(2))}, "c", [&](long i) {
        if (i == 2) {
            engine::ScrollView* view = carousel()->getScrollView();
            view->setContentOffset(view->getContentOffset() + engine::Vec2(43, 0));
        }
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 3) << monkey_->report();
    EXPECT_NE(summary().failure.find("check (c), the carousel rests on a page: at rest at "),
              std::string::npos)
        << summary().failure;
    EXPECT_NE(
        summary().failure.find("its offset is -1429.0, 43.0 from page 2 (offset -1472.0; real pages 2 to 6)"),
        std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, ACarouselBetweenPagesInItsAutoSlidePasses) {
    // The first slide runs from 3.0 to 3.8 s: events end before, in and after it.
    play({at(wait(2.9)), at(wait(0.2)), at(wait(0.2)), at(wait(0.2)), at(wait(0.5))}, "c");
    EXPECT_FALSE(summary().failed) << monkey_->report();
    EXPECT_GE(figures().carouselRests, 2);
}

// --- (d) a tap opens the story under the finger ------------------------------

TEST_F(MonkeyOracleRun, AStoryOpenedByATapOffEveryCoverFails) {
    // A listener of the test's opens the first story at any touch end: the
    // tap lands in the gap left of the first column.
    play({at(wait(1.5)), at(tapAt(engine::Vec2(20, 400))), at(wait(0.5))}, "d", [&](long i) {
        if (i != 1) return;
        engine::EventListenerTouchOneByOne* opener = engine::EventListenerTouchOneByOne::create();
        opener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        opener->onTouchEnded = [](engine::Touch*, engine::Event*) { StoryOpening::openStory(201, "test"); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(opener,
                                                                                                      grid());
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 2) << monkey_->report();
    EXPECT_NE(
        summary().failure.find("check (d), a tap opens the story under the finger: the tap at (20, 400) "),
        std::string::npos)
        << summary().failure;
    EXPECT_NE(summary().failure.find(" opened \"Moonlit Vows\" but the finger was on "), std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, ATapOnACoverThatOpensNothingFails) {
    // A prompt left in the register with nothing on the screen: the grid
    // takes the home for covered.
    engine::Vec2 target;
    engine::RefPtr<engine::Node> ghost;
    play({at(wait(1.5)), [&] { return tapAt(target); }, at(wait(0.5))}, "d", [&](long i) {
        if (i != 1) return;
        ghost = engine::RefPtr<engine::Node>(engine::Node::create());
        ScreenStack::enter(ghost.get(), ScreenStack::Kind::kPrompt);
        target = centre(cover("lanterns_cover.png"));
    });
    ScreenStack::leave(ghost.get());
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 2) << monkey_->report();
    EXPECT_NE(
        summary().failure.find("check (d), a tap on a drawn cover opens that cover's story: the tap at "),
        std::string::npos)
        << summary().failure;
    EXPECT_NE(summary().failure.find(" on the cover of \"Lantern Tides\" opened no story page"),
              std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, TapsOffTheCoversAndPicturesThatOpenNothingPass) {
    // Left of the first column, on a cover's shadow under it, on a name, in
    // the carousel's margin: nothing is under the finger and nothing opens.
    std::vector<engine::Vec2> targets;
    std::vector<std::function<MonkeyEvent()>> events = {at(wait(1.5))};
    for (size_t k = 0; k < 4; ++k) events.push_back([&targets, k] { return tapAt(targets[k]); });
    events.push_back([&] { return tapAt(centre(cover("crimoath_cover.png"))); });
    events.push_back(at(wait(0.5)));
    play(events, "d", [&](long i) {
        if (i != 1) return;
        const engine::Rect c = cover("moonvows_cover.png")->getWorldBoundingBox();
        const engine::Rect band = carousel()->getScrollView()->getViewRect();
        targets = {engine::Vec2(c.getMinX() - 10, c.getMidY()), engine::Vec2(c.getMidX(), c.getMinY() - 5),
                   engine::Vec2(c.getMidX(), c.getMinY() - 40), engine::Vec2(10, band.getMidY())};
    });
    EXPECT_FALSE(summary().failed) << monkey_->report();
    // The last tap's and the recovery probe's.
    EXPECT_EQ(figures().storiesOpened, 2);
}

TEST_F(MonkeyOracleRun, AStoryOpenedThroughACoveringScreenFails) {
    // The side menu's panel moved in behind the app's back: a tap right of it
    // reaches the grid.
    engine::Vec2 target;
    play({at(wait(1.5)), at(waitFrames(1)), [&] { return tapAt(target); }, at(wait(0.5))}, "d", [&](long i) {
        if (i == 1) {
            Main* home = findFirst<Main>("Main");
            home->getSidePulllLayer()->setPositionX(home->getSidePulllLayer()->getPositionX() +
                                                    home->getMenuWidth());
            target = centre(cover("crimoath_cover.png"));
        }
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 3) << monkey_->report();
    EXPECT_NE(
        summary().failure.find(" opened \"Crimson Oath\" through the side menu, up when the touch began"),
        std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, TapsWhileThePreviousPageSlidesOutOpenNothingAndPass) {
    // Two frames into the back button's slide-out, taps beside the page and
    // under it open nothing (the page covers the home until it has gone);
    // once it has gone a tap opens a story again.
    engine::Vec2 back;
    size_t pagesAfterTheSlide = 99;
    play({at(wait(1.5)), [&] { return tapAt(centre(cover("moonvows_cover.png"))); }, at(wait(0.5)),
          [&] { return tapAt(back, 1); }, at(tapAt(engine::Vec2(60, 200))), at(tapAt(engine::Vec2(600, 200))),
          at(wait(0.5)), at(tapAt(engine::Vec2(600, 200))), at(wait(0.5))},
         "d", [&](long i) {
             if (i == 3) back = centre(shownItem("back.png"));
             if (i == 7) pagesAfterTheSlide = byClass("IntroduceLayer").size();
         });
    EXPECT_FALSE(summary().failed) << monkey_->report();
    EXPECT_EQ(pagesAfterTheSlide, 0u);
    // The first cover, the tap after the slide, and the recovery's probe.
    EXPECT_EQ(figures().storiesOpened, 3);
}

TEST_F(MonkeyOracleRun, ATapOnTheLastFramesOfAnAutoSlidePasses) {
    // The first slide ends after frame 226 of the run: taps whose touch
    // begins in its last frames and just after it (found on the app of this
    // commit, which opens page 3 from frame 227 on).
    for (const int frame : {224, 225, 226, 227, 228}) {
        play({at(waitFrames(frame)), [&] { return tapAt(carouselCentre()); }, at(wait(0.5))}, "d");
        EXPECT_FALSE(summary().failed) << "tap after frame " << frame << "\n" << monkey_->report();
        std::filesystem::remove_all(writableDir());
        std::filesystem::create_directories(writableDir());
    }
}

// --- (j) labels stay in place ------------------------------------------------

TEST_F(MonkeyOracleRun, ANameMovedOverItsCoverFails) {
    play({at(wait(1.5)), at(waitFrames(2)), at(waitFrames(2))}, "j", [&](long i) {
        if (i != 1) return;
        std::vector<engine::Node*> names = byText("Lantern Tides");
        ASSERT_EQ(names.size(), 1u);
        names[0]->setPositionY(names[0]->getPositionY() + 30);
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 2) << monkey_->report();
    EXPECT_EQ(summary().failure.rfind("check (j), labels stay in place: the label \"Lantern Tides\" of the "
                                      "DisplayAreaLayer at [",
                                      0),
              0u)
        << summary().failure;
    EXPECT_NE(summary().failure.find("] overlaps the picture img_shadow.png at ["), std::string::npos)
        << summary().failure;
}

namespace {

// Ten lines and more of the sample's first description.
std::string longDescription() {
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += "On the night of the harvest moon, Elena swears to wait for a prince who never comes back. ";
    return text;
}

}  // namespace

TEST_F(MonkeyOracleRun, ALongDescriptionScrollsInItsBoxAndPassesButNotOverGetIt) {
    // In its box a long description is clipped above the button; laid out
    // on the page itself it runs under the button.
    play({at(wait(1.5)), at(waitFrames(2)), at(waitFrames(2)), at(waitFrames(2))}, "j", [&](long i) {
        if (i == 1) {
            AppRecord story = FileManagement::GetInstance()->getCurrentAppDataByFileManagement(201);
            story["description"] = longDescription();
            StorageCenter::GetInstance()->setCurrentAppData(story);
            StorageCenter::GetInstance()->setIntroduceLayerOpenStatus(true);
            scene()->addChild(IntroduceLayer::createLayer(), 30);
        } else if (i == 2) {
            EXPECT_FALSE(summary().failed) << summary().failure;
            IntroduceLayer* page = findFirst<IntroduceLayer>("IntroduceLayer");
            ASSERT_NE(page, nullptr);
            engine::Node* text = byText(longDescription(), page).at(0);
            ASSERT_GT(text->getContentSize().height, page->getDescriptionBox()->getViewSize().height);
            const engine::Vec2 p = screentest::worldAnchor(text);
            text->retain();
            text->removeFromParent();
            page->addChild(text, 3);
            text->setPosition(p);
            text->release();
        }
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 3) << monkey_->report();
    EXPECT_NE(summary().failure.find(" of the IntroduceLayer at ["), std::string::npos) << summary().failure;
    EXPECT_NE(summary().failure.find("] overlaps the picture getit_btn.png at ["), std::string::npos)
        << summary().failure;
}

TEST_F(MonkeyOracleRun, ALabelPastTheEdgeOfWhatItsScreenDrawsFails) {
    std::vector<std::function<MonkeyEvent()>> events = {
        at(wait(1.5)), [&] { return tapAt(centre(cover("moonvows_cover.png"))); }, at(wait(0.5)),
        at(waitFrames(2))};
    play(events, "j", [&](long i) {
        if (i != 3) return;
        engine::Node* name = byText("Moonlit Vows", findFirst<IntroduceLayer>("IntroduceLayer")).at(0);
        name->setPositionX(name->getPositionX() + 400);
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 4) << monkey_->report();
    EXPECT_EQ(
        summary().failure.rfind(
            "check (j), labels stay in place: the label \"Moonlit Vows\" of the IntroduceLayer at [", 0),
        0u)
        << summary().failure;
    EXPECT_NE(summary().failure.find("] reaches outside its frame [0.0, 0.0, 750.0, 1334.0]"),
              std::string::npos)
        << summary().failure;
}

// --- (e) no engine misuse ----------------------------------------------------

TEST_F(MonkeyOracleRun, AnEngineMisuseLineFailsTheRunWhateverTheLetters) {
    play({at(wait(1.5)), at(waitFrames(2)), at(waitFrames(2)), at(waitFrames(2))}, "", [&](long i) {
        if (i != 2) return;
        ExpectMisuse misuse;  // for this fixture's own guard
        grid()->addChild(nullptr);
    });
    EXPECT_TRUE(summary().failed);
    EXPECT_EQ(summary().failedAt, 3) << monkey_->report();
    EXPECT_EQ(
        summary().failure.rfind("check (e), no engine misuse: \"NODE: addChild with a null child on "
                                "DisplayAreaLayer ignored; pass a node (a create() that failed returned "
                                "null)\" logged by ",
                                0),
        0u)
        << summary().failure;
}

}  // namespace
