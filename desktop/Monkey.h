// Monkey: the random-input exerciser behind `hub --monkey N --seed S`.
//
// Plays N pseudo-random events over the real app on the virtual clock, with no
// rendering: taps anywhere, taps on buttons, drags, swipes, long presses, the
// back key, other keys, trips to the background and waits (mostly short, now
// and then 30 s and more so that time-outs fire). A seed gives the same run
// with every compiler and standard library: the numbers come from
// std::mt19937_64 through distributions written here.
//
// After every event it checks that the home scene still runs, that the app is
// in the foreground, and that the running scene holds at most
// kNodeFactor x the nodes of the freshly built home scene (timers and running
// actions likewise). Every `recoveryEvery` events, and after the last one, it
// brings the home scene back on the live app and checks it accepts taps; the
// run then goes on from that recovered state (see the README's monkey section for the exact
// check). The exit prompt's yes ends the app: that is counted as "ended by the
// user" and the app is launched again in-process, as a new process would find
// it (settings kept, everything in memory new).
//
// Output: a summary on stdout; on a failure, one "MONKEY: " line with the
// seed and the event index that reproduce it, the last events and console
// lines, and exit status 1.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MonkeyOracle.h"
#include "engine/Event.h"
#include "engine/Types.h"

namespace engine {
class Application;
class LogCapture;
class MenuItem;
class Node;
class Surface;
}  // namespace engine

namespace desktop {

struct Options;

// Portable random numbers: the engine is std::mt19937_64 (its output is fixed
// by the standard), the distributions are ours (std:: ones differ between
// library versions).
class MonkeyRandom {
public:
    explicit MonkeyRandom(uint64_t seed) : engine_(seed) {}
    uint64_t next() { return engine_(); }
    // Uniform in [0, n), without modulo bias; 0 when n is 0.
    uint64_t below(uint64_t n);
    // Uniform in [lo, hi] (lo <= hi).
    long between(long lo, long hi);
    // Uniform in [0, 1), 53 random bits.
    double unit();
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }

private:
    std::mt19937_64 engine_;
};

enum class MonkeyKind { TAP, BUTTON, DRAG, SWIPE, HOLD, BACK, KEY, BACKGROUND, WAIT };
constexpr int kMonkeyKinds = 9;
const char* monkeyKindName(MonkeyKind kind);

// One event, in window fractions so that it does not depend on the layout.
struct MonkeyEvent {
    MonkeyKind kind = MonkeyKind::WAIT;
    engine::Vec2 from;     // 0..1 of the window (TAP, DRAG, SWIPE, HOLD)
    engine::Vec2 to;       // 0..1 (DRAG, SWIPE)
    double seconds = 0;    // drag, swipe or hold length; wait; time away
    uint64_t pick = 0;     // BUTTON: which of the shown buttons, modulo their number
    int settleFrames = 0;  // frames run after the input
    engine::KeyCode key = engine::KeyCode::NONE;
};

// The event stream of a seed; a pure function of the seed.
class MonkeyEvents {
public:
    explicit MonkeyEvents(uint64_t seed) : random_(seed) {}
    MonkeyEvent next();

private:
    MonkeyRandom random_;
};

// "tap (375, 667)" and the like, in design points of `window`.
std::string describeEvent(const MonkeyEvent& e, const engine::Size& window);

// The in-memory flags that gate the home scene's taps.
struct HomeFlags {
    bool introduceLayerOpen = false;
    int popupInHome = 0;
    bool sidePullOpen = false;
    bool sidePullBnt = false;
    bool web = false;
    bool introduceLayerPopup = false;
    // All idle: nothing covers the home scene.
    bool idle() const;
    std::string describe() const;
};

class Monkey {
public:
    // Running scene at most this many times the fresh home scene's nodes.
    static constexpr int kNodeFactor = 4;
    // Timers and running actions: at most factor x fresh + this slack.
    static constexpr int kTimerSlack = 32;
    static constexpr int kActionFloor = 64;
    // Recovery: at most this many steps (a control tap or a back key, each
    // followed by kRecoveryWait s) before the home scene must be idle.
    static constexpr int kMaxRecoverySteps = 24;
    static constexpr double kRecoveryWait = 0.5;
    // Events kept for the failure report.
    static constexpr size_t kHistory = 12;

    struct Settings {
        long events = 0;
        uint64_t seed = 1;
        int recoveryEvery = 50;
        engine::Size window = engine::Size(1080, 1920);
        // The screen checks that fail the run (MonkeyOracle::setChecks).
        std::string checks = "abcd";
        // Further hub options the replay command needs (" --assets DIR ...").
        std::string replayOptions;
    };

    struct Summary {
        long eventsRun = 0;
        long counts[kMonkeyKinds] = {};
        std::set<std::string> screens;        // layer classes seen in the running scene
        std::map<std::string, long> prompts;  // popup types shown, by count
        size_t largestScene = 0;
        long largestSceneAt = 0;
        size_t nodeBound = 0;
        size_t homeNodes = 0;
        long recoveries = 0;
        long recoverySteps = 0;
        long restarts = 0;  // the app ended by the user, launched again
        double virtualSeconds = 0;
        bool failed = false;
        long failedAt = 0;  // 1-based event index
        std::string failure;
        std::string failureScene;  // the scene dump written at the failure, "" if none
    };

    explicit Monkey(const Settings& settings);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Launches the app (the folders and the JVM are the caller's) and plays
    // the events. False when launching failed (one line says why).
    bool run();
    const Summary& summary() const { return summary_; }
    // The summary text; on a failure followed by the report.
    std::string report() const;

    // Test hook: called after each event's own checks with the 1-based index;
    // a non-empty answer is a failure.
    void setExtraCheck(std::function<std::string(long)> check) { extraCheck_ = std::move(check); }
    // Test hook: called with each event before it is played.
    void setEventObserver(std::function<void(long, const MonkeyEvent&)> f) { observer_ = std::move(f); }
    // Test hook: the events come from here (1-based index) instead of the seed.
    void setEventSource(std::function<MonkeyEvent(long)> source) { source_ = std::move(source); }
    const MonkeyOracle& oracle() const { return oracle_; }

private:
    bool launch();
    void shutdown();
    void frames(long n);
    void play(const MonkeyEvent& e);
    void touchPath(const engine::Vec2& from, const engine::Vec2& to, double seconds);
    engine::Vec2 point(const engine::Vec2& fraction) const;
    // Scans the running scene: node count, screens, prompts. "" or a failure.
    std::string checkInvariants();
    std::string recover();
    // Back at the idle home, the scene holds no more nodes than when fresh.
    std::string checkIdleScene() const;
    std::string probe();
    // The topmost pressable menu item showing one of the pictures inside a
    // layer of class `within`, or null.
    engine::MenuItem* findControl(const std::vector<std::string>& pictures, const std::string& within) const;
    bool tapControl(const std::vector<std::string>& pictures, const std::string& within);
    // Flags and the app's layers (class, children, shown, place): what a
    // recovery step must change to count as progress.
    std::string stateSignature() const;
    void tapAt(const engine::Vec2& p);
    void fail(long index, const std::string& why);

    Settings settings_;
    Summary summary_;
    std::unique_ptr<engine::Application> app_;
    std::unique_ptr<engine::Surface> surface_;
    std::unique_ptr<engine::LogCapture> logs_;
    std::vector<std::string> recentLines_;
    std::vector<std::string> recentEvents_;
    std::set<uint64_t> promptsPresent_;        // serials: a new prompt may reuse a freed one's address
    std::map<std::string, long> homeClasses_;  // node classes of the fresh home scene
    size_t timerBound_ = 0;
    size_t actionBound_ = 0;
    std::function<std::string(long)> extraCheck_;
    std::function<void(long, const MonkeyEvent&)> observer_;
    std::function<MonkeyEvent(long)> source_;
    MonkeyOracle oracle_;
};

// While it lives, every HTTP request of this process goes to a proxy at a
// bound, never listening loopback port and is refused at once: a run never
// leaves the machine and gives the same results everywhere. The proxy
// variables are put back as they were on destruction.
class OfflineNetwork {
public:
    OfflineNetwork();
    ~OfflineNetwork();
    OfflineNetwork(const OfflineNetwork&) = delete;
    OfflineNetwork& operator=(const OfflineNetwork&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// hub --monkey: sets up the folders (a temporary writable folder unless
// --writable), the JVM and an offline network, runs, prints. 0 passed,
// 1 failed or could not start.
int runMonkey(const Options& options);

}  // namespace desktop
