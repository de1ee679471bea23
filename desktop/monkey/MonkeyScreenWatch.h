// MonkeyScreenWatch: the monkey's checks of the screens as they open, close
// and take the back key and double taps, run with the other screen checks
// (MonkeyOracle) after every frame. Like them it reads the scene, never the
// app's flags or its screen register, so a wrong answer there cannot hide a
// fault.
//
// The screens it sees, in draw order: a story page (a shown IntroduceLayer
// with children), the side menu (its panel on the window), the web page view
// (with children), a prompt (a shown PopupLayer with children), a share
// sheet (shown and not let go: its own removal not scheduled and its page
// still holds it) and the debug overlay (shown, with children). A screen is
// *leaving* from the frame it moves towards its closed place (a page right,
// the menu left) or is let go (a sheet) until it has gone; the side menu is
// *opening* while it moves right. *Covering* screens are those not leaving,
// the side menu only while opening or at its open place.
//
// The checks:
//  (f) No dimmer of the home or of the side menu is shown on the window for
//      more than 0.3 s while no covering screen is up.
//  (g) Liveness: a screen that opens is at its place once its opening time
//      has passed, unless it has begun to leave: a story page at x 0 0.2 s
//      after it appeared, the side menu's panel in full view 0.2 s after it
//      began to move right, the web page view at y 0 0.4 s after it
//      appeared, a share sheet up 0.2 s after it appeared (each with three
//      frames to spare). A side menu that stands still for three frames
//      stands at its open or its closed place.
//  (h) The back key changes only the topmost screen: a screen below the last
//      one in draw order that is not leaving neither leaves nor goes.
//  (i) A double tap on a control acts once: when the first tap's touch was
//      claimed by a menu item and a screen appeared, began to open or began
//      to leave in the frame it ended or the two after, nothing of the kind
//      happens in the frame the second tap ends or the two after.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Node;
}  // namespace engine

namespace desktop {

class MonkeyScreenWatch {
public:
    // Reports a failure: the check's letter and the line.
    using Fail = std::function<void(char, const std::string&)>;
    explicit MonkeyScreenWatch(Fail fail) : fail_(std::move(fail)) {}

    struct Figures {
        long backKeys = 0;       // back keys checked by (h)
        long doubleTaps = 0;     // double taps checked by (i) (the first tap acted)
        long screensOpened = 0;  // screens whose place (g) checked
        long dimmedFrames = 0;   // frames with a dimmer shown, checked by (f)
    };
    const Figures& figures() const { return figures_; }

    // A new app runs.
    void reset();
    // At the end of every frame: (f), (g), and (i)'s changes.
    void afterFrame();
    void beforeTouchEnded();
    // Around a back key (the event's frames in between).
    void beforeBackKey();
    void afterBackKey();
    // Around a double tap; the monkey runs at least two frames after the
    // second tap's release before the end.
    void beginDoubleTap();
    void endDoubleTap();

private:
    enum class Kind { kPage, kMenu, kWeb, kPrompt, kSheet, kOverlay };
    struct Screen {
        uint64_t serial = 0;
        Kind kind = Kind::kPrompt;
        std::string name;
        engine::Vec2 place;
        engine::Vec2 openPlace;  // where it must be once open (pages, menu, web page, sheets)
        bool leaving = false;
        bool opening = false;
    };
    // What is remembered of a screen from frame to frame.
    struct Track {
        engine::Vec2 place;
        double seen = 0;       // when it appeared (or, the menu, began to open)
        double deadline = -1;  // when it must be at its place (-1: no check due)
        bool leaving = false;
        bool opening = false;
        int stillFrames = 0;
    };

    // What a node is, worked out once per node (the scan runs every frame).
    enum class Class { kNone, kGrid, kPage, kMenu, kWeb, kPrompt, kSheet, kOverlay, kLayer };
    Class classOf(const engine::Node* node);
    std::vector<Screen> scan();
    // The side menu counts only while its panel is on the window.
    bool onWindow(const Screen& s) const;
    bool covering(const Screen& s) const;
    void checkDimmers(const std::vector<Screen>& screens, double now);
    void checkPlaces(const std::vector<Screen>& screens, double now);
    void noteChanges(const std::vector<Screen>& screens);
    std::string selectedControl() const;

    Fail fail_;
    Figures figures_;
    std::map<uint64_t, Track> tracks_;
    std::unordered_map<const engine::Node*, std::pair<uint64_t, Class>> classes_;
    std::vector<Screen> last_;
    double lastFrame_ = -1;
    double dimmedAlone_ = -1;  // since when a dimmer shows with nothing covering
    float menuWidth_ = 0;
    float menuOpenX_ = 0, menuClosedX_ = 0;
    std::vector<Screen> beforeBack_;
    bool backPending_ = false;
    // The double tap under way: the touch ends seen, the frames left in the
    // window of the last one, and what changed in each window.
    bool doubleTap_ = false;
    int touchEnds_ = 0;
    int windowFrames_ = 0;
    std::string control_;
    std::vector<std::string> changes_[2];
};

}  // namespace desktop
