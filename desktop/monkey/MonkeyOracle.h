// MonkeyOracle: the monkey's checks that the screens hold together, run on
// the live app after every frame and around every touch. Each reads the scene
// graph (and a few getters of the home's layers), never the StorageCenter
// flags, so a flag cleared by the wrong screen cannot hide a fault. It knows
// four of the app's timer keys by name: the grid's "setSelfTanHuanXiaoguo",
// the carousel's "correctPicPostion" and "setSlideStatusFalse", the share
// sheet's "removeWhenDown"; a renamed key makes grace shorter (a false
// failure to look into), never a fault unseen.
//
// Words used below:
//  - A story page is *leaving* when it moved right during the last frame (its
//    slide-out); the side menu is *leaving* when it moved left. A leaving
//    screen has handed the home back: it covers nothing, and a tap goes
//    through it.
//  - A prompt (PopupLayer) is *up* while it is shown and has children (a
//    closed one empties itself). A share sheet (SharePopupLayer) is up while
//    it is shown and not yet let go: it has not scheduled its own removal
//    ("removeWhenDown") and its page still holds it as its open sheet.
//  - A *screen* is a story page that is not leaving (with the dialogs under
//    it), or the home (everything else: prompts on the running scene).
//  - *Covering screens*: a story page that has children and is not leaving,
//    the side menu while its panel is on the window and it is not leaving,
//    the debug overlay while it has children, the web page view, a prompt
//    that is up on the running scene.
//  - A frame is *covered* when a covering screen is up both before and after
//    it. A run of covered frames starts in *grace* when the home was in motion
//    just before it: a touch that began before the cover came up still down,
//    the grid or the carousel dragged, decelerating or animating (a page
//    change of the carousel included), the carousel's snap or end of a page
//    change pending, the grid's spring-back tick pending within 0.25 s of the
//    grid's last motion or the last touch end (two ticks: after that the
//    tick only waits, and what it starts later is checked). Grace
//    lasts while that motion continues without a break, and ends at once
//    when a touch that began under the cover is claimed by the grid's or the
//    carousel's scroll view (it reached the home).
//  - The carousel's *auto slide* runs from the frame its `isSliding()` turns
//    true (the page one on, or from the last real page to the first with the
//    invisible jump to the copy before it) until it is back at rest on the
//    new page; meanwhile its offset stays between where it started (the copy
//    for the jump) and the new page.
//
// The checks:
//  (a) At the end of every frame, at most one dialog is up on each screen.
//  (b) In a covered frame out of grace, the grid's content offset does not
//      change, and the carousel's offset and page change only by its auto
//      slide.
//  (c) After every event, when no touch is down and the carousel is not
//      dragged, decelerating, animating, sliding or waiting for its snap, its
//      offset is -page x pitch for its current page, a real page (2 to count
//      - 3).
//  (d) A touch that begins while a covering screen is up opens no story.
//      Before a touch begins and before it ends, the oracle finds what is
//      drawn topmost under the finger (in draw order, shown, not transparent,
//      inside every scroll view's view rectangle, leaving screens and the
//      see-through dimmers of the home and the side menu skipped): a grid
//      cover or a carousel picture (or its badge) names its story; a drop
//      shadow or a cell's name label is only near it (their boxes are mostly
//      see-through, and a tap there opens nothing); a covering screen's node
//      names that screen; anything else is the home's own frame.
//      A tap on a drawn cover opens that cover's story: a touch that comes
//      down on a cover or a carousel picture of story X and is a tap by the
//      grid's or the carousel's rules (it moves at most 5 % of the window's
//      width and height in whole points, the carousel's strictly less, and
//      it neither begins nor ends over the navigation bar, above H - the
//      height of the layer's bar picture), while the home is idle at its
//      begin and its end (no screen of the app on the scene, none emptied or
//      leaving either, the side menu at rest at its closed place, no scene
//      fade, the home's dimmer not shown),
//      must open one story page, showing X.
//      A tap on no cover opens none: a story page that appears in the frame
//      the touch ends must show a story named at the touch's begin or its
//      end (so a tap in the last frame of a slide counts). One touch opens
//      at most one story page.
//  (j) After every event, labels stay in place: no shown label reaches
//      outside its frame or over a picture of its screen (MonkeyLabels.h).
//  (e) After every event, no engine misuse line (engine::isMisuseLine:
//      "NODE: ", "ACTION: ", "MENU: ", "EVENT: " and the like) was logged
//      since the last event: the app used the engine wrongly. Not one of the
//      letters of setChecks: it always fails the run.
//  (f) to (i): the screens as they open and close, the back key and double
//      taps; MonkeyScreenWatch, which the oracle runs, has their definitions.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "engine/Types.h"
#include "monkey/MonkeyLabels.h"
#include "monkey/MonkeyScreenWatch.h"
#include "script/InputPlayer.h"

namespace engine {
class LogCapture;
class Node;
}  // namespace engine

namespace desktop {

class MonkeyOracle : public InputObserver {
public:
    MonkeyOracle();
    ~MonkeyOracle() override;
    MonkeyOracle(const MonkeyOracle&) = delete;
    MonkeyOracle& operator=(const MonkeyOracle&) = delete;

    // What the checks saw: shows in the summary that they ran.
    struct Figures {
        long coveredFrames = 0;  // frames covered (see above)
        long quietFrames = 0;    // of those, out of grace and checked by (b)
        long slideFrames = 0;    // of those, with the carousel moved by its auto slide
        long dialogFrames = 0;   // frames with a dialog up, checked by (a)
        long storiesOpened = 0;  // story pages opened by a touch, checked by (d)
        long carouselRests = 0;  // event ends with the carousel at rest, checked by (c)
        long labelLooks = 0;     // event ends with a changed scene, checked by (j)
    };

    // The checks that fail the run, by letter ("abcdfghij", the default); the
    // others still run and count.
    void setChecks(const std::string& letters) { checks_ = letters; }
    // The back key and double taps are announced to it by the monkey.
    MonkeyScreenWatch& watch() { return watch_; }
    const MonkeyScreenWatch& watch() const { return watch_; }
    // A new app runs: forget the old one's nodes (a failure already found is kept).
    void reset();
    // After every frame: checks (a) and (b), and (d) for the touch that just ended.
    void afterFrame() override;
    // Just before a touch is queued: what is under the finger.
    void beforeTouchBegan(const engine::Vec2& p) override;
    void beforeTouchEnded(const engine::Vec2& p) override;
    // After every event: checks (c), (j) and (e); then the first failure found
    // since the last call, "" for none.
    std::string afterEvent();

    const Figures& figures() const { return figures_; }
    // "covered frames: ..." for the summary.
    std::string describeFigures() const;

    // What is drawn topmost at a window point: a story, a covering screen or
    // the home's frame. Public for tests.
    struct Spot {
        enum Kind { HOME, STORY, COVER } kind = HOME;
        enum Layer { OTHER, GRID, CAROUSEL } layer = OTHER;  // STORY: where it is drawn
        AppRecord story;                                     // STORY
        bool weak = false;  // STORY by a drop shadow or a name label: mostly see-through
        std::string what;   // "the cover of \"Lantern Tides\"", "the story page", ...
    };
    Spot spotAt(const engine::Vec2& p) const;

private:
    // The home's scroll positions and motion at the end of a frame.
    struct Motion {
        bool valid = false;
        float gridY = 0;
        bool hasCarousel = false;
        float carouselX = 0;
        int page = 0;
        int pageCount = 0;
        int pitch = 0;
        bool sliding = false;
        bool gridMoving = false;      // dragged, decelerating or animating
        bool springPending = false;   // the grid's spring-back tick is scheduled
        bool carouselMoving = false;  // dragged, decelerating, animating or changing page
        bool moving = false;          // see grace above
        bool dragging = false;        // a scroll view of the home holds a touch
    };
    Motion readMotion() const;
    // Finds the screens, the leaving ones, the dialogs; sets covering_ and
    // reports (a).
    void scanScreens();
    void checkCoveredFrame(const Motion& before, const Motion& now);
    void checkOpenedStories();
    // The home is idle: no screen on the scene but the side menu at rest at
    // its closed place, no scene fades, its dimmer is not shown.
    bool homeIdle() const;
    // The touch under way is a tap by the rules of the layer it began on.
    bool isTap(Spot::Layer layer) const;
    void failOnce(char check, const std::string& why);
    void checkEngineMisuse();

    // Per app (reset() clears them).
    std::map<const engine::Node*, float> pageX_;  // story pages seen in the last frame, their x
    const engine::Node* sideMenu_ = nullptr;
    float sideMenuX_ = 0;
    bool sideMenuMoved_ = false;  // in the last frame
    std::set<const engine::Node*> leaving_;
    std::vector<std::string> covering_;  // the covering screens after the last frame
    bool coveredBefore_ = false;
    Motion motion_;
    double lastGridMotion_ = -1;  // when the grid last moved or a touch last ended
    bool inCover_ = false;
    bool grace_ = false;
    // The carousel's auto slide in progress.
    bool slideOpen_ = false;
    bool slideStarted_ = false;  // this frame
    float slideFrom_ = 0, slideTo_ = 0;
    // The touch under way.
    bool touchDown_ = false;
    bool touchUnderCover_ = false;
    bool touchEnding_ = false;
    engine::Vec2 touchBegin_, touchEnd_;
    Spot atBegin_, atEnd_;
    std::string coverAtBegin_;  // the covering screens when the touch began
    bool idleAtBegin_ = false;  // homeIdle() then
    bool idleAtEnd_ = false;
    bool pageChanging_ = false;  // the carousel was changing page or moving then
    std::set<const engine::Node*> pagesBefore_;

    Figures figures_;
    std::string checks_ = "abcdfghij";
    MonkeyScreenWatch watch_;
    std::string failure_;
    std::unique_ptr<engine::LogCapture> log_;  // the console since the last event, for (e)
    MonkeyLabels labels_;
};

}  // namespace desktop
