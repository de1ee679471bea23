// MonkeyOracle: one dialog per screen, a covered home that holds still, a
// carousel that rests on a page, taps that open the story under the finger,
// and no engine misuse (the definitions are in the header).
#include "monkey/MonkeyOracle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Debug/DebugLayer.h"
#include "Dialogs/IntroduceLayer.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/SharePopupLayer.h"
#include "Dialogs/SidePulllLayer.h"
#include "Dialogs/VorlWebViewLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Home/FeaturedLayer.h"
#include "Main.h"
#include "engine/Check.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "scene/SceneQuery.h"

namespace desktop {

namespace {

// Offsets closer than this are the same (they are set and animated in floats).
constexpr float kSame = 0.01f;
// A carousel offset within this of a page is on it.
constexpr float kOnPage = 0.5f;
// The spring-back tick runs every 0.1 s and starts its animation at the
// second run that sees the grid at rest.
constexpr double kSpringTicks = 0.25;

// Pointers into the live scene, filled in order by findHome() and left null from the first step
// that fails. So a set gridView implies scene, main and grid are set, and a set carouselView
// implies carousel is. Callers look the nodes up afresh instead of keeping them between frames.
struct Home {
    engine::Scene* scene = nullptr;
    Main* main = nullptr;
    DisplayAreaLayer* grid = nullptr;
    engine::ScrollView* gridView = nullptr;
    FeaturedLayer* carousel = nullptr;
    engine::ScrollView* carouselView = nullptr;
};

// Walks one level at a time: scene, its Main child, Main's grid child, then the views the grid
// hands out. Each loop assigns the result of the cast, so the field ends null when no child
// matches, and the first match wins.
Home findHome() {
    Home h;
    h.scene = engine::Director::getInstance()->getRunningScene();
    if (!h.scene) return h;
    for (engine::Node* n : h.scene->getChildren())
        if ((h.main = dynamic_cast<Main*>(n))) break;
    if (!h.main) return h;
    for (engine::Node* n : h.main->getChildren())
        if ((h.grid = dynamic_cast<DisplayAreaLayer*>(n))) break;
    if (!h.grid) return h;
    h.gridView = h.grid->getScrollView();
    h.carousel = h.grid->getFeaturedLayer();
    if (h.carousel) h.carouselView = h.carousel->getScrollView();
    return h;
}

// A record without a "name" entry reads "?", so a failure message can be built for any story.
std::string quoted(const AppRecord& r) {
    const auto it = r.find("name");
    return "\"" + (it == r.end() ? std::string("?") : it->second) + "\"";
}

// Takes a plain node: a null or a node that is not a story page fails the cast and is named "?".
std::string pageName(const engine::Node* n) {
    const auto* page = dynamic_cast<const IntroduceLayer*>(n);
    return "the story page of " + (page ? quoted(page->getAppData()) : std::string("?"));
}

std::string promptName(const PopupLayer* p) { return "the \"" + p->getCurrentPopupType() + "\" prompt"; }

bool promptUp(const PopupLayer* p) { return p->getChildrenCount() > 0 && p->isShown(); }

// Not yet let go: the sheet has not scheduled its own removal and its page
// still holds it as its open sheet.
bool sheetUp(const SharePopupLayer* sheet, const IntroduceLayer* page) {
    // A sheet may still be drawn while it waits for its removal; counting it then would report two
    // dialogs when the next one comes up.
    if (!sheet->isShown() || sheet->isScheduled("removeWhenDown")) return false;
    // Without a page there is no owner to ask and the sheet's own state decides. With one, a sheet
    // the page has already replaced by another no longer counts, though it is still shown.
    return !page || (page->getSharePopup() == sheet && page->getIsSharePopupOpen());
}

// The dialogs up directly under `holder`, by name.
std::vector<std::string> dialogsUnder(const engine::Node* holder, const IntroduceLayer* page) {
    // Looks at direct children and no deeper, and passes the page on so that sheetUp() can ask
    // whether it still holds the sheet.
    std::vector<std::string> out;
    for (engine::Node* n : holder->getChildren()) {
        if (const auto* p = dynamic_cast<const PopupLayer*>(n)) {
            if (promptUp(p)) out.push_back(promptName(p));
        } else if (const auto* s = dynamic_cast<const SharePopupLayer*>(n)) {
            if (sheetUp(s, page)) out.push_back("the share sheet");
        }
    }
    return out;
}

// Joins names as in a sentence: {a, b, c} gives "a, b and c", one name stands alone and an empty
// list gives "".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

std::string timeStamp() {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f s", engine::Director::getInstance()->getTotalTime());
    return buf;
}

std::string describeSpot(const engine::Vec2& p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.y);
    return buf;
}

}  // namespace

// Node pointers serve as identities here, so those of the old app must go: a new node at a reused
// address would be compared with the old one's position and could pass for leaving. The empty
// Motion is not valid, which keeps the first new frame from being compared with the last old one.
// Figures and the chosen checks carry on.
void MonkeyOracle::reset() {
    watch_.reset();
    pageX_.clear();
    sideMenu_ = nullptr;
    sideMenuMoved_ = false;
    leaving_.clear();
    covering_.clear();
    coveredBefore_ = false;
    motion_ = Motion();
    lastGridMotion_ = -1;
    inCover_ = grace_ = false;
    slideOpen_ = slideStarted_ = false;
    touchDown_ = touchUnderCover_ = touchEnding_ = false;
    pagesBefore_.clear();
}

// The screen watch reports through failOnce(), so its checks obey the same letters and share the
// one failure slot. The callback holds `this`, which is one reason the oracle must stay where it
// was built and cannot be copied.
MonkeyOracle::MonkeyOracle()
    : watch_([this](char check, const std::string& why) { failOnce(check, why); }),
      log_(std::make_unique<engine::LogCapture>()) {}

// Defined here because the header merely declares LogCapture, and unique_ptr needs the complete
// type to delete it.
MonkeyOracle::~MonkeyOracle() = default;

// Sets failure_ directly instead of through failOnce(), which is what keeps this check out of
// reach of setChecks().
void MonkeyOracle::checkEngineMisuse() {
    for (const std::string& line : log_->lines()) {
        if (!failure_.empty()) break;
        if (engine::isMisuseLine(line))
            failure_ = "check (e), no engine misuse: \"" + line + "\" logged by " + timeStamp();
    }
    // Cleared even when an earlier failure ended the loop, so that lines of this event are not
    // charged to the next one.
    log_->clear();
}

// Keeps the first failure until afterEvent() hands it out; later ones are dropped, as they may
// just follow from it. Letters that are not chosen are filtered here, after the callers have done
// their counting.
void MonkeyOracle::failOnce(char check, const std::string& why) {
    if (failure_.empty() && checks_.find(check) != std::string::npos) failure_ = why;
}

// A snapshot for afterFrame() to compare with the one before. It stays not valid without a grid
// view, and hasCarousel stays false while the carousel has no pages, so page arithmetic is not
// done on an empty one. `moving` is left for afterFrame(), which knows the times.
MonkeyOracle::Motion MonkeyOracle::readMotion() const {
    Motion m;
    const Home h = findHome();
    if (!h.gridView) return m;
    m.valid = true;
    m.gridY = h.gridView->getContentOffset().y;
    m.dragging = h.gridView->isDragging();
    m.gridMoving = h.gridView->isDragging() || h.gridView->isScrolling();
    m.springPending = h.grid->isScheduled("setSelfTanHuanXiaoguo");
    if (h.carouselView && h.carousel->getPageCount() > 0) {
        m.hasCarousel = true;
        m.carouselX = h.carouselView->getContentOffset().x;
        m.page = h.carousel->getCurrentPage();
        m.pageCount = h.carousel->getPageCount();
        m.pitch = h.carousel->getPagePitch();
        m.sliding = h.carousel->isSliding();
        m.dragging = m.dragging || h.carouselView->isDragging();
        // A page change under way (auto slide or snap) is motion too: a snap
        // may run inside an auto slide, replacing its animation.
        m.carouselMoving = h.carouselView->isDragging() || h.carouselView->isScrolling() ||
                           h.carousel->isScheduled("correctPicPostion") ||
                           h.carousel->isScheduled("setSlideStatusFalse");
    }
    return m;
}

// Walks the layers of the scene from a stack and rebuilds covering_ and leaving_ from nothing.
// Whether a screen is leaving comes from comparing its x with the one kept from the last scan, so
// this must run once a frame: a second run would see no movement and take a leaving page for a
// covering one.
void MonkeyOracle::scanScreens() {
    covering_.clear();
    leaving_.clear();
    const Home h = findHome();
    if (!h.scene) return;
    std::map<const engine::Node*, float> pages;
    std::vector<std::pair<std::string, std::vector<std::string>>> screens;
    std::vector<std::string> homeDialogs;

    // Layers only, and not into the grid: the screens and their dialogs are
    // layers, and the grid's hundred sprites hold none.
    std::vector<const engine::Node*> stack{h.scene};
    while (!stack.empty()) {
        const engine::Node* node = stack.back();
        stack.pop_back();
        for (engine::Node* n : node->getChildren()) {
            if (n == h.grid || !dynamic_cast<engine::Layer*>(n)) continue;
            if (const auto* page = dynamic_cast<const IntroduceLayer*>(n)) {
                // An emptied page is not recorded either, so it drops out of pageX_ and does not
                // count as opened.
                if (page->getChildrenCount() == 0) continue;
                const float x = page->getPositionX();
                pages[page] = x;
                // A page seen for the first time has no earlier x and counts as covering. From x 0
                // to 12 it is leaving; from 640 to 600 it is sliding in and covers. A leaving page
                // is passed over together with its dialogs.
                const auto seen = pageX_.find(page);
                if (seen != pageX_.end() && x > seen->second + kSame) {
                    leaving_.insert(page);
                    continue;
                }
                covering_.push_back(pageName(page));
                // The page is not put on the stack, so its dialogs are gathered here under its own
                // name and do not mix with the home's.
                screens.emplace_back(pageName(page), dialogsUnder(page, page));
            } else if (const auto* prompt = dynamic_cast<const PopupLayer*>(n)) {
                if (!promptUp(prompt)) continue;
                // A prompt reached by this walk lies outside the story pages, so it counts both as
                // a cover and as a dialog of the home.
                covering_.push_back(promptName(prompt));
                homeDialogs.push_back(promptName(prompt));
            } else if (const auto* sheet = dynamic_cast<const SharePopupLayer*>(n)) {
                if (sheetUp(sheet, nullptr)) homeDialogs.push_back("the share sheet");
            } else if (dynamic_cast<const SidePulllLayer*>(n)) {
                const float x = n->getPositionX();
                // These comparisons need the x of the last scan, so they come before sideMenuX_ is
                // overwritten below. On the first sighting sideMenu_ is another pointer or null:
                // the menu then counts neither as closing nor as opening, and can cover just by
                // standing at its open place.
                const bool closing = sideMenu_ == n && x < sideMenuX_ - kSame;
                // Open while it moves right or stands at its open place; a menu
                // stopped elsewhere is not open (check (g) reports it).
                const bool opening = sideMenu_ == n && x > sideMenuX_ + kSame;
                sideMenuMoved_ = sideMenu_ == n && std::fabs(x - sideMenuX_) > kSame;
                sideMenu_ = n;
                sideMenuX_ = x;
                // Open, the panel is shifted left by the window's width less the menu's: with a
                // window 640 wide and a menu width of 500 it stands at x -140, give or take half a
                // point.
                const bool atOpenPlace =
                    h.main && std::fabs(x - (-engine::Director::getInstance()->getWinSize().width +
                                             float(h.main->getMenuWidth()))) <= kOnPage;
                if (closing) {
                    // Being in leaving_ also makes spotAt() look through the menu to what lies
                    // under it.
                    leaving_.insert(n);
                } else if (n->isShown() && n->getWorldBoundingBox().getMaxX() > kOnPage &&
                           (opening || atOpenPlace)) {
                    covering_.push_back("the side menu");
                }
            } else if (dynamic_cast<const DebugLayer*>(n)) {
                if (n->getChildrenCount() > 0 && n->isShown()) covering_.push_back("the debug overlay");
            } else if (dynamic_cast<const VorlWebViewLayer*>(n)) {
                if (n->getChildrenCount() > 0) covering_.push_back("the web page view");
            } else {
                // Another layer may hold screens deeper down, so the walk goes on below it. The
                // kinds named above end the walk at themselves.
                stack.push_back(n);
            }
        }
    }
    // Swapped after the walk, which still reads the old positions. Leaving pages are kept too, so
    // that the next scan can tell whether they still move.
    pageX_.swap(pages);
    screens.emplace_back("the home", homeDialogs);
    // Counted by screen: a frame with one dialog on a story page and one on the home adds two to
    // dialogFrames and is no failure.
    for (const auto& s : screens) {
        if (s.second.empty()) continue;
        ++figures_.dialogFrames;
        if (s.second.size() > 1)
            failOnce('a', "check (a), one dialog per screen: " + std::to_string(s.second.size()) +
                              " dialogs are up on " + s.first + " at " + timeStamp() + ": " +
                              joined(s.second));
    }
}

// Called for a frame with a cover up at both ends. It first settles whether the run is still in
// grace, then compares the grid, then the carousel.
void MonkeyOracle::checkCoveredFrame(const Motion& before, const Motion& now) {
    // Grace is decided once, at the first frame of a run, from the state before that frame: motion
    // that starts under the cover earns none. Later it can end but not return, so a grid that
    // rests for one frame and then moves again is reported.
    if (!inCover_) {
        inCover_ = true;
        grace_ = before.moving || (touchDown_ && !touchUnderCover_);
    } else if (grace_ && !before.moving && !(touchDown_ && !touchUnderCover_)) {
        grace_ = false;
    }
    // A touch that began under the cover and is held by the home's scroll
    // views has reached the home: nothing from before excuses what follows.
    if (grace_ && touchDown_ && touchUnderCover_ && now.dragging) grace_ = false;
    ++figures_.coveredFrames;
    if (grace_) return;
    ++figures_.quietFrames;
    const std::string cover = joined(covering_);
    char buf[160];
    // Offsets are floats, so a drift from 120.0 to 120.005 is no scroll, while a move by a tenth
    // of a point is.
    if (std::fabs(now.gridY - before.gridY) > kSame) {
        std::snprintf(buf, sizeof buf, "the grid scrolled from offset %.1f to %.1f at ", before.gridY,
                      now.gridY);
        failOnce('b', "check (b), a covered home holds still: " + std::string(buf) + timeStamp() + " while " +
                          cover + " covered it");
    }
    if (!now.hasCarousel || !before.hasCarousel) return;
    // The page number may change just in the frame the slide starts, by one or from the last real
    // page to the first. With 7 pages the real ones are 2 to 4, so the second case is 4 to 2.
    const bool pageOk = now.page == before.page ||
                        (slideStarted_ && (now.page == before.page + 1 ||
                                           (before.page == before.pageCount - 3 && now.page == 2)));
    const bool moved = std::fabs(now.carouselX - before.carouselX) > kSame;
    // Offsets fall as pages rise, hence fmin and fmax. With a pitch of 600, a slide from page 2 to
    // 3 runs from -1200 to -1800 and may be anywhere from -1800.5 to -1199.5.
    const bool byAutoSlide = slideOpen_ && now.carouselX >= std::fmin(slideFrom_, slideTo_) - kOnPage &&
                             now.carouselX <= std::fmax(slideFrom_, slideTo_) + kOnPage;
    if (moved && byAutoSlide) ++figures_.slideFrames;
    if (!pageOk || (moved && !byAutoSlide)) {
        std::snprintf(buf, sizeof buf, "the carousel went from page %d at offset %.1f to page %d at %.1f at ",
                      before.page, before.carouselX, now.page, now.carouselX);
        failOnce('b', "check (b), a covered home holds still: " + std::string(buf) + timeStamp() + " while " +
                          cover + " covered it, and no auto slide explains it");
    }
}

// The order matters: the scan gives the covers and pages, the new motion is set against the old,
// the slide is opened before the covered frame is judged and closed after it, and the touch is
// settled last, when its frame is known. Then this frame becomes the one before.
void MonkeyOracle::afterFrame() {
    scanScreens();
    const bool covered = !covering_.empty();
    Motion now = readMotion();
    const Motion before = motion_;
    // The spring-back tick is motion for its first two ticks after the grid
    // last moved or a touch ended; later it only waits (or waits for the
    // cover to go).
    const double t = engine::Director::getInstance()->getTotalTime();
    // A touch end counts as motion because it can set off the spring-back. With the last motion at
    // 3.00 s, a pending tick is motion at 3.20 s and mere waiting at 3.30 s. The starting value of
    // -1 lies too far back to excuse anything.
    if (now.gridMoving || touchEnding_) lastGridMotion_ = t;
    now.moving =
        now.gridMoving || now.carouselMoving || (now.springPending && t - lastGridMotion_ <= kSpringTicks);
    // The auto slide: open from the frame it starts until it rests on its page.
    slideStarted_ = false;
    // The slide starts where isSliding() turns from false to true. On the jump from the last real
    // page to the first, the way begins at the copy on page 1: with a pitch of 600, from -600 to
    // -1200, and not from the last page's offset.
    if (now.hasCarousel && before.hasCarousel && !before.sliding && now.sliding) {
        const bool wrap = before.page == before.pageCount - 3 && now.page == 2;
        slideOpen_ = slideStarted_ = true;
        slideFrom_ = wrap ? -float(now.pitch) : before.carouselX;
        slideTo_ = -float(now.page) * float(now.pitch);
    }
    // A cover that has just come up or gone ends the run, so the next covered frame decides about
    // grace anew.
    if (coveredBefore_ && covered && before.valid && now.valid)
        checkCoveredFrame(before, now);
    else
        inCover_ = false;
    // Closed after the check above, so the frame that brings the carousel to rest still falls
    // under the slide. Both conditions are needed, as the flag may drop before the offset has
    // arrived.
    if (slideOpen_ && !now.sliding && std::fabs(now.carouselX - slideTo_) < kOnPage) slideOpen_ = false;
    // The touch counts as down through the frame that handles its end, so checkCoveredFrame()
    // above still saw it. The pages it opened are now in pageX_.
    if (touchEnding_) {
        touchEnding_ = touchDown_ = false;
        checkOpenedStories();
    }
    motion_ = now;
    coveredBefore_ = covered;
    watch_.afterFrame();
}

// Freezes what the end of the touch is judged against, before the app reacts: cover, motion and
// page positions as of the last frame, the spot and the idle state from the scene as it stands.
void MonkeyOracle::beforeTouchBegan(const engine::Vec2& p) {
    touchDown_ = true;
    touchEnding_ = false;
    touchUnderCover_ = coveredBefore_;
    pageChanging_ = motion_.sliding || motion_.carouselMoving;
    coverAtBegin_ = joined(covering_);
    idleAtBegin_ = homeIdle();
    touchBegin_ = p;
    atBegin_ = spotAt(p);
    pagesBefore_.clear();
    // Pages already on the scene, leaving ones included, must not pass for opened by this touch.
    for (const auto& kv : pageX_) pagesBefore_.insert(kv.first);
}

// Notes the spot before the release reaches the app, which may change the scene. touchDown_ stays
// set; afterFrame() clears it once the frame has run.
void MonkeyOracle::beforeTouchEnded(const engine::Vec2& p) {
    watch_.beforeTouchEnded();
    touchEnd_ = p;
    atEnd_ = spotAt(p);
    idleAtEnd_ = homeIdle();
    touchEnding_ = true;
}

// Stricter than an empty covering_: a story page without children or a hidden prompt still on the
// scene makes the home busy, so a tap that opens nothing then is no failure.
bool MonkeyOracle::homeIdle() const {
    if (!covering_.empty() || !leaving_.empty() || engine::Director::getInstance()->isTransitioning())
        return false;
    const Home h = findHome();
    if (!h.scene || !h.main) return false;
    // A screen stays on the scene until it has gone, emptied or sliding out,
    // and the home is not idle till then; the side menu, which stays, only
    // at rest at its closed place.
    for (const engine::Node* parent :
         {static_cast<const engine::Node*>(h.scene), static_cast<const engine::Node*>(h.main)})
        for (const engine::Node* n : parent->getChildren()) {
            if (dynamic_cast<const SidePulllLayer*>(n)) {
                if (sideMenuMoved_ || (n->isShown() && n->getWorldBoundingBox().getMaxX() > kOnPage))
                    return false;
            } else if (dynamic_cast<const IntroduceLayer*>(n) || dynamic_cast<const PopupLayer*>(n) ||
                       dynamic_cast<const SharePopupLayer*>(n) || dynamic_cast<const VorlWebViewLayer*>(n) ||
                       dynamic_cast<const DebugLayer*>(n)) {
                return false;
            }
        }
    // A dimmed home is not idle, whatever dims it.
    const engine::Node* dimmer = h.main->getToumingSprite();
    return !dimmer || !dimmer->isShown() || dimmer->getOpacity() == 0;
}

// Repeats the layer's own tap rule. A missing grid or carousel gives false, so no story is
// demanded of the touch.
bool MonkeyOracle::isTap(Spot::Layer layer) const {
    const Home h = findHome();
    if (!h.grid || (layer == Spot::CAROUSEL && !h.carousel)) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // y grows upwards, so the bar lies above this line: with a window 960 high and a bar of 88 it
    // is 872.
    const double barBottom =
        win.height - (layer == Spot::GRID ? h.grid->getNavSize().height : h.carousel->getNavSize().height);
    // Each end is cut to whole points before subtracting: x 10.9 to 42.1 counts as 32. In a window
    // 640 wide, where 5 % is 32, that is still a tap on the grid but not on the carousel.
    const int dx = std::abs(int(touchBegin_.x) - int(touchEnd_.x));
    const int dy = std::abs(int(touchBegin_.y) - int(touchEnd_.y));
    const bool near = layer == Spot::GRID ? dx <= win.width * 0.05 && dy <= win.height * 0.05
                                          : dx < win.width * 0.05 && dy < win.height * 0.05;
    // The begin is compared as it is and the end in whole points: at a line of 872, a touch that
    // begins at 872.9 is out, one that ends there is in.
    return near && touchBegin_.y <= barBottom && int(touchEnd_.y) <= barBottom;
}

// Runs at the end of the frame that handled the touch's end. No page opened, several opened and
// one opened are separate cases, and each returns with at most one failure.
void MonkeyOracle::checkOpenedStories() {
    std::vector<const IntroduceLayer*> opened;
    // scanScreens() puts nothing but story pages into pageX_, which is what makes the static_cast
    // hold.
    for (const auto& kv : pageX_)
        if (!pagesBefore_.count(kv.first)) opened.push_back(static_cast<const IntroduceLayer*>(kv.first));
    for (const engine::Node* n : leaving_)
        if (!pagesBefore_.count(n))
            if (const auto* page = dynamic_cast<const IntroduceLayer*>(n)) opened.push_back(page);
    const std::string touch = touchBegin_ == touchEnd_ ? "the tap at " + describeSpot(touchBegin_)
                                                       : "the touch from " + describeSpot(touchBegin_) +
                                                             " to " + describeSpot(touchEnd_);
    const auto drawn = [](const Spot& s) { return s.kind == Spot::STORY && !s.weak; };
    // Silence is a failure when every condition for a tap holds: a cover drawn under the begin,
    // the home idle at both ends, and little enough movement. If one is missing, opening nothing
    // is right.
    if (opened.empty()) {
        if (drawn(atBegin_) && idleAtBegin_ && idleAtEnd_ && isTap(atBegin_.layer))
            failOnce('d', "check (d), a tap on a drawn cover opens that cover's story: " + touch + " at " +
                              timeStamp() + " on " + atBegin_.what + " opened no story page");
        return;
    }
    if (opened.size() > 1) {
        std::vector<std::string> names;
        for (const IntroduceLayer* page : opened) names.push_back(quoted(page->getAppData()));
        failOnce('d', "check (d), a tap opens the story under the finger: " + touch + " opened " +
                          std::to_string(opened.size()) + " story pages: " + joined(names));
        return;
    }
    ++figures_.storiesOpened;
    const AppRecord& story = opened.front()->getAppData();
    // Comes before the names are compared: a touch that began under a cover may open no story, not
    // even the one drawn beneath the finger.
    if (touchUnderCover_) {
        failOnce('d', "check (d), a tap opens the story under the finger: " + touch + " at " + timeStamp() +
                          " opened " + quoted(story) + " through " + coverAtBegin_ +
                          ", up when the touch began");
        return;
    }
    // Compares whole records, not just names, and leaves weak spots out: a page opened from a drop
    // shadow or a name label fails even if it shows that story.
    const auto names = [&](const Spot& s) { return drawn(s) && s.story == story; };
    if (names(atBegin_) || names(atEnd_)) return;
    const std::string where = atBegin_.what == atEnd_.what
                                  ? "the finger was on " + atBegin_.what
                                  : "the finger began on " + atBegin_.what + " and ended on " + atEnd_.what;
    failOnce('d',
             "check (d), a tap opens the story under the finger: " + touch + " at " + timeStamp() +
                 " opened " + quoted(story) + " but " + where +
                 (pageChanging_ ? " (the carousel was moving or changing page when the touch began)" : ""));
}

// Called between events, when the frames of the last one have run. The order sets which failure is
// told when several are found: one kept from the frames, then the carousel, the labels and engine
// misuse.
std::string MonkeyOracle::afterEvent() {
    const Home h = findHome();
    if (h.carouselView && h.carousel->getPageCount() > 0 && !touchDown_) {
        FeaturedLayer* c = h.carousel;
        // A pending snap or end of a page change means the offset is still to be corrected, so the
        // carousel is judged when neither is scheduled.
        const bool rest = !h.carouselView->isDragging() && !h.carouselView->isScrolling() &&
                          !c->isSliding() && !c->isScheduled("correctPicPostion") &&
                          !c->isScheduled("setSlideStatusFalse");
        if (rest) {
            ++figures_.carouselRests;
            const int page = c->getCurrentPage();
            const float x = h.carouselView->getContentOffset().x;
            // Page 3 with a pitch of 600 belongs at -1800. With 7 pages, resting on 0, 1, 5 or 6
            // fails even when the offset fits, since those are the copies at the ends.
            const float onPage = -float(page) * float(c->getPagePitch());
            if (page < 2 || page > c->getPageCount() - 3 || std::fabs(x - onPage) > kOnPage) {
                char buf[200];
                std::snprintf(buf, sizeof buf,
                              "check (c), the carousel rests on a page: at rest at %s its offset is %.1f, "
                              "%.1f from page %d (offset %.1f; real pages 2 to %d)",
                              timeStamp().c_str(), x, x - onPage, page, onPage, c->getPageCount() - 3);
                failOnce('c', buf);
            }
        }
    }
    // Runs whatever letters are chosen, so its looks are counted; looks() is a running total and
    // is copied, not added.
    const std::string misplaced = labels_.check();
    figures_.labelLooks = labels_.looks();
    if (!misplaced.empty()) failOnce('j', misplaced);
    checkEngineMisuse();
    std::string out;
    // Swapping with an empty string hands the failure out once and frees the slot for the next
    // event.
    out.swap(failure_);
    return out;
}

// Finds the topmost drawn node and climbs its parents until one can be named, so a hit deep inside
// a cell or a screen still names the whole. Cells are tried before screens at each step.
MonkeyOracle::Spot MonkeyOracle::spotAt(const engine::Vec2& p) const {
    Spot spot;
    const Home h = findHome();
    if (!h.scene) return spot;
    // The dimmers of the home and of the side menu are see-through: they
    // outlive the side menu, its prompts and the web page view by up to a
    // poll, and a covering screen is judged apart.
    std::set<const engine::Node*> skip = leaving_;
    if (h.main && h.main->getToumingSprite()) skip.insert(h.main->getToumingSprite());
    if (h.main && h.main->getSidePulllLayer() && h.main->getSidePulllLayer()->getToumingSprite())
        skip.insert(h.main->getSidePulllLayer()->getToumingSprite());
    const engine::Node* hit = drawnNodeAt(h.scene, p, skip);
    if (!hit) {
        spot.what = "nothing";
        return spot;
    }
    const engine::Node* gridBox = h.gridView ? h.gridView->getContainer() : nullptr;
    const engine::Node* carouselBox = h.carouselView ? h.carouselView->getContainer() : nullptr;
    for (const engine::Node* n = hit; n && n != h.scene; n = n->getParent()) {
        const engine::Node* parent = n->getParent();
        // Tags of cells count from 101, so tag 103 is entry 2 of the source list. A tag below 101
        // gives a negative index and is no cell; the parent is tested as well, since tags
        // elsewhere may mean other things.
        const int index = n->getTag() - 101;
        // A cover's drop shadow and badge belong to its cell (they share its tag).
        if (gridBox && parent == gridBox && index >= 0) {
            const AppList covers = FileManagement::GetInstance()->getDisplayAreaSource();
            if (index < static_cast<int>(covers.size())) {
                spot.kind = Spot::STORY;
                spot.layer = Spot::GRID;
                spot.story = covers[size_t(index)];
                spot.weak = pictureFileName(n->getDescriptionPicture()) == "img_shadow.png";
                spot.what =
                    (spot.weak ? "the shadow of the cover of " : "the cover of ") + quoted(spot.story);
                return spot;
            }
        }
        // A cell's name: the label under a cover of the same x showing that
        // story's name.
        std::string text;
        // A label reaches this point when its tag did not make it a cell. Its story is found from
        // the pictures in the same container.
        if (gridBox && parent == gridBox && n->getDescriptionText(text) && !text.empty()) {
            const AppList covers = FileManagement::GetInstance()->getDisplayAreaSource();
            for (const engine::Node* c : gridBox->getChildren()) {
                const int i = c->getTag() - 101;
                // Candidates need a valid index, a picture and the label's x; the text must then
                // match too, as all covers of a column share that x.
                if (i < 0 || i >= static_cast<int>(covers.size()) || c->getDescriptionPicture().empty() ||
                    std::fabs(c->getPositionX() - n->getPositionX()) > kSame)
                    continue;
                const auto name = covers[size_t(i)].find("name");
                if (name == covers[size_t(i)].end() || name->second != text) continue;
                spot.kind = Spot::STORY;
                spot.layer = Spot::GRID;
                spot.story = covers[size_t(i)];
                spot.weak = true;
                spot.what = "the name of " + quoted(spot.story);
                return spot;
            }
        }
        if (parent == carouselBox && index >= 0) {
            const AppList featured = FileManagement::GetInstance()->getFeaturedSource();
            const int count = static_cast<int>(featured.size());
            if (count > 0) {
                spot.kind = Spot::STORY;
                spot.layer = Spot::CAROUSEL;
                // The strip starts with two copies, so index 2 is the first story. C++ keeps the
                // sign in %, hence the added count: with 3 stories, index 0 gives (-2 + 3) % 3 =
                // 1, index 1 gives 2, and index 5 is story 0 again. The test for count above zero
                // guards the division.
                spot.story = featured[size_t(((index - 2) % count + count) % count)];
                spot.weak = pictureFileName(n->getDescriptionPicture()) == "roll_shadow.png";
                spot.what =
                    (spot.weak ? "the shadow of the featured picture of " : "the featured picture of ") +
                    quoted(spot.story);
                return spot;
            }
        }
        const bool screen = dynamic_cast<const IntroduceLayer*>(n) || dynamic_cast<const PopupLayer*>(n) ||
                            dynamic_cast<const SharePopupLayer*>(n) ||
                            dynamic_cast<const SidePulllLayer*>(n) ||
                            dynamic_cast<const VorlWebViewLayer*>(n) || dynamic_cast<const DebugLayer*>(n);
        // A direct child of the scene other than Main also counts as a cover, even if its kind is
        // unknown; it is then described by class and picture.
        if (screen || (parent == h.scene && n != h.main)) {
            spot.kind = Spot::COVER;
            if (const auto* page = dynamic_cast<const IntroduceLayer*>(n))
                spot.what = pageName(page);
            else if (const auto* prompt = dynamic_cast<const PopupLayer*>(n))
                spot.what = promptName(prompt);
            else if (dynamic_cast<const SharePopupLayer*>(n))
                spot.what = "the share sheet";
            else if (dynamic_cast<const SidePulllLayer*>(n))
                spot.what = "the side menu";
            else if (dynamic_cast<const VorlWebViewLayer*>(n))
                spot.what = "the web page view";
            else if (dynamic_cast<const DebugLayer*>(n))
                spot.what = "the debug overlay";
            else
                spot.what =
                    n->getClassName() + " " + pictureFileName(n->getDescriptionPicture()) + " on the scene";
            return spot;
        }
    }
    // The climb met neither cell nor screen, so the kind stays HOME and the hit node itself is
    // described.
    spot.what = hit->getClassName() + " " + pictureFileName(hit->getDescriptionPicture());
    return spot;
}

std::string MonkeyOracle::describeFigures() const {
    char buf[512];
    const MonkeyScreenWatch::Figures& w = watch_.figures();
    // Values pair with the text by position, so a new figure must go in at the same place in both.
    // Some come from the oracle, the others from the screen watch.
    std::snprintf(buf, sizeof buf,
                  "covered frames %ld (%ld checked still, %ld moved by the auto slide), frames with a dialog "
                  "%ld, stories opened by a touch %ld, carousel rests %ld, frames dimmed %ld, screens opened "
                  "%ld, back keys %ld, double taps %ld, label looks %ld",
                  figures_.coveredFrames, figures_.quietFrames, figures_.slideFrames, figures_.dialogFrames,
                  figures_.storiesOpened, figures_.carouselRests, w.dimmedFrames, w.screensOpened, w.backKeys,
                  w.doubleTaps, figures_.labelLooks);
    return buf;
}

}  // namespace desktop
