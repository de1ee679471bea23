// Monkey: random events over the whole app, cheap checks after each, a
// recovery to the idle home scene every few events.
#include "Monkey.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "AppFactory.h"
#include "FrameDriver.h"
#include "InputPlayer.h"
#include "Options.h"
#include "SceneDump.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/render/Surface.h"

#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PlayBackgurounMusic.h"
#include "Debug/DebugMessage.h"
#include "Dialogs/PopupLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Home/FeaturedLayer.h"
#include "HubApplication.h"
#include "Main.h"
#include "Platform/NetworkTool.h"
#include "Storage/StorageCenter.h"
#include "TestReset.h"
#include "VirtualStamps.h"

#ifdef STORYHUB_HAVE_JVM
#include "JvmHost.h"
#endif

namespace desktop {

// --- random numbers and events ---------------------------------------------

uint64_t MonkeyRandom::below(uint64_t n) {
    // An empty range gives 0 without taking a draw, which also keeps the modulo below from
    // dividing by zero.
    if (n == 0) return 0;
    // Draws under 2^64 mod n are refused, so every residue is equally likely.
    const uint64_t threshold = (0 - n) % n;
    // For n = 1000, 2^64 mod 1000 is 616, so draws 0 to 615 are refused and the count of draws
    // left is a whole multiple of 1000. The loop therefore takes a varying number of draws, though
    // seldom more than one for the small n used here.
    for (;;) {
        const uint64_t r = next();
        if (r >= threshold) return r % n;
    }
}

// Both ends are included: between(1, 8) asks for below(8), gets 0 to 7 and adds 1. hi must not be
// less than lo, because a negative difference turns into a huge unsigned range.
long MonkeyRandom::between(long lo, long hi) {
    return lo + static_cast<long>(below(static_cast<uint64_t>(hi - lo) + 1));
}

// The top 53 bits are scaled by 2^-53, exactly what a double can hold, so the result lies in [0,
// 1) and is never rounded up to 1.
double MonkeyRandom::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// The switch has no default; the question mark is for a value outside the enumerators, which can
// arise because callers cast plain integers to MonkeyKind.
const char* monkeyKindName(MonkeyKind kind) {
    switch (kind) {
        case MonkeyKind::TAP:
            return "tap";
        case MonkeyKind::BUTTON:
            return "button";
        case MonkeyKind::DRAG:
            return "drag";
        case MonkeyKind::SWIPE:
            return "swipe";
        case MonkeyKind::HOLD:
            return "hold";
        case MonkeyKind::BACK:
            return "back";
        case MonkeyKind::KEY:
            return "key";
        case MonkeyKind::BACKGROUND:
            return "background";
        case MonkeyKind::WAIT:
            return "wait";
    }
    return "?";
}

namespace {

// Per mille of each kind, in MonkeyKind order. Button taps are frequent
// because a tap anywhere seldom lands on a small button.
constexpr int kWeights[kMonkeyKinds] = {380, 200, 70, 100, 30, 80, 30, 30, 80};

// BACK is not in this list because it has a kind and a weight of its own.
const engine::KeyCode kOtherKeys[] = {
    engine::KeyCode::MENU, engine::KeyCode::ENTER,     engine::KeyCode::SPACE,       engine::KeyCode::HOME,
    engine::KeyCode::LEFT, engine::KeyCode::RIGHT,     engine::KeyCode::UP,          engine::KeyCode::DOWN,
    engine::KeyCode::A,    engine::KeyCode::VOLUME_UP, engine::KeyCode::VOLUME_DOWN,
};

float clampUnit(double v) { return static_cast<float>(std::min(0.999, std::max(0.001, v))); }

}  // namespace

// Builds an event from random numbers alone, without looking at the app. Positions are fractions
// of the window and a button is a bare number; Monkey::play turns them into pixels and a real item
// when the event runs. Adding, removing or moving a draw changes all later events of a given seed.
MonkeyEvent MonkeyEvents::next() {
    MonkeyEvent e;
    // The weights add up to 1000, so r falls into exactly one kind. With r = 600, taking off 380
    // leaves 220, taking off 200 leaves 20, and 20 is below 70, so the third kind is chosen. The
    // last kind takes whatever remains.
    long r = static_cast<long>(random_.below(1000));
    int kind = 0;
    while (kind < kMonkeyKinds - 1 && r >= kWeights[kind]) r -= kWeights[kind++];
    e.kind = static_cast<MonkeyKind>(kind);
    // The two draws are separate statements because C++ does not fix the order in which call
    // arguments are evaluated; drawn inside the call, x and y could change places between
    // compilers.
    auto anyPoint = [&] {
        const double x = random_.unit();
        const double y = random_.unit();
        return engine::Vec2(clampUnit(x), clampUnit(y));
    };
    switch (e.kind) {
        case MonkeyKind::TAP:
            e.from = anyPoint();
            break;
        case MonkeyKind::BUTTON:
            // The full 64-bit number is kept, since how many buttons can be pressed is known only
            // when the event is played.
            e.pick = random_.next();
            break;
        case MonkeyKind::DRAG:
            e.from = anyPoint();
            e.to = anyPoint();
            e.seconds = random_.real(0.1, 1.5);
            break;
        case MonkeyKind::SWIPE: {
            e.from = anyPoint();
            // A swipe changes one coordinate only, so it is exactly horizontal or vertical. Its
            // length is 10 to 70 percent of that side of the window, in either direction, before
            // the end is clamped.
            const bool horizontal = random_.chance(0.65);
            const double length = random_.real(0.1, 0.7) * (random_.chance(0.5) ? 1 : -1);
            e.to = horizontal ? engine::Vec2(clampUnit(e.from.x + length), e.from.y)
                              : engine::Vec2(e.from.x, clampUnit(e.from.y + length));
            e.seconds = random_.real(0.05, 0.4);
            break;
        }
        case MonkeyKind::HOLD:
            e.from = anyPoint();
            e.seconds = random_.real(0.3, 2.0);
            break;
        case MonkeyKind::BACK:
            e.key = engine::KeyCode::BACK;
            break;
        case MonkeyKind::KEY:
            e.key = kOtherKeys[random_.below(sizeof kOtherKeys / sizeof kOtherKeys[0])];
            break;
        case MonkeyKind::BACKGROUND:
            // This is the time told in the event list; play runs a capped number of frames for it.
            e.seconds = random_.real(0.5, 120);
            break;
        case MonkeyKind::WAIT: {
            // Mostly frames to seconds; one in twenty long enough for the
            // web page's 30 s time-out.
            const uint64_t band = random_.below(100);
            // Half of the waits are 1 to 10 whole frames, 35 in 100 are up to 3 s, 10 in 100 are 3
            // to 10 s, and the rest are the long ones. The short ones are multiples of the frame
            // time, so rounding in play gives back the same number of frames.
            if (band < 50)
                e.seconds = static_cast<double>(random_.between(1, 10)) * FrameDriver::kFrameSeconds;
            else if (band < 85)
                e.seconds = random_.real(0.1, 3);
            else if (band < 95)
                e.seconds = random_.real(3, 10);
            else
                e.seconds = random_.real(30, 40);
            break;
        }
    }
    // A wait consists of frames already, so it draws no settling frames.
    if (e.kind != MonkeyKind::WAIT) e.settleFrames = static_cast<int>(random_.between(1, 8));
    return e;
}

// Gives the text kept in the recent event list, with the fractions converted to window pixels so
// that they can be compared with positions in a scene dump.
std::string describeEvent(const MonkeyEvent& e, const engine::Size& window) {
    char buf[160];
    const auto px = [&](const engine::Vec2& f) {
        return engine::Vec2(f.x * window.width, f.y * window.height);
    };
    const engine::Vec2 a = px(e.from), b = px(e.to);
    switch (e.kind) {
        case MonkeyKind::TAP:
            std::snprintf(buf, sizeof buf, "tap (%.0f, %.0f)", a.x, a.y);
            break;
        case MonkeyKind::BUTTON:
            // The number is shortened for reading and is not the index of the item pressed. A pick
            // of 12345 is shown as 345, while with 7 pressable items play takes 12345 % 7 = 4.
            std::snprintf(buf, sizeof buf, "button #%llu", static_cast<unsigned long long>(e.pick % 1000));
            break;
        case MonkeyKind::DRAG:
        case MonkeyKind::SWIPE:
            std::snprintf(buf, sizeof buf, "%s (%.0f, %.0f) -> (%.0f, %.0f) in %.2f s",
                          monkeyKindName(e.kind), a.x, a.y, b.x, b.y, e.seconds);
            break;
        case MonkeyKind::HOLD:
            std::snprintf(buf, sizeof buf, "hold (%.0f, %.0f) for %.2f s", a.x, a.y, e.seconds);
            break;
        case MonkeyKind::BACK:
        case MonkeyKind::KEY:
            std::snprintf(buf, sizeof buf, "key %d", static_cast<int>(e.key));
            break;
        case MonkeyKind::BACKGROUND:
            std::snprintf(buf, sizeof buf, "background for %.1f s, foreground", e.seconds);
            break;
        case MonkeyKind::WAIT:
            std::snprintf(buf, sizeof buf, "wait %.3f s", e.seconds);
            break;
    }
    std::string out = buf;
    if (e.settleFrames) out += " +" + std::to_string(e.settleFrames) + "f";
    return out;
}

// --- the app's flags ---------------------------------------------------------

bool HomeFlags::idle() const {
    // This is the condition recover works towards. Of the values popupInHome can take, only 100
    // counts as busy; the other fields count as busy when they are set.
    return !introduceLayerOpen && popupInHome != 100 && !sidePullOpen && !sidePullBnt && !web &&
           !introduceLayerPopup;
}

// The text is also the first part of stateSignature, so a flag missing here could change without
// recover noticing that its step had an effect.
std::string HomeFlags::describe() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "introduceLayerOpenStatus=%d popupInHomeStatus=%d sidePullOpenStatus=%d "
                  "sidePullBntStatus=%d webStatus=%d introduceLayerPopupStatus=%d",
                  introduceLayerOpen, popupInHome, sidePullOpen, sidePullBnt, web, introduceLayerPopup);
    return buf;
}

namespace {

// Takes a snapshot, not a live view. Callers read it again after each step, because a tap or a few
// frames can change the flags in StorageCenter.
HomeFlags readFlags() {
    HomeFlags f;
    StorageCenter* s = StorageCenter::GetInstance();
    f.introduceLayerOpen = s->getIntroduceLayerOpenStatus();
    f.popupInHome = s->getPopupInHomeStatus();
    f.sidePullOpen = s->getSidePullOpenStatus();
    f.sidePullBnt = s->getSidePullBntStatus();
    f.web = s->getWebStatus();
    f.introduceLayerPopup = s->getIntroduceLayerPopupStatus();
    return f;
}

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

// Lists a parent before its children and the children in their stored order. findControl relies on
// this order when it takes the last match.
void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    out.push_back(node);
    for (engine::Node* child : node->getChildren()) collect(child, out);
}

// Gives an empty list when no scene runs. The pointers do not keep the nodes alive, so callers
// gather the list anew after running frames instead of holding on to an old one.
std::vector<engine::Node*> sceneNodes() {
    std::vector<engine::Node*> out;
    if (engine::Scene* s = engine::Director::getInstance()->getRunningScene()) collect(s, out);
    return out;
}

// The search begins at the node itself, so a node of the wanted class counts as inside it. Names
// are compared exactly, so a subclass with a class name of its own does not match.
bool hasAncestorOfClass(const engine::Node* node, const std::string& cls) {
    for (const engine::Node* p = node; p; p = p->getParent())
        if (p->getClassName() == cls) return true;
    return false;
}

// Compares whole file names, with or without folders in front. "ui/back.png" matches "back.png"
// because its end is "/back.png"; "feedback.png" does not, because the slash is part of the
// comparison.
bool pictureIs(const std::string& picture, const std::string& file) {
    return picture == file ||
           (picture.size() > file.size() &&
            picture.compare(picture.size() - file.size() - 1, std::string::npos, "/" + file) == 0);
}

// Layer classes of the running scene, the app's own (engine ones left out).
std::string screensPresent(const std::vector<engine::Node*>& nodes) {
    // The set removes duplicates and sorts the names, so the same screens give the same text
    // whatever their order in the scene.
    std::set<std::string> names;
    for (engine::Node* n : nodes)
        if (dynamic_cast<engine::Layer*>(n)) names.insert(n->getClassName());
    names.erase("Layer");
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// Menu items a finger can press now: shown, enabled, in an enabled menu,
// their centre inside the window.
std::vector<engine::MenuItem*> pressableItems(const engine::Size& win) {
    // The centre is what is tested because the centre is where the tap goes. Nothing here asks
    // whether another node lies over the item, so a listed item may still lose its tap to
    // something above it.
    std::vector<engine::MenuItem*> out;
    for (engine::Node* n : sceneNodes()) {
        auto* item = dynamic_cast<engine::MenuItem*>(n);
        if (!item || !item->isShown() || !item->isEnabled()) continue;
        auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
        if (!menu || !menu->isEnabled()) continue;
        const engine::Rect box = item->getWorldBoundingBox();
        const float x = box.getMidX(), y = box.getMidY();
        if (x >= 0 && y >= 0 && x < win.width && y < win.height) out.push_back(item);
    }
    return out;
}

// The home layer's own record of its debug overlay.
bool debugOverlayOpen() {
    // Asks the first home layer found and answers false when there is none, for example when no
    // scene runs.
    for (engine::Node* n : sceneNodes())
        if (auto* home = dynamic_cast<Main*>(n)) return home->isDebugLayerOpen();
    return false;
}

}  // namespace

// --- the run -----------------------------------------------------------------

Monkey::Monkey(const Settings& settings) : settings_(settings) { oracle_.setChecks(settings.checks); }

// When nothing was launched, or shutdown has already run, the engine's singletons are left alone.
Monkey::~Monkey() {
    if (app_) shutdown();
}

// Takes the run apart from the scene outwards: the director goes first, objects still waiting in
// the release pool next, and the application and its surface last, so that both still exist while
// nodes are being released. It also works with nothing launched, which launch depends on.
void Monkey::shutdown() {
    engine::Director::reset();
    // Completions of the old run must not reach the new one.
    engine::HttpClient::destroyInstance();
    engine::PoolManager::drain();
    app_.reset();
    surface_.reset();
}

// Serves both the first start and a restart after the app has ended. The old run is taken down
// first, then the process state is forgotten, and only then is the new director fetched and fitted
// out. Returns false when the app gives an error status or shows no scene.
bool Monkey::launch() {
    shutdown();
    oracle_.reset();
    forgetAppProcessState();
    engine::Director* d = engine::Director::getInstance();
    const engine::Size window = settings_.window;
    // The view and the clock are in place before the app runs, so its start-up code already sees
    // the chosen window size and virtual time. With the virtual clock, waits of many seconds cost
    // only the work of their frames.
    d->setOpenGLView(engine::GLView::create("hub", window));
    d->setClock(std::make_unique<engine::VirtualClock>(FrameDriver::kFrameSeconds));
    app_ = createApplication();
    // The app asks for its drawing surface through this callback. It gets a null surface of the
    // window's size, and failing to make one is reported back as false.
    const int status = app_->run([&](const engine::GLContextAttrs&) {
        surface_ = engine::createNullSurface(static_cast<int>(window.width), static_cast<int>(window.height));
        return surface_ != nullptr;
    });
    if (status != 0 || !d->getRunningScene()) {
        engine::log("MONKEY: the app does not launch");
        return false;
    }
    return true;
}

// The driver and player are made for each call and keep nothing between calls. What has to last
// over several calls is in oracle_, which is handed to each player and asked for its verdict by
// afterEvent.
void Monkey::frames(long n) {
    FrameDriver driver;
    InputPlayer(driver, &oracle_).frames(n);
}

// On a window of 1080 x 1920 the fraction (0.5, 0.25) becomes (540, 480).
engine::Vec2 Monkey::point(const engine::Vec2& f) const {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return engine::Vec2(f.x * win.width, f.y * win.height);
}

void Monkey::tapAt(const engine::Vec2& p) {
    FrameDriver driver;
    InputPlayer(driver, &oracle_).tap(p);
}

void Monkey::touchPath(const engine::Vec2& from, const engine::Vec2& to, double seconds) {
    FrameDriver driver;
    InputPlayer(driver, &oracle_).drag(from, to, seconds);
}

// Carries out one event on the running app and returns when its frames, including the settling
// ones, have run. It judges nothing itself; run does the checks afterwards.
void Monkey::play(const MonkeyEvent& e) {
    engine::Director* d = engine::Director::getInstance();
    switch (e.kind) {
        case MonkeyKind::TAP:
            tapAt(point(e.from));
            break;
        case MonkeyKind::BUTTON: {
            const std::vector<engine::MenuItem*> items = pressableItems(d->getWinSize());
            // With nothing to press the event still runs a frame, so time moves on.
            if (items.empty()) {
                frames(1);
                break;
            }
            const engine::Rect box = items[size_t(e.pick % items.size())]->getWorldBoundingBox();
            tapAt(engine::Vec2(box.getMidX(), box.getMidY()));
            break;
        }
        case MonkeyKind::DRAG:
        case MonkeyKind::SWIPE:
            touchPath(point(e.from), point(e.to), e.seconds);
            break;
        case MonkeyKind::HOLD: {
            FrameDriver driver;
            InputPlayer(driver, &oracle_).hold(point(e.from), e.seconds);
            break;
        }
        case MonkeyKind::BACK:
        case MonkeyKind::KEY: {
            FrameDriver driver;
            InputPlayer(driver, &oracle_).key(e.key);
            break;
        }
        case MonkeyKind::BACKGROUND:
            // Frames while away do nothing (the loop is stopped); a few show it.
            app_->enterBackground();
            // At most 30 frames are run however long the absence is said to be, so a background of
            // 120 s costs no more than a short one.
            frames(std::min(30L, std::lround(e.seconds / FrameDriver::kFrameSeconds)));
            // The app must be back in the foreground before play returns, because checkInvariants
            // treats a stopped frame loop as a failure.
            app_->enterForeground();
            frames(1);
            break;
        case MonkeyKind::WAIT:
            // Rounding could give zero frames for a very short wait; at least one is run.
            frames(std::max(1L, std::lround(e.seconds / FrameDriver::kFrameSeconds)));
            break;
    }
    frames(e.settleFrames);
}

// Returns the first broken rule as text, or an empty string when all hold. It also does the
// bookkeeping for the report: screens reached, prompts shown and the largest scene. It runs once
// after an event and again after a recovery, so its counting has to bear being repeated.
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
        if (cls == "Layer") continue;
        summary_.screens.insert(cls);
        if (cls == "Main") ++homes;
        if (auto* popup = dynamic_cast<PopupLayer*>(n)) {
            // A PopupLayer without children is not counted as a shown prompt.
            if (popup->getChildrenCount() == 0) continue;
            prompts.insert(popup->getSerial());
            // A prompt is counted when its serial was not there at the previous check, so one that
            // stays open over ten events counts once.
            if (!promptsPresent_.count(popup->getSerial())) ++summary_.prompts[popup->getCurrentPopupType()];
        }
    }
    // The swap comes before the returns below, so the record of open prompts is up to date even
    // when a later rule is broken.
    promptsPresent_.swap(prompts);
    // Exactly one home layer is expected at all times: none means home was lost, two means it was
    // built twice.
    if (homes != 1) return "the running scene holds " + std::to_string(homes) + " home layers";
    if (nodes.size() > summary_.largestScene) {
        summary_.largestScene = nodes.size();
        summary_.largestSceneAt = summary_.eventsRun;
    }
    // This bound catches growth in the middle of use, when open screens rightly add nodes. The
    // stricter comparison with the fresh scene is left to checkIdleScene.
    if (nodes.size() > summary_.nodeBound)
        return "the running scene holds " + std::to_string(nodes.size()) + " nodes, more than the bound " +
               std::to_string(summary_.nodeBound) + " (" + std::to_string(kNodeFactor) + " x the " +
               std::to_string(summary_.homeNodes) +
               " of the fresh home scene); screens: " + screensPresent(nodes);
    const size_t timers = d->getScheduler()->timerCount();
    if (timers > timerBound_)
        return std::to_string(timers) + " timers are scheduled, more than the bound " +
               std::to_string(timerBound_);
    const size_t actions = d->getActionManager()->size();
    if (actions > actionBound_)
        return std::to_string(actions) + " actions are running, more than the bound " +
               std::to_string(actionBound_);
    return {};
}

// Finds a pressable item showing one of the pictures, inside a layer of class within, or anywhere
// when within is empty. Gives null when there is none.
engine::MenuItem* Monkey::findControl(const std::vector<std::string>& pictures,
                                      const std::string& within) const {
    engine::MenuItem* target = nullptr;
    for (engine::MenuItem* item : pressableItems(engine::Director::getInstance()->getWinSize())) {
        const std::string pic = item->getDescriptionPicture();
        bool match = false;
        for (const std::string& p : pictures) match = match || pictureIs(pic, p);
        // The last match is the one drawn on top.
        if (match && (within.empty() || hasAncestorOfClass(item, within))) target = item;
    }
    return target;
}

// Returns false without running a frame when the control is not there, so a caller can tell a
// missing control from a tap without effect.
bool Monkey::tapControl(const std::vector<std::string>& pictures, const std::string& within) {
    engine::MenuItem* target = findControl(pictures, within);
    if (!target) return false;
    const engine::Rect box = target->getWorldBoundingBox();
    tapAt(engine::Vec2(box.getMidX(), box.getMidY()));
    return true;
}

// Leads the app back to the idle home scene the way a user would, with taps and the back key and
// never by setting flags. Each round takes one way out, waits, and compares the state before and
// after. An empty result means that home accepts taps again; otherwise the text names the steps
// taken.
std::string Monkey::recover() {
    engine::Director* d = engine::Director::getInstance();
    struct Control {
        const char* name;
        std::vector<std::string> pictures;
        const char* within;
        bool dismisses;  // a dialog's own way out: it must change something
    };
    // The order is the order of preference: dialogs first, then the story page, then the debug
    // overlay. Those that dismiss must work at the first tap; the others may fail and give way to
    // the next.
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
        if (readFlags().idle() && !d->isTransitioning()) break;
        std::vector<const Control*> usable;
        for (const Control& c : kControls) {
            // The debug button counts as a way out only while its overlay is open; otherwise
            // recover could press it with nothing to close.
            if (std::string(c.name) == "debug button" && !debugOverlayOpen()) continue;
            if (findControl(c.pictures, c.within)) usable.push_back(&c);
        }
        const std::string before = stateSignature();
        // Suppose the back button and the debug button are usable. The first try takes the back
        // button; if nothing changes, stalled is 1 and the debug button is next; if that fails
        // too, stalled is 2, past the end, and the back key is used.
        const Control* chosen = stalled < usable.size() ? usable[stalled] : nullptr;
        if (chosen) {
            tapControl(chosen->pictures, chosen->within);
        } else {
            // Press and release are both queued before the frame that hands them to the app.
            d->queueKeyPressed(engine::KeyCode::BACK);
            d->queueKeyReleased(engine::KeyCode::BACK);
            frames(1);
        }
        // The wait lets closing animations finish before the two states are compared; a comparison
        // made at once could miss a change that is still under way.
        frames(std::lround(kRecoveryWait / FrameDriver::kFrameSeconds));
        const std::string step = chosen ? chosen->name : "back key";
        steps += (steps.empty() ? "" : ", ") + step;
        ++summary_.recoverySteps;
        // After a random event an ended app is simply launched again, but here it is a failure,
        // since recovery is meant to lead home and not out of the app.
        if (d->isEnded()) return "the app ended during the recovery (steps: " + steps + ")";
        if (stateSignature() != before) {
            stalled = 0;
            continue;
        }
        if (chosen && chosen->dismisses)
            return "the " + step + " button of the " + chosen->within +
                   " changes nothing: " + readFlags().describe() +
                   "; screens: " + screensPresent(sceneNodes()) + " (recovery steps: " + steps + ")";
        // A back key without effect starts the round again from the first usable control.
        stalled = chosen ? stalled + 1 : 0;
    }
    // The loop tests only before a step, so the state after the last allowed step is judged here.
    // Reaching home with that step still counts as success.
    const HomeFlags flags = readFlags();
    if (!flags.idle() || d->isTransitioning())
        return "the home scene is not back to accepting taps after " + std::to_string(n) +
               " recovery steps (" + steps + "): " + flags.describe() +
               "; screens: " + screensPresent(sceneNodes());
    return {};
}

// Defines what counts as a change for recover: the flags, and for each of the app's layers its
// class, number of children, visibility and position in whole pixels. Movement inside a layer that
// does none of this, such as a changing picture, is deliberately not seen.
std::string Monkey::stateSignature() const {
    std::string out = readFlags().describe();
    char buf[96];
    for (engine::Node* n : sceneNodes()) {
        if (!dynamic_cast<engine::Layer*>(n) || n->getClassName() == "Layer") continue;
        const engine::Rect box = n->getWorldBoundingBox();
        std::snprintf(buf, sizeof buf, "|%s %zu %d %.0f %.0f", n->getClassName().c_str(),
                      n->getChildrenCount(), n->isShown(), box.getMinX(), box.getMinY());
        out += buf;
        // A prompt that waited takes the place of the one just answered.
        if (auto* prompt = dynamic_cast<PopupLayer*>(n)) out += " " + prompt->getCurrentPopupType();
    }
    return out;
}

// Proves that home really works and does not merely look idle: a tap on a cover must open one
// story page, and its back button must lead home again. It leaves the app idle when it succeeds,
// which the checks after it in run rely on.
std::string Monkey::probe() {
    engine::Director* d = engine::Director::getInstance();
    // Let the grid's scrolling and spring-back come to rest first; a prompt
    // raised meanwhile (the rate check 1 s after a launch) is answered first.
    frames(60);
    const std::string why = recover();
    if (!why.empty()) return why;
    const engine::Size win = d->getWinSize();
    // Without a navigation bar the whole height is available. With one, y grows upwards, so the
    // lower edge of the bar is the upper limit for covers.
    float navBottom = win.height;
    std::set<std::string> covers;
    for (const std::string& pic : FileManagement::GetInstance()->getDisplayAreaPicSource())
        covers.insert(pic);
    engine::Node* best = nullptr;
    float bestDistance = 0;
    const std::vector<engine::Node*> nodes = sceneNodes();
    for (engine::Node* n : nodes)
        if (n->getParent() && n->getParent()->getClassName() == "Main" &&
            (pictureIs(n->getDescriptionPicture(), "nav.png") ||
             pictureIs(n->getDescriptionPicture(), "android_nav.png")))
            navBottom = n->getWorldBoundingBox().getMinY();
    for (engine::Node* n : nodes) {
        // disScrollLayer may be null when there is no grid. Only its direct children are
        // considered, so covers shown elsewhere are not tapped.
        if (!disScrollLayer || n->getParent() != disScrollLayer || !n->isShown()) continue;
        const std::string pic = n->getDescriptionPicture();
        const size_t slash = pic.rfind('/');
        if (!covers.count(slash == std::string::npos ? pic : pic.substr(slash + 1))) continue;
        const engine::Rect box = n->getWorldBoundingBox();
        const engine::Vec2 c(box.getMidX(), box.getMidY());
        // The centre must stay 2 percent of the height away from the bottom and from the bar,
        // about 38 pixels at 1920, so that the tap does not land on the edge or on the bar.
        if (c.y < win.height * 0.02f || c.y > navBottom - win.height * 0.02f) continue;
        // The cover nearest the middle of the screen wins, and on equal distance the first one
        // found.
        const float distance = std::fabs(c.y - win.height / 2);
        if (!best || distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    if (!best) return "the probe finds no cover of the grid on the screen";
    const engine::Rect box = best->getWorldBoundingBox();
    const engine::Vec2 at(box.getMidX(), box.getMidY());
    tapAt(at);
    int pages = 0;
    std::string places;
    for (engine::Node* n : sceneNodes())
        if (n->getClassName() == "IntroduceLayer" && n->getChildrenCount() > 0) {
            ++pages;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%sx %.0f%s", places.empty() ? "" : ", ", n->getPositionX(),
                          n->getNumberOfRunningActions() ? " moving" : "");
            places += buf;
        }
    char where[64];
    std::snprintf(where, sizeof where, "(%.0f, %.0f)", at.x, at.y);
    // Both signs must agree: the flag says a page is open and the scene holds exactly one page
    // with content. The count catches a single tap that opens two pages, and the listed x
    // positions show where they are.
    if (!readFlags().introduceLayerOpen || pages != 1)
        return "the probe's tap on the cover " + best->getDescriptionPicture() + " at " + where + " opened " +
               std::to_string(pages) + " story pages" + (places.empty() ? "" : " (" + places + ")") + ": " +
               readFlags().describe();
    // The page gets time to come to rest before its back button is looked for, as only items with
    // their centre inside the window can be found.
    frames(std::lround(kRecoveryWait / FrameDriver::kFrameSeconds));
    if (!tapControl({"back.png"}, "IntroduceLayer"))
        return "the story page opened by the probe has no back button";
    frames(std::lround(kRecoveryWait / FrameDriver::kFrameSeconds));
    if (!readFlags().idle())
        return "the back button of the story page opened by the probe leaves " + readFlags().describe();
    return {};
}

// Only growth is an error; a scene with fewer nodes passes. It must be called when home is idle,
// since an open page would count as left behind.
std::string Monkey::checkIdleScene() const {
    const std::vector<engine::Node*> nodes = sceneNodes();
    if (nodes.size() <= summary_.homeNodes) return {};
    std::map<std::string, long> extra;
    for (engine::Node* n : nodes) ++extra[n->getClassName()];
    std::string list;
    for (const auto& kv : extra) {
        const auto fresh = homeClasses_.find(kv.first);
        // Only classes that grew are listed, so the list can exceed the total: five more sprites
        // and two fewer labels are three more nodes, but the list shows 5.
        const long more = kv.second - (fresh == homeClasses_.end() ? 0 : fresh->second);
        if (more > 0) list += (list.empty() ? "" : ", ") + kv.first + " " + std::to_string(more);
    }
    return "the idle home scene holds " + std::to_string(nodes.size()) + " nodes, " +
           std::to_string(nodes.size() - summary_.homeNodes) + " more than when freshly built (" + list +
           "): something closed is left behind";
}

// Only records the failure; leaving the loop is up to run.
void Monkey::fail(long index, const std::string& why) {
    summary_.failed = true;
    summary_.failedAt = index;
    summary_.failure = why;
}

// Returns false only when the first launch fails. A failed check still returns true, with
// summary_.failed set, because there is then a report to show.
bool Monkey::run() {
    summary_ = Summary();
    // The capture starts before the launch, so the app's start-up lines are among the last console
    // lines too.
    logs_ = std::make_unique<engine::LogCapture>();
    if (!launch()) return false;
    frames(1);
    // The scene after the first frame is the measure for the whole run: its node count, its
    // classes, and the timers and actions from which the bounds are derived. It is not taken again
    // after a restart.
    const std::vector<engine::Node*> home = sceneNodes();
    summary_.homeNodes = home.size();
    homeClasses_.clear();
    for (engine::Node* n : home) ++homeClasses_[n->getClassName()];
    summary_.nodeBound = summary_.homeNodes * kNodeFactor;
    timerBound_ = engine::Director::getInstance()->getScheduler()->timerCount() * kNodeFactor + kTimerSlack;
    // A fresh home scene may run few actions or none, and a multiple of zero would forbid every
    // action, so the bound has a floor.
    actionBound_ = std::max<size_t>(engine::Director::getInstance()->getActionManager()->size() * kNodeFactor,
                                    kActionFloor);

    MonkeyEvents events(settings_.seed);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // From 100000 events on, progress is told ten times in the run; below that, zero switches it
    // off, and the test further down then skips the modulo.
    const long progressEvery = settings_.events >= 100000 ? settings_.events / 10 : 0;
    for (long i = 1; i <= settings_.events; ++i) {
        // A source_ replaces the random generator completely. Numbering starts at 1, here as in
        // the report.
        const MonkeyEvent e = source_ ? source_(i) : events.next();
        if (observer_) observer_(i, e);
        // The event is noted before it is played, so the event that fails is the last one in the
        // report.
        recentEvents_.push_back(std::to_string(i) + " " + describeEvent(e, win));
        if (recentEvents_.size() > kHistory) recentEvents_.erase(recentEvents_.begin());
        play(e);
        ++summary_.counts[static_cast<int>(e.kind)];
        summary_.eventsRun = i;
        std::string why;
        if (engine::Director::getInstance()->isEnded()) {
            // The exit prompt's yes: the user ended the app; start it again.
            ++summary_.restarts;
            // The time belongs to the director, which launch resets, so it has to be added up
            // before that. The last stretch is added after the loop.
            summary_.virtualSeconds += engine::Director::getInstance()->getTotalTime();
            if (!launch()) why = "the app does not launch again after it ended";
        }
        // From here on the first complaint wins: each check runs only while why is empty, so the
        // report names the earliest cause and not something that follows from it.
        if (why.empty()) why = checkInvariants();
        if (why.empty()) why = oracle_.afterEvent();
        if (why.empty() && extraCheck_) why = extraCheck_(i);
        // The last event is followed by a recovery as well, so each run that gets that far ends
        // with the full checks. With 25 events and a recovery every 10, they come after 10, 20 and
        // 25. recoveryEvery must not be zero.
        if (why.empty() && (i % settings_.recoveryEvery == 0 || i == settings_.events)) {
            ++summary_.recoveries;
            why = recover();
            // The order matters. probe needs the home scene that recover reached, and
            // checkIdleScene comes after probe so that anything left by the page just opened and
            // closed is noticed too.
            if (why.empty()) why = probe();
            if (why.empty()) why = checkIdleScene();
            if (why.empty()) why = checkInvariants();
            if (why.empty()) why = oracle_.afterEvent();
            // The sound log only grows; nothing here reads it.
            engine::AudioEngine::clearRequests();
        }
        // The captured lines are moved over and cleared after each event, so memory stays bounded
        // by kHistory however long the run is.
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
            // The path is stored only when there was a scene and its dump was written, so the
            // report never points to a file that is not there.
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

// Turns the summary into text and changes nothing. A failed run gets a second part with the
// reason, a command to repeat it, and the last events and console lines.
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
    out += "\n  screens reached:";
    // The set is sorted and has no duplicates, so comparing with its first element is enough to
    // tell where no comma is needed.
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
    if (s.failed) {
        std::snprintf(buf, sizeof buf, "MONKEY: failed at event %ld (seed %llu): ", s.failedAt,
                      static_cast<unsigned long long>(settings_.seed));
        out += buf + s.failure + "\n";
        std::string window;
        // The command names only what differs from 1080 x 1920 here, and likewise the checks only
        // when they are not "abcd", so an ordinary run gives a short command.
        if (settings_.window.width != 1080 || settings_.window.height != 1920)
            window = " --window " + std::to_string(int(settings_.window.width)) + "x" +
                     std::to_string(int(settings_.window.height));
        const std::string checks =
            settings_.checks == "abcd" ? "" : "MONKEY_CHECKS=" + settings_.checks + " ";
        // The failing event becomes the number of events, because what the generator draws does
        // not depend on how many are asked for: a shorter run with the same seed begins with the
        // same events.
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

// --- the offline network -----------------------------------------------------

namespace {
const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY",
                                       "all_proxy",  "no_proxy",    "NO_PROXY"};
}  // namespace

// Cuts off the network by pointing the proxy variables at a loopback port that is bound but never
// listened on, so connections to it are refused at once. Holding the socket keeps other programs
// from taking the port. If any step fails, fd_ is -1 and the environment is unchanged.
OfflineNetwork::OfflineNetwork() {
    for (const char* var : kProxyVariables) {
        const char* v = std::getenv(var);
        // A variable that was not set is remembered as such, apart from one set to an empty
        // string, so the destructor can restore either state.
        saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The address leaves the port at zero, so the system chooses a free one, and getsockname tells
    // which it is.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    const std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    for (const char* var : kProxyVariables) {
        // These two list hosts that bypass the proxy, so they are removed; a value left in them
        // could let requests reach the real network.
        if (std::string(var) == "no_proxy" || std::string(var) == "NO_PROXY")
            unsetenv(var);
        else
            setenv(var, proxy.c_str(), 1);
    }
}

// The variables are restored before the socket is closed, so they never name a port that another
// program could have taken.
OfflineNetwork::~OfflineNetwork() {
    for (const auto& kv : saved_) {
        if (kv.second)
            setenv(kv.first.c_str(), kv.second->c_str(), 1);
        else
            unsetenv(kv.first.c_str());
    }
    if (fd_ >= 0) close(fd_);
}

// --- hub --monkey ------------------------------------------------------------

namespace {

// Only puts the current folder in front of a relative path; the file need not exist. If the
// current folder cannot be read, the path is returned as it came.
std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

bool startJvm(const Options& o) {
#ifdef STORYHUB_HAVE_JVM
    std::map<std::string, std::string> props;
    // Of two properties with the same name the later one counts, and a log file given as an option
    // replaces a callLog property.
    for (const auto& p : o.javaProps) props[p.first] = p.second;
    if (!o.javaLog.empty()) props["callLog"] = absolutePath(o.javaLog);
    const std::string classPath = o.javaClasspath.empty() ? JvmHost::defaultClassPath() : o.javaClasspath;
    if (!JvmHost::start(classPath, props)) {
        engine::log("MONKEY: the Java side cannot be started (class path %s)", classPath.c_str());
        return false;
    }
#else
    (void)o;
#endif
    // A build without the Java side has nothing to start and counts as success, so the monkey runs
    // there as well.
    return true;
}

}  // namespace

// Sets up the surroundings, runs the monkey and prints its report. The result is 0 only for a run
// that passed; a failed check, a failed launch and a failed preparation all give 1.
int runMonkey(const Options& o) {
    if (!o.logFile.empty() && !engine::Log::setFile(o.logFile)) return 1;
    // Millions of app lines would drown the summary; --log keeps them.
    engine::Log::setQuiet(true);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!o.assets.empty()) {
        if (!files->isDirectoryExist(o.assets)) {
            std::fprintf(stderr, "MONKEY: the assets folder %s does not exist\n", o.assets.c_str());
            return 1;
        }
        files->setAssetRoot(absolutePath(o.assets));
    }
    std::string writable = o.writable;
    bool temporary = false;
    if (writable.empty()) {
        char pattern[] = "/tmp/hub-monkey-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "MONKEY: no temporary writable folder can be made\n");
            return 1;
        }
        // mkdtemp has written the real name over the X characters in pattern.
        writable = pattern;
        temporary = true;
    } else if (!files->createDirectory(writable)) {
        std::fprintf(stderr, "MONKEY: the writable folder %s cannot be created\n", writable.c_str());
        return 1;
    }
    files->setWritablePath(absolutePath(writable));
    // A settings object made earlier is dropped once the writable path is set, so the next use
    // creates a new one for this folder.
    engine::UserDefault::destroyInstance();
    // Declared before the Java side and the app start, so both find the changed variables, and it
    // lasts until the function returns.
    OfflineNetwork offline;
    if (!offline.ok()) {
        std::fprintf(stderr, "MONKEY: no loopback port for the offline network\n");
        return 1;
    }
    // The desktop Java side prints a line per call on stdout; the run's own
    // output is the summary, so those lines go to /dev/null meanwhile.
    std::fflush(stdout);
    // The copy is the only way back to the real output. If it cannot be made, the redirection
    // below is skipped and the output stays as it is.
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (savedStdout >= 0 && devNull >= 0) dup2(devNull, STDOUT_FILENO);
    if (devNull >= 0) close(devNull);
    auto restoreStdout = [&] {
        if (savedStdout < 0) return;
        // Text still buffered from the run is flushed while stdout leads to /dev/null; flushed
        // after the switch, it would turn up in front of the summary.
        std::fflush(stdout);
        dup2(savedStdout, STDOUT_FILENO);
    };
    int status = 1;
    bool keepFolder = false;
    std::string output;
    if (startJvm(o)) {
        Monkey::Settings settings;
        settings.events = o.monkeyEvents;
        settings.seed = o.monkeySeed;
        settings.window = engine::Size(float(o.width), float(o.height));
        if (const char* checks = std::getenv("MONKEY_CHECKS")) settings.checks = checks;
        // Options that influence the run are added to the repeat command, so that it runs under
        // the same conditions.
        if (!o.assets.empty()) settings.replayOptions += " --assets " + o.assets;
        for (const auto& p : o.javaProps)
            settings.replayOptions += " --java-prop " + p.first + "=" + p.second;
        const auto started = std::chrono::steady_clock::now();
        // The monkey lives only in this block, so its destructor takes the app down before stdout
        // is restored and before the temporary folder is removed.
        Monkey monkey(settings);
        if (monkey.run()) {
            const double real =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            char line[512];
            // The report is only collected here, since stdout is still redirected; it is printed
            // after restoreStdout.
            output = monkey.report();
            std::snprintf(line, sizeof line, "  real time: %.1f s\n", real);
            output += line;
            if (monkey.summary().failed && temporary) output += "  writable folder kept: " + writable + "\n";
            status = monkey.summary().failed ? 1 : 0;
            keepFolder = monkey.summary().failed;
        } else {
            std::fprintf(stderr, "MONKEY: the app does not launch\n");
        }
    }
    restoreStdout();
    if (savedStdout >= 0) close(savedStdout);
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
    engine::Log::setQuiet(false);
    // Only a folder made here is ever deleted, and it stays after a failed check because the scene
    // dump is in it. With the error code argument, a removal that fails is ignored and does not
    // throw.
    if (temporary && !keepFolder) {
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
    }
    return status;
}

}  // namespace desktop
