// Monkey: random events over the whole app, cheap checks after each, a
// recovery to the idle home scene every few events.
#include "monkey/Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "monkey/MonkeyReach.h"
#include "monkey/MonkeyScene.h"
#include "scene/SceneDump.h"
#include "scene/SceneQuery.h"
#include "scene/VirtualStamps.h"
#include "script/InputPlayer.h"
#include "session/FrameDriver.h"
#include "session/HostSession.h"

#include "Dialogs/PopupLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "TestReset.h"

namespace desktop {

namespace {

// Written to the writable folder when a check fails.
const char* const kFailureScene = "monkey-failure-scene.json";

// What a new process would find: every app singleton new, the settings
// file read again, the program's globals at their start values.
void forgetAppProcessState() {
    forgetProcessState();
    // The debug overlay's text, and so its layout, must not depend on the
    // hour the run starts.
    stampDebugRecordsOnTheVirtualClock();
}

}  // namespace

// A session passed in is borrowed and must outlive the monkey; with null the monkey makes and owns
// one. session_ is set from ownSession_, so ownSession_ has to be declared before it in the class.
Monkey::Monkey(const Settings& settings, HostSession* session)
    : settings_(settings),
      ownSession_(session ? nullptr : std::make_unique<HostSession>()),
      session_(session ? session : ownSession_.get()) {
    oracle_.setChecks(settings.checks);
}

// Ends an app that still runs, in a borrowed session too, so the caller gets the session back
// without one.
Monkey::~Monkey() {
    if (session_->app()) session_->end();
}

// Events count from 1, hence the i - 1. With 3 catalogues and 100 events each, events 1 to 100
// give index 0, 101 to 200 give 1, and 301 is back at 0. The early return also keeps both divisors
// from being zero.
size_t Monkey::catalogueFor(long i) const {
    const size_t n = settings_.catalogues.size();
    if (n == 0 || settings_.eventsPerCatalogue <= 0) return 0;
    return static_cast<size_t>((i - 1) / settings_.eventsPerCatalogue) % n;
}

// Replaces whatever app runs by a new one on the current catalogue. The order matters: the old app
// ends before its globals are forgotten, and the asset root is set before the new app starts to
// read from it. False when the launch fails or leaves no running scene.
bool Monkey::launch() {
    // Completions and objects of the old app must not reach the new one.
    session_->end();
    oracle_.reset();
    forgetAppProcessState();
    // Without catalogues both sides are 0, and the asset root stays as it is.
    if (catalogue_ < settings_.catalogues.size())
        engine::FileUtils::getInstance()->setAssetRoot(settings_.catalogues[catalogue_]);
    HostSession::Launch how;
    // Pixels and a GL context are needed just for these two settings; a run without them gets no
    // surface.
    how.surface = settings_.loseContext || settings_.checkFrames ? HostSession::SurfaceKind::OFFSCREEN
                                                                 : HostSession::SurfaceKind::NONE;
    how.window = settings_.window;
    std::string error;
    if (!session_->launch(how, error) || !engine::Director::getInstance()->getRunningScene()) {
        engine::log("MONKEY: the app does not launch");
        return false;
    }
    session_->driver().drawEveryFrame(settings_.checkFrames);
    return true;
}

// A new player for each call, over the same driver and oracle; nothing that must last from one
// input to the next may be kept in the player.
InputPlayer Monkey::input() { return InputPlayer(session_->driver(), &oracle_); }

void Monkey::frames(long n) { input().frames(n); }

// Turns fractions of the window into a position: (0.5, 0.25) in a 1080 x 1920 window is (540,
// 480). The events thus fit any window size.
engine::Vec2 Monkey::point(const engine::Vec2& f) const {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return engine::Vec2(f.x * win.width, f.y * win.height);
}

// Plays one event and then its settling frames. A failure found while playing is left in
// playFailure_, which run() clears before the call and reads after it.
void Monkey::play(const MonkeyEvent& e) {
    engine::Director* d = engine::Director::getInstance();
    switch (e.kind) {
        case MonkeyKind::TAP:
            input().tap(point(e.from));
            break;
        case MonkeyKind::BUTTON: {
            // The event was drawn without knowing the scene, so its pick is a plain number reduced
            // to the items pressable now: pick 17 with 5 items presses index 2. With no item the
            // event is just one frame.
            const std::vector<engine::MenuItem*> items = pressableItems(d->getWinSize());
            if (items.empty()) {
                frames(1);
                break;
            }
            // The position is taken before the first tap. That tap may move or remove the item,
            // and the second one must still land on the same spot without touching the item's
            // pointer again.
            const engine::Vec2 at = nodeCentre(items[size_t(e.pick % items.size())]);
            const int gap = doubleTapGap(e);
            if (!gap) {
                input().tap(at);
                break;
            }
            oracle_.watch().beginDoubleTap();
            // A step that returns false skips the rest of the double tap, but endDoubleTap() below
            // still runs, so the watch is not left inside one.
            if (input().tap(at) && input().frames(gap) && input().tap(at)) input().frames(2);
            oracle_.watch().endDoubleTap();
            break;
        }
        case MonkeyKind::DRAG:
        case MonkeyKind::SWIPE:
            input().drag(point(e.from), point(e.to), e.seconds);
            break;
        case MonkeyKind::HOLD:
            input().hold(point(e.from), e.seconds);
            break;
        case MonkeyKind::BACK:
            oracle_.watch().beforeBackKey();
            input().key(e.key);
            break;
        case MonkeyKind::KEY:
            input().key(e.key);
            break;
        case MonkeyKind::BACKGROUND:
            // loseContext() goes to the background and returns by itself, so this branch must not
            // reach the background() and foreground() calls below.
            if (settings_.loseContext) {
                playFailure_ = loseContext(e.seconds);
                frames(1);
                break;
            }
            // Frames while away do nothing (the loop is stopped); a few show it.
            input().background();
            // The stay is capped at 30 frames, however many seconds the event asks for.
            frames(std::min(30L, std::lround(e.seconds / FrameDriver::kFrameSeconds)));
            input().foreground();
            frames(1);
            break;
        case MonkeyKind::WAIT:
            // A wait that rounds to no frame at all still runs one.
            frames(std::max(1L, std::lround(e.seconds / FrameDriver::kFrameSeconds)));
            break;
    }
    frames(e.settleFrames);
    // Asked after the settling frames, so that what the key set off has had time to show. It pairs
    // with beforeBackKey() above.
    if (e.kind == MonkeyKind::BACK) oracle_.watch().afterBackKey();
}

namespace {

// The running scene drawn whole, as a screenshot draws it; empty when it cannot be.
std::vector<uint8_t> drawnFrame(HostSession& session) {
    // The renderer is tested first, so a session without one returns here before its surface is
    // used. The drawing also becomes the renderer's last frame.
    std::vector<uint8_t> rgba;
    engine::Director* d = engine::Director::getInstance();
    if (!session.renderer() || !session.surface()->makeCurrent() || !d->getOpenGLView()) return rgba;
    session.renderer()->drawScene(d->getRunningScene(), *d->getOpenGLView());
    int w = 0, h = 0;
    // A failed read may leave part of a frame behind; empty is what callers take as "no frame".
    if (!session.renderer()->readPixels(rgba, w, h)) rgba.clear();
    return rgba;
}

}  // namespace

// Sends the app to the background and back, checks that the GL context went and came again, and
// compares the frames from before and after. Returns "" when all is well or the frames cannot be
// compared. It needs the offscreen surface that launch() asks for under loseContext.
std::string Monkey::loseContext(double seconds) {
    const std::vector<uint8_t> before = drawnFrame(*session_);
    // Read after the frame is drawn, so that it stands for the state which that frame shows.
    const uint64_t drawnState = engine::Node::getDrawnStateGeneration();
    input().background();
    ++summary_.contextLosses;
    // Without this check a context that was kept would give equal frames, and the comparison would
    // prove nothing about making it again.
    if (session_->surface()->hasContext()) return "the GL context is still there in the background";
    // Frames while away do nothing (the loop is stopped); a few show it.
    frames(std::min(30L, std::lround(seconds / FrameDriver::kFrameSeconds)));
    input().foreground();
    if (!session_->surface()->hasContext()) return "no GL context after the return to the foreground";
    // What the return itself changed (a prompt it raised) is drawn anew.
    if (before.empty() || engine::Node::getDrawnStateGeneration() != drawnState) return {};
    ++summary_.framesCompared;
    // The comparison is exact: one byte that differs is a failure.
    if (drawnFrame(*session_) != before)
        return "the frame after the GL context was made again differs from the frame before the app went to "
               "the background";
    return {};
}

namespace {

// "" when the two frames are the same pixels, else how they differ.
std::string frameDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    if (a == b) return {};
    // Past this line both buffers hold exactly w x h pixels of 4 bytes, which keeps the offsets
    // below inside them.
    if (a.size() != b.size() || a.size() != size_t(w) * size_t(h) * 4) return "another size";
    long differing = 0;
    // The box starts inside out, so the first differing pixel sets all four sides. A single one at
    // (5, 7) is reported as (5, 7)-(5, 7): both corners are included.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Byte offset of the pixel, row by row: in a frame 100 wide, (3, 2) is at (2 x 100 +
            // 3) x 4 = 812.
            const long at = (long(y) * w + x) * 4;
            if (std::equal(a.begin() + at, a.begin() + at + 4, b.begin() + at)) continue;
            ++differing;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    char buf[96];
    std::snprintf(buf, sizeof buf, "%ld pixels, within (%d, %d)-(%d, %d) from the top left", differing, x0,
                  y0, x1, y1);
    return buf;
}

}  // namespace

// Compares two ways of drawing the same scene: over the last frame where it changed, and whole. At
// intervals the whole drawing is compared with a third one, made with culling off. Returns "" when
// they agree or there is no frame to check.
std::string Monkey::checkFrame() {
    engine::Director* d = engine::Director::getInstance();
    engine::GLRenderer* renderer = session_->renderer();
    engine::Surface* surface = session_->surface();
    engine::Scene* scene = d->getRunningScene();
    // No frame is shown in the background or once the app has ended.
    if (!renderer || !surface || !surface->hasContext() || !scene || !d->getOpenGLView() || !d->isAnimating())
        return {};
    if (!surface->makeCurrent()) return "the GL context cannot be made current to check the frame";
    // What the window would show now (the event's last frame drew it, unless
    // input came after it).
    renderer->drawSceneIfChanged(scene, *d->getOpenGLView(), surface->bufferAge());
    std::vector<uint8_t> shown, whole;
    int w = 0, h = 0;
    // The pixels must be read before the next drawScene(), or both buffers would hold the whole
    // drawing and could not differ.
    if (!renderer->readPixels(shown, w, h)) return "the frame cannot be read back";
    // Drawn whole the same renderer remembers it as its last frame, so the
    // next frames are drawn where they change over it, as before.
    renderer->drawScene(scene, *d->getOpenGLView());
    if (!renderer->readPixels(whole, w, h)) return "the whole frame cannot be read back";
    ++summary_.framesChecked;
    std::string why = frameDifference(shown, whole, w, h);
    if (!why.empty())
        return "the frame drawn as a window draws it (only where it changed) differs from the scene drawn "
               "whole: " +
               why;
    // Counted in frames checked, not in events, as some events have no frame to check. Were the
    // interval 50, the 50th and the 100th checked frame would get the third drawing.
    if (summary_.framesChecked % kEveryQuadEvery != 0) return {};
    // Now and then every quad drawn, none left out, cut or taken from a copy
    // (the next frame is then drawn whole).
    std::vector<uint8_t> everything;
    renderer->setCulling(false);
    renderer->drawScene(scene, *d->getOpenGLView());
    // Switched back on before the read, whose failure returns early; otherwise the rest of the run
    // would be drawn without culling.
    renderer->setCulling(true);
    if (!renderer->readPixels(everything, w, h)) return "the frame of every quad cannot be read back";
    ++summary_.framesWithEveryQuad;
    why = frameDifference(whole, everything, w, h);
    if (!why.empty()) return "the scene drawn whole differs from the scene drawn with every quad: " + why;
    return {};
}

// Returns the first broken rule, or "". On the way it also gathers the report's figures (screens,
// prompts, largest scene), so it changes the summary. It needs an app in the foreground and a
// fresh home already measured for the current catalogue; unmeasured bounds would not hold.
std::string Monkey::checkInvariants() {
    engine::Director* d = engine::Director::getInstance();
    if (!d->getRunningScene()) return "no scene runs";
    if (!d->isAnimating()) return "the frame loop is stopped although the app is in the foreground";
    const std::vector<engine::Node*> nodes = sceneNodes();
    int homes = 0;
    std::set<uint64_t> prompts;
    for (engine::Node* n : nodes) {
        if (!dynamic_cast<engine::Layer*>(n)) continue;
        const std::string cls = n->getClassName();
        // A plain Layer is no screen of its own and would only blur the list of screens reached.
        if (cls == "Layer") continue;
        summary_.screens.insert(cls);
        if (cls == "Main") ++homes;
        if (auto* popup = dynamic_cast<PopupLayer*>(n)) {
            // A popup layer without children shows no prompt.
            if (popup->getChildrenCount() == 0) continue;
            prompts.insert(popup->getSerial());
            // A prompt is counted when its serial was not there at the previous check, so one that
            // stays open over three events counts once.
            if (!promptsPresent_.count(popup->getSerial())) ++summary_.prompts[popup->getCurrentPopupType()];
        }
    }
    // The serials present now become the ones to compare with at the next check; those of closed
    // prompts drop out.
    promptsPresent_.swap(prompts);
    if (homes != 1) return "the running scene holds " + std::to_string(homes) + " home layers";
    const FreshHome& fresh = fresh_[catalogue_];
    // The bound and the home size are stored along with the record, because they differ between
    // catalogues and the report must quote the ones this scene was held against.
    if (nodes.size() > summary_.largestScene) {
        summary_.largestScene = nodes.size();
        summary_.largestSceneAt = summary_.eventsRun;
        summary_.nodeBound = fresh.nodeBound;
        summary_.homeNodes = fresh.allNodes;
    }
    // The bound itself is still allowed, here and for the timers and actions below.
    if (nodes.size() > fresh.nodeBound)
        return "the running scene holds " + std::to_string(nodes.size()) + " nodes, more than the bound " +
               std::to_string(fresh.nodeBound) + " (" + std::to_string(kNodeFactor) + " x the " +
               std::to_string(fresh.allNodes) +
               " of the fresh home scene); screens: " + screensPresent(nodes);
    const size_t timers = d->getScheduler()->timerCount();
    if (timers > fresh.timerBound)
        return std::to_string(timers) + " timers are scheduled, more than the bound " +
               std::to_string(fresh.timerBound);
    const size_t actions = d->getActionManager()->size();
    if (actions > fresh.actionBound)
        return std::to_string(actions) + " actions are running, more than the bound " +
               std::to_string(fresh.actionBound);
    return {};
}

// The control is looked up anew for each tap, so no pointer is kept over frames in which the scene
// may change. False when none of the pictures is reachable inside the given layer.
bool Monkey::tapControl(const std::vector<std::string>& pictures, const std::string& within) {
    engine::MenuItem* target = reachableControl(pictures, within);
    if (!target) return false;
    input().tap(nodeCentre(target));
    return true;
}

// Leads the app back to the idle home as a user would, one way out per step, and judges each step
// by whether stateSignature() changed. Returns "" once home is idle, else what went wrong with the
// steps taken so far.
std::string Monkey::recover() {
    engine::Director* d = engine::Director::getInstance();
    struct Control {
        const char* name;
        std::vector<std::string> pictures;
        const char* within;
        bool dismisses;  // a dialog's own way out: it must change something
    };
    // The order is the order of trying: the dialogs' own buttons come before the ways out of what
    // may lie beneath them.
    static const Control kControls[] = {
        {"no", {"no_btn.png", "later_btn.png"}, "PopupLayer", true},
        {"cancel", {"cancel_btn.png"}, "SharePopupLayer", true},
        {"close", {"close.png"}, "VorlWebViewLayer", true},
        {"back button", {"back.png"}, "IntroduceLayer", false},
        {"debug button", {"story_debug.png"}, "Main", false},
    };
    std::string steps;
    int n = 0;
    // Steps that changed nothing in a row: the next step tries the next way out.
    size_t stalled = 0;
    for (; n < kMaxRecoverySteps; ++n) {
        if (readHomeFlags().idle() && !d->isTransitioning()) break;
        // A screen still opening takes no tap yet; then only what a finger
        // reaches counts (not a prompt's no under the privacy page).
        for (int i = 0; i < 60 && aScreenIsOpening(); ++i) frames(1);
        std::vector<const Control*> usable;
        for (const Control& c : kControls) {
            // The debug button counts as a way out only while the debug overlay is open.
            if (std::string(c.name) == "debug button" && !debugOverlayOpen()) continue;
            if (reachableControl(c.pictures, c.within)) usable.push_back(&c);
        }
        const std::string before = stateSignature();
        // The back key's turn comes after the usable controls. With the back and debug buttons
        // usable and nothing changing, the steps are back button (stalled 0), debug button (1),
        // back key (2), and then the back button again.
        const Control* chosen = stalled < usable.size() ? usable[stalled] : nullptr;
        if (chosen) {
            tapControl(chosen->pictures, chosen->within);
        } else {
            input().key(engine::KeyCode::BACK);
        }
        // Gives the step's effect time to show; compared at once, a slow change would pass for
        // none.
        frames(std::lround(kRecoveryWait / FrameDriver::kFrameSeconds));
        const std::string step = chosen ? chosen->name : "back key";
        steps += (steps.empty() ? "" : ", ") + step;
        ++summary_.recoverySteps;
        // The back key can lead to the app's end, so this is asked before the state is read again.
        if (d->isEnded()) return "the app ended during the recovery (steps: " + steps + ")";
        if (stateSignature() != before) {
            stalled = 0;
            continue;
        }
        // A dialog's own button that does nothing is a failure at once, while the other controls
        // merely hand over to the next way out.
        if (chosen && chosen->dismisses) {
            std::string why = "the " + step + " button of the " + chosen->within +
                              " changes nothing: " + readHomeFlags().describe() +
                              "; screens: " + screensPresent(sceneNodes()) + " (recovery steps: ";
            why += steps;
            why += ")";
            return why;
        }
        stalled = chosen ? stalled + 1 : 0;
    }
    // Read again because the loop also ends when the steps run out: if the last permitted step
    // brought the app home, that still passes.
    const HomeFlags flags = readHomeFlags();
    if (!flags.idle() || d->isTransitioning())
        return "the home scene is not back to accepting taps after " + std::to_string(n) +
               " recovery steps (" + steps + "): " + flags.describe() +
               "; screens: " + screensPresent(sceneNodes());
    return {};
}

// Shows that the idle home really takes taps: one tap on a cover must open exactly one story page,
// and its back button must lead back to idle. It leaves the home idle for checkIdleScene().
std::string Monkey::probe() {
    // Let the grid's scrolling and spring-back come to rest first; a prompt
    // raised meanwhile (the rate check 1 s after a launch) is answered first.
    frames(60);
    std::string why = recover();
    if (!why.empty()) return why;
    engine::Node* best = gridCoverNearTheMiddle();
    if (!best) return "the probe finds no cover of the grid on the screen";
    const engine::Vec2 at = nodeCentre(best);
    input().tap(at);
    int pages = 0;
    std::string places;
    for (engine::Node* n : sceneNodes())
        if (n->getClassName() == "IntroduceLayer" && n->getChildrenCount() > 0) {
            // Pages are counted right after the tap, while they may still be sliding in. Two of
            // them would read like "x 0, x 1080 moving" in the failure line.
            ++pages;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%sx %.0f%s", places.empty() ? "" : ", ", n->getPositionX(),
                          n->getNumberOfRunningActions() ? " moving" : "");
            places += buf;
        }
    char where[64];
    std::snprintf(where, sizeof where, "(%.0f, %.0f)", at.x, at.y);
    if (!readHomeFlags().introduceLayerOpen || pages != 1)
        return "the probe's tap on the cover " + best->getDescriptionPicture() + " at " + where + " opened " +
               std::to_string(pages) + " story pages" + (places.empty() ? "" : " (" + places + ")") + ": " +
               readHomeFlags().describe();
    frames(std::lround(kRecoveryWait / FrameDriver::kFrameSeconds));
    if (!tapControl({"back.png"}, "IntroduceLayer"))
        return "the story page opened by the probe has no back button";
    frames(std::lround(kRecoveryWait / FrameDriver::kFrameSeconds));
    if (!readHomeFlags().idle())
        return "the back button of the story page opened by the probe leaves " + readHomeFlags().describe();
    return {};
}

namespace {

// The grid's cells in the running scene: as many as the rows near the
// screen, so the idle home's count leaves them out.
void gridCellNodes(size_t& sprites, size_t& labels) {
    // Zeroed first, so a scene without a grid gives 0 and 0.
    sprites = labels = 0;
    for (engine::Node* n : sceneNodes())
        if (const auto* grid = dynamic_cast<const DisplayAreaLayer*>(n))
            grid->countCellNodes(sprites, labels);
}

}  // namespace

// Looks for nodes left behind, counting all but the grid's cells, whose number varies with
// scrolling. Say the fresh home had 200 nodes, 100 of them in cells; 230 now with 125 in cells
// leaves 105 against 100, so 5 too many. Fewer than before passes. It is meaningful only on the
// idle home.
std::string Monkey::checkIdleScene() const {
    const std::vector<engine::Node*> nodes = sceneNodes();
    const FreshHome& home = fresh_[catalogue_];
    size_t sprites = 0, labels = 0;
    gridCellNodes(sprites, labels);
    const size_t others = nodes.size() - sprites - labels;
    if (others <= home.nodes) return {};
    std::map<std::string, long> extra;
    for (engine::Node* n : nodes) ++extra[n->getClassName()];
    // The fresh class counts include the fresh cells, so just the change in cells is taken off.
    // With 90 sprites then (60 in cells) and 107 now (75 in cells), 107 - 15 - 90 leaves 2 extra.
    // The sum is signed, as there may be fewer cells now.
    extra["Sprite"] -= long(sprites) - home.cellSprites;
    extra["Label"] -= long(labels) - home.cellLabels;
    std::string list;
    for (const auto& kv : extra) {
        const auto fresh = home.classes.find(kv.first);
        const long more = kv.second - (fresh == home.classes.end() ? 0 : fresh->second);
        if (more > 0) list += (list.empty() ? "" : ", ") + kv.first + " " + std::to_string(more);
    }
    return "the idle home scene holds " + std::to_string(others) + " nodes besides the grid's cells, " +
           std::to_string(others - home.nodes) + " more than when freshly built (" + list +
           "): something closed is left behind";
}

void Monkey::fail(long index, const std::string& why) {
    summary_.failed = true;
    summary_.failedAt = index;
    summary_.failure = why;
}

// Takes the figures later checks are held against, so it must run right after a launch, before any
// event. Each catalogue is measured once; when its turn comes again the first figures stay.
void Monkey::measureFreshHome() {
    FreshHome& fresh = fresh_[catalogue_];
    if (fresh.measured) return;
    engine::Director* d = engine::Director::getInstance();
    const std::vector<engine::Node*> home = sceneNodes();
    fresh.measured = true;
    size_t sprites = 0, labels = 0;
    gridCellNodes(sprites, labels);
    fresh.cellSprites = long(sprites);
    fresh.cellLabels = long(labels);
    // Two counts for two checks: with the cells for the bound in checkInvariants(), without them
    // for checkIdleScene().
    fresh.allNodes = home.size();
    fresh.nodes = home.size() - sprites - labels;
    for (engine::Node* n : home) ++fresh.classes[n->getClassName()];
    fresh.nodeBound = fresh.allNodes * kNodeFactor;
    fresh.timerBound = d->getScheduler()->timerCount() * kNodeFactor + kTimerSlack;
    // The floor is needed because a fresh home with no running action would otherwise have a bound
    // of 0, and the first action would break it.
    fresh.actionBound = std::max<size_t>(d->getActionManager()->size() * kNodeFactor, kActionFloor);
    if (summary_.homeNodes == 0) {
        summary_.homeNodes = fresh.allNodes;
        summary_.nodeBound = fresh.nodeBound;
    }
}

// Without a name the catalogue is called by its number from 1, so index 0 becomes "1".
std::string Monkey::catalogueName() const {
    return catalogue_ < settings_.catalogueNames.size() ? settings_.catalogueNames[catalogue_]
                                                        : std::to_string(catalogue_ + 1);
}

// False only when the first launch fails. A check that fails later, or a later launch, ends the
// loop but still returns true: callers have to look at the summary's failed flag.
bool Monkey::run() {
    summary_ = Summary();
    logs_ = std::make_unique<engine::LogCapture>();
    // At least one entry, as index 0 is used even when no catalogue is given.
    fresh_.assign(std::max<size_t>(1, settings_.catalogues.size()), FreshHome());
    catalogue_ = catalogueFor(1);
    if (!launch()) return false;
    // One frame first, so the home is measured as it stands once the loop has run.
    frames(1);
    measureFreshHome();

    MonkeyEvents events(settings_.seed);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Ten progress lines for long runs, none below 100000 events: 250000 events print one every
    // 25000.
    const long progressEvery = settings_.events >= 100000 ? settings_.events / 10 : 0;
    for (long i = 1; i <= settings_.events; ++i) {
        if (catalogueFor(i) != catalogue_) {
            // The next catalogue: a new process's app on its pack.
            catalogue_ = catalogueFor(i);
            if (!launch()) {
                fail(i, "the app does not launch on the catalogue " + catalogueName());
                break;
            }
            frames(1);
            measureFreshHome();
        }
        // A given source replaces the seeded generator, which is then not advanced.
        const MonkeyEvent e = source_ ? source_(i) : events.next();
        if (observer_) observer_(i, e);
        recentEvents_.push_back(std::to_string(i) + " " + describeEvent(e, win));
        if (recentEvents_.size() > kHistory) recentEvents_.erase(recentEvents_.begin());
        playFailure_.clear();
        play(e);
        ++summary_.counts[static_cast<int>(e.kind)];
        if (!settings_.catalogues.empty()) ++summary_.catalogueEvents[catalogueName()];
        summary_.eventsRun = i;
        // From here the first failure wins: each later check runs only while why is empty, so the
        // report names the earliest one.
        std::string why = playFailure_;
        // This has to come before checkInvariants(), which takes a missing scene or a stopped loop
        // for a failure.
        if (why.empty() && engine::Director::getInstance()->isEnded()) {
            // The exit prompt's yes: the user ended the app; start it again.
            ++summary_.restarts;
            // Added before launch() forgets the old app's state; the time of the app running last
            // is added after the loop.
            summary_.virtualSeconds += engine::Director::getInstance()->getTotalTime();
            if (!launch()) why = "the app does not launch again after it ended";
        }
        if (why.empty()) why = checkInvariants();
        if (why.empty()) why = oracle_.afterEvent();
        if (why.empty() && settings_.checkFrames) why = checkFrame();
        if (why.empty() && extraCheck_) why = extraCheck_(i);
        // Also after the last event, so a run never ends unchecked: with 50 as the interval, 120
        // events recover at 50, 100 and 120. The interval must not be zero.
        if (why.empty() && (i % settings_.recoveryEvery == 0 || i == settings_.events)) {
            ++summary_.recoveries;
            // The order counts: recover() makes the home idle, probe() needs it so and returns it
            // so, and checkIdleScene() compares only such a home.
            why = recover();
            if (why.empty()) why = probe();
            if (why.empty()) why = checkIdleScene();
            if (why.empty()) why = checkInvariants();
            if (why.empty()) why = oracle_.afterEvent();
            // The sound log only grows; nothing here reads it.
            engine::AudioEngine::clearRequests();
        }
        // Collected after the checks, so the lines logged during the failing event and its checks
        // are in the report as well.
        for (const std::string& line : logs_->lines()) {
            recentLines_.push_back(line);
            if (recentLines_.size() > kHistory) recentLines_.erase(recentLines_.begin());
        }
        logs_->clear();
        if (!why.empty()) {
            fail(i, why);
            // The scene as the failing check saw it, for the post-mortem.
            std::string error;
            const std::string dump = engine::FileUtils::getInstance()->getWritablePath() + kFailureScene;
            // The report names the dump only if it was really written.
            if (engine::Director::getInstance()->getRunningScene() &&
                writeSceneDump(engine::Director::getInstance(), dump, error))
                summary_.failureScene = dump;
            break;
        }
        if (progressEvery && i % progressEvery == 0)
            std::fprintf(stderr, "monkey: %ld of %ld events\n", i, settings_.events);
    }
    summary_.virtualSeconds += engine::Director::getInstance()->getTotalTime();
    return true;
}

std::string Monkey::report() const {
    const Summary& s = summary_;
    std::string out;
    char buf[512];
    std::snprintf(buf, sizeof buf, "monkey: seed %llu, %ld of %ld events, %s\n",
                  static_cast<unsigned long long>(settings_.seed), s.eventsRun, settings_.events,
                  s.failed ? "FAILED" : "passed");
    out += buf;
    std::snprintf(buf, sizeof buf, "  virtual time: %.1f s\n", s.virtualSeconds);
    out += buf;
    out += "  events:";
    for (int k = 0; k < kMonkeyKinds; ++k)
        out += std::string(k ? ", " : " ") + monkeyKindName(static_cast<MonkeyKind>(k)) + " " +
               std::to_string(s.counts[k]);
    if (!s.catalogueEvents.empty()) {
        out += "\n  catalogues:";
        bool first = true;
        // Goes by the settings' list and not by the map, which is sorted by name; catalogues the
        // run did not get to are left out.
        for (const std::string& name : settings_.catalogueNames) {
            const auto it = s.catalogueEvents.find(name);
            if (it == s.catalogueEvents.end()) continue;
            out += std::string(first ? " " : ", ") + name + " " + std::to_string(it->second);
            first = false;
        }
    }
    out += "\n  screens reached:";
    for (const std::string& screen : s.screens) out += (screen == *s.screens.begin() ? " " : ", ") + screen;
    out += "\n  prompts shown:";
    if (s.prompts.empty()) out += " none";
    bool first = true;
    for (const auto& p : s.prompts) {
        out += std::string(first ? " " : ", ") + p.first + " " + std::to_string(p.second);
        first = false;
    }
    std::snprintf(
        buf, sizeof buf,
        "\n  largest scene: %zu nodes at event %ld (bound %zu = %d x %zu of the fresh home scene)\n",
        s.largestScene, s.largestSceneAt, s.nodeBound, kNodeFactor, s.homeNodes);
    out += buf;
    std::snprintf(buf, sizeof buf,
                  "  recovery checks: %ld (%ld steps); app ended by the user and launched again: %ld\n",
                  s.recoveries, s.recoverySteps, s.restarts);
    out += buf;
    out += "  screen checks: " + oracle_.describeFigures() + "\n";
    if (settings_.loseContext) {
        std::snprintf(buf, sizeof buf, "  GL contexts lost and made again: %ld (frames compared %ld)\n",
                      s.contextLosses, s.framesCompared);
        out += buf;
    }
    if (settings_.checkFrames) {
        std::snprintf(
            buf, sizeof buf,
            "  frames drawn where they changed, checked against whole ones: %ld (with every quad: %ld)\n",
            s.framesChecked, s.framesWithEveryQuad);
        out += buf;
    }
    if (s.failed) {
        std::snprintf(buf, sizeof buf, "MONKEY: failed at event %ld (seed %llu): ", s.failedAt,
                      static_cast<unsigned long long>(settings_.seed));
        // The reason is appended as a string of its own, so its length is not limited by buf.
        out += buf + s.failure + "\n";
        std::string window;
        // The options are added only where they differ from the defaults, each with its own
        // leading space: a 720 x 1280 window gives " --window 720x1280".
        if (settings_.window.width != 1080 || settings_.window.height != 1920)
            window = " --window " + std::to_string(int(settings_.window.width)) + "x" +
                     std::to_string(int(settings_.window.height));
        const std::string checks =
            settings_.checks == "abcdfghij" ? "" : "MONKEY_CHECKS=" + settings_.checks + " ";
        // The command asks for as many events as were played, not for the whole run: a failure at
        // event 812 of 100000 is repeated with --monkey 812.
        std::snprintf(buf, sizeof buf, "MONKEY: reproduce with: %shub --monkey %ld --seed %llu%s\n",
                      checks.c_str(), s.failedAt, static_cast<unsigned long long>(settings_.seed),
                      (window + settings_.replayOptions).c_str());
        out += buf;
        if (!s.failureScene.empty()) out += "  scene at the failure: " + s.failureScene + "\n";
        out += "  last events:\n";
        for (const std::string& e : recentEvents_) out += "    " + e + "\n";
        out += "  last console lines:\n";
        for (const std::string& l : recentLines_) out += "    " + l + "\n";
    }
    return out;
}

}  // namespace desktop
