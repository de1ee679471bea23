// Monkey: the random-input exerciser behind `hub --monkey N --seed S`.
//
// Plays N pseudo-random events (MonkeyEvents) over the real app on the
// virtual clock, with no rendering.
//
// After every event it checks that the home scene still runs, that the app is
// in the foreground, and that the running scene holds at most
// kNodeFactor x the nodes of the freshly built home scene (timers and running
// actions likewise), then the screen checks (MonkeyOracle). Every
// `recoveryEvery` events, and after the last one, it brings the home scene
// back on the live app and checks it accepts taps; the run then goes on from
// that recovered state (see docs/hub.md's monkey section for the exact
// check). The exit prompt's yes ends the app: that is counted as "ended by the
// user" and the app is launched again in-process, as a new process would find
// it (settings kept, everything in memory new).
//
// Output: a summary; on a failure, one "MONKEY: " line with the seed and the
// event index that reproduce it, the last events and console lines.
// A run must stay off the network: hub and the tests keep an OfflineNetwork
// while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "monkey/MonkeyEvents.h"
#include "monkey/MonkeyOracle.h"
#include "monkey/OfflineNetwork.h"

namespace engine {
class LogCapture;
}  // namespace engine

namespace desktop {

class HostSession;
class InputPlayer;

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
    // --check-frames: every this many checked frames are also drawn with no
    // quad left out (which makes the next frame a whole one).
    static constexpr long kEveryQuadEvery = 8;

    struct Settings {
        long events = 0;
        uint64_t seed = 1;
        int recoveryEvery = 50;
        engine::Size window = engine::Size(1080, 1920);
        // The screen checks that fail the run (MonkeyOracle::setChecks).
        std::string checks = "abcdfghij";
        // Further hub options the replay command needs (" --assets DIR ...").
        std::string replayOptions;
        // Pack folders to walk in turn, `eventsPerCatalogue` events each, with
        // their names for the summary; empty: the asset root as it is set.
        std::vector<std::string> catalogues;
        std::vector<std::string> catalogueNames;
        long eventsPerCatalogue = 400;
        // Renders off-screen, and every trip to the background destroys the
        // GL context and makes a new one (--lose-context): the frame after
        // the return must be the frame before it, unless the return itself
        // changed what is drawn.
        bool loseContext = false;
        // Renders off-screen every frame as a window does (only where the
        // frame changed, over the one before: damage, cuts, copies of the
        // target) and, after every event, compares the frame with the same
        // scene drawn whole, now and then also with no quad left out
        // (--check-frames).
        bool checkFrames = false;
    };

    struct Summary {
        long eventsRun = 0;
        long counts[kMonkeyKinds] = {};
        std::set<std::string> screens;        // layer classes seen in the running scene
        std::map<std::string, long> prompts;  // popup types shown, by count
        size_t largestScene = 0;
        long largestSceneAt = 0;
        size_t nodeBound = 0;  // of the catalogue of the largest scene
        size_t homeNodes = 0;
        std::map<std::string, long> catalogueEvents;  // events played per catalogue
        long recoveries = 0;
        long recoverySteps = 0;
        long restarts = 0;  // the app ended by the user, launched again
        long contextLosses = 0;
        long framesCompared = 0;       // frames before and after a lost context, compared
        long framesChecked = 0;        // frames drawn as a window does, compared with whole ones
        long framesWithEveryQuad = 0;  // of those, also compared with every quad drawn
        double virtualSeconds = 0;
        bool failed = false;
        long failedAt = 0;  // 1-based event index
        std::string failure;
        std::string failureScene;  // the scene dump written at the failure, "" if none
    };

    // Launches through `session` (not owned) when given, else through a
    // session of its own; the folders and the JVM are the caller's either way.
    explicit Monkey(const Settings& settings, HostSession* session = nullptr);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Launches the app and plays the events. False when launching failed
    // (one line says why).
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
    // What the freshly built home scene of a catalogue holds: the bounds.
    struct FreshHome {
        bool measured = false;
        size_t allNodes = 0;                  // the bounds' base
        size_t nodes = 0;                     // the grid's cells not counted
        std::map<std::string, long> classes;  // node classes, the cells' too
        long cellSprites = 0, cellLabels = 0;
        size_t nodeBound = 0;
        size_t timerBound = 0;
        size_t actionBound = 0;
    };
    // The catalogue event i (1-based) is played on.
    size_t catalogueFor(long i) const;
    bool launch();
    // After the first launch of the current catalogue, one frame in.
    void measureFreshHome();
    std::string catalogueName() const;
    InputPlayer input();
    void frames(long n);
    void play(const MonkeyEvent& e);
    // A trip to the background with the GL context lost; "" or a failure.
    std::string loseContext(double seconds);
    // The frame the target holds against the scene drawn whole; "" or a failure.
    std::string checkFrame();
    engine::Vec2 point(const engine::Vec2& fraction) const;
    // Scans the running scene: node count, screens, prompts. "" or a failure.
    std::string checkInvariants();
    std::string recover();
    // Back at the idle home, the scene holds no more nodes than when fresh.
    std::string checkIdleScene() const;
    std::string probe();
    bool tapControl(const std::vector<std::string>& pictures, const std::string& within);
    void fail(long index, const std::string& why);

    Settings settings_;
    Summary summary_;
    std::unique_ptr<HostSession> ownSession_;
    HostSession* session_;
    std::unique_ptr<engine::LogCapture> logs_;
    std::vector<std::string> recentLines_;
    std::vector<std::string> recentEvents_;
    std::set<uint64_t> promptsPresent_;  // serials: a new prompt may reuse a freed one's address
    std::vector<FreshHome> fresh_;       // per catalogue (one without catalogues)
    size_t catalogue_ = 0;               // the one the app runs on
    std::function<std::string(long)> extraCheck_;
    std::function<void(long, const MonkeyEvent&)> observer_;
    std::function<MonkeyEvent(long)> source_;
    MonkeyOracle oracle_;
    std::string playFailure_;
};

}  // namespace desktop
