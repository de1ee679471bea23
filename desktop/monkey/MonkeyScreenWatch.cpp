// MonkeyScreenWatch: dimmers only over a screen, screens that reach their
// place, a back key for the topmost screen only, double taps that act once
// (the definitions are in the header).
#include "monkey/MonkeyScreenWatch.h"

#include <cmath>
#include <cstdio>

#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "scene/SceneQuery.h"

#include "Debug/DebugLayer.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/SharePopupLayer.h"
#include "Dialogs/SidePulllLayer.h"
#include "Dialogs/VorlWebViewLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Main.h"

namespace desktop {

namespace {

// Follows the app's screens frame by frame and calls fail_ when one of four rules, (f) to (i), is
// broken. afterFrame turns the scene into a list of Screen records, runs the dimmer and place
// checks on it, notes changes for a double tap, and keeps the list in last_. tracks_ carries each
// screen's place and direction from one frame to the next, keyed by the node's serial. The double
// tap and back key checks work in brackets: a begin or before call, the frames in between, then
// the end or after call that judges. Without an afterFrame in between they would see no change.
constexpr double kFrame = 1.0 / 60.0;
// Places are set and moved in floats.
constexpr float kSame = 0.01f;
// Tolerance in window units for standing at a place: 0.5 off still counts as there, more does not.
constexpr float kAtPlace = 0.5f;
// Opening times, each with three frames to spare.
constexpr double kSlide = 0.2 + 3 * kFrame;
// Comes to 0.45 s, against 0.25 s for the other slides.
constexpr double kWebSlide = 0.4 + 3 * kFrame;
// How long a dimmer may show with no screen covering the home before check (f) fails.
constexpr double kDimmerAlone = 0.3;
// Frames in a row without movement before the side menu counts as standing still.
constexpr int kStillFrames = 3;
// The frame a tap ends and the two after: a control's prompt comes two
// frames after its tap.
constexpr int kTapWindow = 3;

// The director's clock is the one time base here: deadlines and dimmer spells are compared with
// it, so no other clock may be mixed in.
double now() { return engine::Director::getInstance()->getTotalTime(); }

std::string at(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f s", t);
    return buf;
}

std::string point(const engine::Vec2& p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", p.x, p.y);
    return buf;
}

// A record without a name gives "?", so the message can still be built.
std::string storyName(const IntroduceLayer* page) {
    const AppRecord& r = page->getAppData();
    const auto it = r.find("name");
    return "the story page of \"" + (it == r.end() ? std::string("?") : it->second) + "\"";
}

// Looks only at the scene's direct children. Null, for no scene or no Main among them, makes scan
// return an empty list and checkDimmers return early.
Main* findMain(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::Node* n : scene->getChildren())
        if (auto* main = dynamic_cast<Main*>(n)) return main;
    return nullptr;
}

// Shown on the window, and not fully transparent.
bool dimmerShown(const engine::Sprite* dimmer, const engine::Size& win) {
    // The displayed opacity is tested, so a dimmer made invisible through its parents' fading is
    // not counted as shown.
    if (!dimmer || !dimmer->isShown() || dimmer->getDisplayedOpacity() == 0) return false;
    const engine::Rect box = dimmer->getWorldBoundingBox();
    // The box must reach more than half a unit into the window on each side: one whose right edge
    // is at x 0.5 is still off it.
    return box.getMaxX() > kAtPlace && box.getMinX() < win.width - kAtPlace && box.getMaxY() > kAtPlace &&
           box.getMinY() < win.height - kAtPlace;
}

}  // namespace

// Forgets what was seen so that the next frame starts fresh: each screen then counts as newly met
// and gets its deadline anew. figures_ is left alone, so the counts run on across resets.
void MonkeyScreenWatch::reset() {
    lastFrame_ = -1;
    classes_.clear();
    tracks_.clear();
    last_.clear();
    // -1 means no spell is running; 0 would be a valid start time.
    dimmedAlone_ = -1;
    beforeBack_.clear();
    backPending_ = false;
    doubleTap_ = false;
    touchEnds_ = windowFrames_ = 0;
    control_.clear();
    changes_[0].clear();
    changes_[1].clear();
}

MonkeyScreenWatch::Class MonkeyScreenWatch::classOf(const engine::Node* n) {
    // The cache is keyed by address, and an address can be used again for a new node. The serial
    // must match as well, or the new node would inherit the old one's class.
    const auto known = classes_.find(n);
    if (known != classes_.end() && known->second.first == n->getSerial()) return known->second.second;
    Class cls = Class::kNone;
    // The first cast that fits decides, so the order of the tests matters for any class that would
    // pass more than one. A layer that fits none is kLayer: no screen itself, but scan looks
    // inside it.
    if (!dynamic_cast<const engine::Layer*>(n))
        cls = Class::kNone;
    else if (dynamic_cast<const DisplayAreaLayer*>(n))
        cls = Class::kGrid;
    else if (dynamic_cast<const IntroduceLayer*>(n))
        cls = Class::kPage;
    else if (dynamic_cast<const SidePulllLayer*>(n))
        cls = Class::kMenu;
    else if (dynamic_cast<const VorlWebViewLayer*>(n))
        cls = Class::kWeb;
    else if (dynamic_cast<const PopupLayer*>(n))
        cls = Class::kPrompt;
    else if (dynamic_cast<const SharePopupLayer*>(n))
        cls = Class::kSheet;
    else if (dynamic_cast<const DebugLayer*>(n))
        cls = Class::kOverlay;
    else
        cls = Class::kLayer;
    // Nodes come and go: start afresh now and then rather than grow.
    if (classes_.size() > 4096) classes_.clear();
    // Writing after a possible clear keeps this entry; a cleared cache only costs the casts again.
    classes_[n] = {n->getSerial(), cls};
    return cls;
}

// Lists the screens in draw order, parents before their children, which afterBackKey relies on to
// find the topmost. It reads tracks_ as the last frame left them, so it must run before
// checkPlaces replaces them.
std::vector<MonkeyScreenWatch::Screen> MonkeyScreenWatch::scan() {
    std::vector<Screen> out;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    Main* main = findMain(scene);
    if (!main) return out;
    const float W = engine::Director::getInstance()->getWinSize().width;
    menuWidth_ = static_cast<float>(main->getMenuWidth());
    // The menu layer is one window wide and its panel shows at the right end: with a window of 640
    // and a menu of 500, it is open at x -140 and closed at -640.
    menuOpenX_ = -W + menuWidth_;
    menuClosedX_ = -W;

    // The distance moved since the last frame; zero for a screen not tracked yet, so none is taken
    // as moving on its first frame.
    const auto motion = [this](const Screen& s) {
        const auto t = tracks_.find(s.serial);
        return t == tracks_.end() ? engine::Vec2() : s.place - t->second.place;
    };
    // The leaving state of the frame before, which lets a screen that pauses on its way out still
    // count as leaving.
    const auto wasLeaving = [this](const Screen& s) {
        const auto t = tracks_.find(s.serial);
        return t != tracks_.end() && t->second.leaving;
    };

    // Layers only, in draw order, and not into the grid (its sprites hold no screen).
    std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
        for (engine::Node* n : node->getChildren()) {
            const Class cls = classOf(n);
            if (cls == Class::kNone || cls == Class::kGrid) continue;
            Screen s;
            s.serial = n->getSerial();
            s.place = n->getPosition();
            switch (cls) {
                case Class::kPage: {
                    const auto* page = static_cast<const IntroduceLayer*>(n);
                    // An empty or hidden page is no screen, and its children are not visited
                    // either.
                    if (page->getChildrenCount() == 0 || !page->isShown()) continue;
                    s.kind = Kind::kPage;
                    s.name = storyName(page);
                    s.openPlace = engine::Vec2(0, 0);
                    const engine::Vec2 d = motion(s);
                    // A page leaves to the right. Once it has moved that way it stays marked while
                    // it is tracked, even if it stops or turns back.
                    s.leaving = wasLeaving(s) || d.x > kSame;
                    s.opening = d.x < -kSame;
                    out.push_back(s);
                    // The share sheet hangs on its page, so it is found only by going inside.
                    walk(n);
                    break;
                }
                case Class::kMenu: {
                    s.kind = Kind::kMenu;
                    s.name = "the side menu";
                    s.openPlace = engine::Vec2(menuOpenX_, 0);
                    const engine::Vec2 d = motion(s);
                    // Moving right with its panel on the window: off it, nobody sees it open.
                    s.opening = d.x > kSame && s.place.x + W > kAtPlace;
                    // Leaving from its first move left until it opens again.
                    s.leaving = !s.opening && (d.x < -kSame || wasLeaving(s));
                    out.push_back(s);
                    walk(n);
                    break;
                }
                case Class::kWeb:
                    // An empty web view is skipped, so its opening time starts at the frame its
                    // content is first seen.
                    if (n->getChildrenCount() == 0) continue;
                    s.kind = Kind::kWeb;
                    s.name = "the web page view";
                    s.openPlace = engine::Vec2(0, 0);
                    out.push_back(s);
                    break;
                case Class::kPrompt: {
                    const auto* prompt = static_cast<const PopupLayer*>(n);
                    if (prompt->getChildrenCount() == 0 || !prompt->isShown()) continue;
                    s.kind = Kind::kPrompt;
                    // A prompt is given no open place, as checkPlaces sets it no deadline.
                    s.name = "the \"" + prompt->getCurrentPopupType() + "\" prompt";
                    out.push_back(s);
                    break;
                }
                case Class::kSheet: {
                    const auto* sheet = static_cast<const SharePopupLayer*>(n);
                    if (!sheet->isShown()) continue;
                    // The parent may be something other than a story page; the open place is then
                    // where the sheet already stands, and the place check cannot fail.
                    const auto* page = dynamic_cast<const IntroduceLayer*>(sheet->getParent());
                    s.kind = Kind::kSheet;
                    s.name = "the share sheet";
                    // Up by its picture's height and the bottom inset, from where it hung.
                    s.openPlace =
                        page ? engine::Vec2(s.place.x, static_cast<float>(page->getSharePopupHeight() +
                                                                          page->getBottomStatusHeight()))
                             : s.place;
                    // A sheet is on its way out when its removal is scheduled, when the page
                    // already holds another sheet, or when the page says its sheet is closed.
                    s.leaving = sheet->isScheduled("removeWhenDown") ||
                                (page && (page->getSharePopup() != sheet || !page->getIsSharePopupOpen()));
                    out.push_back(s);
                    break;
                }
                case Class::kOverlay:
                    if (n->getChildrenCount() == 0 || !n->isShown()) continue;
                    s.kind = Kind::kOverlay;
                    s.name = "the debug overlay";
                    out.push_back(s);
                    break;
                default:
                    // Plain layers are not listed, but a screen may sit inside one.
                    walk(n);
                    break;
            }
        }
    };
    if (scene) walk(scene);
    return out;
}

// Only the side menu can be tracked while wholly off the window: with a width of 640, x -640 gives
// 0 and is off, x -600 gives 40 and is on.
bool MonkeyScreenWatch::onWindow(const Screen& s) const {
    return s.kind != Kind::kMenu ||
           s.place.x + engine::Director::getInstance()->getWinSize().width > kAtPlace;
}

// Decides what may justify a dimmer. The side menu does so while opening or within half a unit of
// its open place, not while it stands partway or leaves.
bool MonkeyScreenWatch::covering(const Screen& s) const {
    if (s.leaving || !onWindow(s)) return false;
    return s.kind != Kind::kMenu || s.opening || std::fabs(s.place.x - menuOpenX_) <= kAtPlace;
}

void MonkeyScreenWatch::checkDimmers(const std::vector<Screen>& screens, double t) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    Main* main = findMain(scene);
    if (!main) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const char* which = nullptr;
    // The home's dimmer is tried first, so when both show, the message names that one.
    if (dimmerShown(main->getToumingSprite(), win)) {
        which = "the home's dimmer";
    } else if (main->getSidePulllLayer() && dimmerShown(main->getSidePulllLayer()->getToumingSprite(), win)) {
        which = "the side menu's dimmer";
    }
    bool covered = false;
    for (const Screen& s : screens) covered = covered || covering(s);
    if (!which || covered) {
        // A covering screen, or no dimmer, ends the spell; the next lone dimmer gets its full time
        // again.
        dimmedAlone_ = -1;
        if (which) ++figures_.dimmedFrames;
        return;
    }
    ++figures_.dimmedFrames;
    // Only the first lone frame sets the start; later ones measure against it.
    if (dimmedAlone_ < 0) dimmedAlone_ = t;
    // A spell begun at 10.000 s still passes at 10.300 s and fails a frame later, near 10.317 s.
    // The tiny addition keeps rounding from failing it at exactly 0.3 s.
    if (t - dimmedAlone_ > kDimmerAlone + 1e-6)
        fail_('f', "check (f), a dimmer shows only over a covering screen: " + std::string(which) +
                       " has shown since " + at(dimmedAlone_) + ", at " + at(t) +
                       " still, with no screen covering the home");
}

// Builds a new map from the screens of this frame, so those that have gone drop out and one that
// returns with a new serial starts over.
void MonkeyScreenWatch::checkPlaces(const std::vector<Screen>& screens, double t) {
    std::map<uint64_t, Track> tracks;
    for (const Screen& s : screens) {
        const auto old = tracks_.find(s.serial);
        Track track;
        if (old == tracks_.end()) {
            track.seen = t;
            // A page first seen at 5.00 s is judged on the first frame at or after 5.25 s.
            if (s.kind == Kind::kPage || s.kind == Kind::kSheet) track.deadline = t + kSlide;
            if (s.kind == Kind::kWeb) track.deadline = t + kWebSlide;
        } else {
            track = old->second;
            const bool still = std::fabs(s.place.x - track.place.x) <= kSame &&
                               std::fabs(s.place.y - track.place.y) <= kSame;
            // Any movement beyond kSame on either axis sets the count back to zero.
            track.stillFrames = still ? track.stillFrames + 1 : 0;
            // The menu stays in the scene between uses, so its time starts at each opening rather
            // than when first seen. The test for the earlier state keeps the deadline from moving
            // on with every frame of the slide.
            if (s.kind == Kind::kMenu && s.opening && !track.opening) {
                track.seen = t;
                track.deadline = t + kSlide;
            }
        }
        track.place = s.place;
        track.leaving = s.leaving;
        track.opening = s.opening;
        if (track.deadline >= 0 && t >= track.deadline) {
            // Cleared before judging, so each opening is judged once.
            track.deadline = -1;
            // A screen closed again before its time was up is neither counted nor held to its
            // place.
            if (!s.leaving) {
                ++figures_.screensOpened;
                const engine::Vec2 place = s.openPlace;
                if (std::fabs(s.place.x - place.x) > kAtPlace || std::fabs(s.place.y - place.y) > kAtPlace) {
                    char buf[48];
                    std::snprintf(buf, sizeof buf, "%.2f s", t - track.seen);
                    fail_('g', "check (g), a screen that opens is at its place: " + s.name + " is at " +
                                   point(s.place) + " at " + at(t) + ", " + buf +
                                   " after it began to open; its place is " + point(place));
                }
            }
        }
        // Equality, not "at least", reports one stop once; the count grows past three while the
        // menu rests. With the places -140 and -640, a menu resting at -400 is reported.
        if (s.kind == Kind::kMenu && track.stillFrames == kStillFrames &&
            std::fabs(s.place.x - menuOpenX_) > kAtPlace && std::fabs(s.place.x - menuClosedX_) > kAtPlace) {
            char buf[160];
            std::snprintf(
                buf, sizeof buf,
                "the side menu stands still at x %.1f at %s, neither at its open place (%.1f) nor at "
                "its closed one (%.1f)",
                s.place.x, at(t).c_str(), menuOpenX_, menuClosedX_);
            fail_('g', std::string("check (g), a screen that opens is at its place: ") + buf);
        }
        tracks[s.serial] = track;
    }
    // From here on tracks_ describes this frame, and the next scan measures motion against it.
    tracks_.swap(tracks);
}

void MonkeyScreenWatch::noteChanges(const std::vector<Screen>& screens) {
    // Changes are noted only for the first two touch ends, and only while the window has frames
    // left.
    if (!doubleTap_ || windowFrames_ <= 0 || touchEnds_ < 1 || touchEnds_ > 2) return;
    --windowFrames_;
    // The latest touch end owns the change: what the first tap starts after the second has ended
    // goes to the second list.
    std::vector<std::string>& changes = changes_[touchEnds_ - 1];
    for (const Screen& s : screens) {
        const Screen* before = nullptr;
        for (const Screen& b : last_)
            if (b.serial == s.serial) before = &b;
        // New to the list: it counts if on the window. A side menu first met while closed is no
        // change.
        if (!before) {
            if (onWindow(s)) changes.push_back(s.name + " appeared");
        } else if (s.leaving && !before->leaving) {
            changes.push_back(s.name + " began to leave");
        } else if (s.kind == Kind::kMenu && s.opening && !before->opening) {
            changes.push_back(s.name + " began to open");
        }
    }
    // Screens that went without leaving first. One already leaving had its change noted when that
    // began, so its end is not counted again.
    for (const Screen& b : last_) {
        bool still = false;
        for (const Screen& s : screens) still = still || s.serial == b.serial;
        if (!still && !b.leaving && onWindow(b)) changes.push_back(b.name + " went");
    }
}

// Returns the picture of the first shown item that is held down, or an empty string when none is.
// An item without a picture still gets a text, because endDoubleTap takes an empty name to mean no
// control was hit.
std::string MonkeyScreenWatch::selectedControl() const {
    for (engine::Node* n : sceneNodes()) {
        const auto* item = dynamic_cast<const engine::MenuItem*>(n);
        if (!item || !item->isSelected() || !item->isShown()) continue;
        const std::string picture = pictureFileName(item->getDescriptionPicture());
        return picture.empty() ? std::string("a menu item") : picture;
    }
    return {};
}

void MonkeyScreenWatch::afterFrame() {
    const double t = now();
    // In the background frames pass with nothing moving: no frame of the app.
    if (t <= lastFrame_ && !last_.empty()) return;
    lastFrame_ = t;
    // The order matters: scan needs the old tracks_, checkPlaces then replaces them, and
    // noteChanges needs the old last_, which is therefore stored at the very end.
    const std::vector<Screen> screens = scan();
    checkDimmers(screens, t);
    checkPlaces(screens, t);
    noteChanges(screens);
    last_ = screens;
}

// Must run before the touch end reaches the app, while the pressed item is still selected and
// before the tap has changed anything.
void MonkeyScreenWatch::beforeTouchEnded() {
    if (!doubleTap_) return;
    ++touchEnds_;
    if (touchEnds_ > 2) return;
    // Each of the two touch ends opens a full window, cutting short what was left of the earlier
    // one.
    windowFrames_ = kTapWindow;
    // The control is taken from the first tap alone, as the second may land on whatever that tap
    // opened.
    if (touchEnds_ == 1) control_ = selectedControl();
}

void MonkeyScreenWatch::beginDoubleTap() {
    doubleTap_ = true;
    touchEnds_ = windowFrames_ = 0;
    control_.clear();
    changes_[0].clear();
    changes_[1].clear();
}

void MonkeyScreenWatch::endDoubleTap() {
    if (!doubleTap_) return;
    doubleTap_ = false;
    // Judged only if both touches ended, the first was on a control and it changed a screen.
    // Otherwise there is nothing to compare, and the tap is not counted.
    if (touchEnds_ < 2 || control_.empty() || changes_[0].empty()) return;
    ++figures_.doubleTaps;
    if (changes_[1].empty()) return;
    const auto joined = [](const std::vector<std::string>& v) {
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i];
        return out;
    };
    fail_('i', "check (i), a double tap on a control acts once: on " + control_ + " at " + at(now()) +
                   ", the first tap: " + joined(changes_[0]) + "; the second: " + joined(changes_[1]));
}

// Copies the screens of the last frame, because last_ is replaced by the frames that run before
// afterBackKey.
void MonkeyScreenWatch::beforeBackKey() {
    beforeBack_.clear();
    for (const Screen& s : last_)
        if (onWindow(s)) beforeBack_.push_back(s);
    backPending_ = true;
}

// Compares the copy with the latest scan. With a prompt over a story page, the prompt may go or
// leave, but the page must still be there and not leaving.
void MonkeyScreenWatch::afterBackKey() {
    if (!backPending_) return;
    backPending_ = false;
    ++figures_.backKeys;
    // The topmost screen: the last one in draw order that is not leaving.
    const Screen* top = nullptr;
    for (const Screen& s : beforeBack_)
        if (!s.leaving) top = &s;
    // When all screens were leaving, top stays null, but each of them is skipped below, so its
    // name is not read.
    for (const Screen& s : beforeBack_) {
        if (&s == top || s.leaving) continue;
        const Screen* after = nullptr;
        for (const Screen& a : last_)
            if (a.serial == s.serial) after = &a;
        // Still there and staying is what a lower screen should be; a missing one "went", one now
        // leaving was made to "leave", and both fail.
        if (after && !after->leaving) continue;
        fail_('h', "check (h), the back key changes only the topmost screen: at " + at(now()) + " it made " +
                       s.name + (after ? " leave" : " go") + " under " + top->name);
    }
}

}  // namespace desktop
