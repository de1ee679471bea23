// Host: hub's start-up, loop and exit.
#include "session/Host.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine/Director.h"
#include "engine/Log.h"
#include "install/InstallLayout.h"
#include "monkey/MonkeyCommand.h"
#include "pack/CatalogueCheck.h"
#include "pack/CataloguePacks.h"
#include "pack/NewPack.h"
#include "scene/SceneDump.h"
#include "scene/VirtualStamps.h"
#include "script/Recorder.h"
#include "script/ScriptRunner.h"
#include "session/FrameDriver.h"
#include "session/HostSession.h"
#include "session/HubDefaults.h"
#include "session/WindowLoop.h"

namespace desktop {

namespace {

// A bad script gives ScriptRunner::kFailed instead, even though it is found before anything is
// launched.
constexpr int kStartupFailed = 1;

// Reads the environment only, so true does not promise a window: runHub asks session.hasWindow()
// again after the launch. A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The mode is picked from the options before the launch; WINDOW can still turn into HEADLESS after
// it.
enum class Mode { SCRIPT, WINDOW, HEADLESS };

}  // namespace

int runHub(const Options& options) {
    Options o = options;
    resolveAgainstCurrentFolder(o);
    // Every Java call would fail later, one by one: refuse the start instead.
    const std::string missing = o.javaClasspath.empty() ? "" : missingClassPathEntry(o.javaClasspath);
    if (!missing.empty()) {
        engine::log("HUB: --java-classpath: %s does not exist", missing.c_str());
        return kStartupFailed;
    }
    // The monkey leaves here with the options as they stand, before this function opens the log
    // file, makes a catalogue or sets up a session.
    if (o.monkeyEvents > 0) return runMonkey(o);
    if (!o.logFile.empty() && !engine::Log::setFile(o.logFile)) return kStartupFailed;
    std::string error;
    // Lives as long as the run: the app reads its pictures from it.
    CataloguePacks packs;
    if (!o.catalogue.empty()) {
        if (o.catalogue == "mixed") {
            engine::log("HUB: --catalogue mixed is the monkey's (all kinds in turn): name one kind");
            return kStartupFailed;
        }
        if (!packs.make(o.catalogue, o.assets.empty() ? installLayout::assetFolder() : o.assets, error)) {
            engine::log("HUB: %s", error.c_str());
            return kStartupFailed;
        }
        // From here on the generated pack is the assets folder that setUpFolders() checks and the
        // app reads; the value given with the options only served make() above.
        o.assets = packs.folders().front();
    }
    // Declared after packs, so it is destroyed first: on each later return its destructor ends the
    // app while the generated pictures still exist.
    HostSession session;
    // With the empty prefix no temporary folder is made: without a writable folder in the options,
    // the app uses its default one and its data stays after the run.
    if (!session.setUpFolders(o, "", error)) {
        engine::log("HUB: %s", error.c_str());
        return kStartupFailed;
    }

    ScriptRunner script(session.driver());
    Mode mode = Mode::HEADLESS;
    if (!o.script.empty()) {
        mode = Mode::SCRIPT;
        // Checked before the JVM and the surface are started, so a bad line costs no launch.
        if (!script.load(o.script) || !script.checkRendering(!o.noRender)) return ScriptRunner::kFailed;
    } else if (!o.headless && !o.noRender && hasDisplay()) {
        mode = Mode::WINDOW;
    }
    Recorder recorder;
    if (!o.record.empty()) {
        // Refuses early, on the mode asked for; the same condition is tested again after the
        // launch, when the window may have failed.
        if (mode != Mode::WINDOW) {
            engine::log("HUB: --record needs the window (a display, no --script, --headless or --no-render)");
            return kStartupFailed;
        }
        if (!recorder.open(o.record, error)) {
            engine::log("HUB: --record: %s", error.c_str());
            return kStartupFailed;
        }
    }
    // The JVM starts while the surface is made; launch() fails with the
    // Java side's error when it did not start.
    HostSession::startJavaInBackground(o);

    // Scripts and off-screen runs repeat to the byte, debug log stamps included.
    if (mode != Mode::WINDOW) stampDebugRecordsOnTheVirtualClock();
    HostSession::Launch how;
    // SCRIPT and HEADLESS both draw off-screen. NONE cannot clash with WINDOW, which is chosen
    // only when rendering is on.
    how.surface = o.noRender             ? HostSession::SurfaceKind::NONE
                  : mode == Mode::WINDOW ? HostSession::SurfaceKind::WINDOW
                                         : HostSession::SurfaceKind::OFFSCREEN;
    how.window = engine::Size(float(o.width), float(o.height));
    // A recorded session runs on frames, as its replay will.
    how.realClock = o.record.empty();
    if (!session.launch(how, error)) {
        engine::log("HUB: %s", error.c_str());
        return kStartupFailed;
    }
    // When no window can be made, launch() still succeeds with an off-screen surface and the
    // virtual clock, so the run must go on as a headless one.
    if (mode == Mode::WINDOW && !session.hasWindow()) mode = Mode::HEADLESS;
    if (!o.record.empty() && mode != Mode::WINDOW) {
        engine::log("HUB: --record needs the window");
        return kStartupFailed;
    }

    switch (mode) {
        case Mode::SCRIPT:
            return script.run();
        case Mode::WINDOW: {
            // The pointers are set here: a launch that kept its window has made the surface, the
            // renderer and the app.
            WindowLoop loop(*session.surface(), *session.renderer(), *session.app());
            if (!o.record.empty()) loop.record(&recorder);
            loop.run();
            if (o.record.empty()) return 0;
            // The scene as the session left it, for a replay to be checked against.
            if (!recorder.finish(error) ||
                !writeSceneDump(engine::Director::getInstance(), o.record + ".end.json", error)) {
                engine::log("HUB: --record: %s", error.c_str());
                return kStartupFailed;
            }
            return 0;
        }
        case Mode::HEADLESS: {
            FrameDriver& driver = session.driver();
            // 3 s at 1/60 s a frame is 180 frames; rounding keeps a quotient just below 180 from
            // losing one. Fewer run if the app ends itself first.
            driver.stepFrames(std::lround(kHeadlessSeconds / FrameDriver::kFrameSeconds));
            // No renderer was attached under --no-render, and a screenshot would fail.
            if (!driver.canRender()) {
                std::printf("hub: ran %g s without rendering\n", kHeadlessSeconds);
                return 0;
            }
            const std::string path = absoluteToCurrentFolder(kHeadlessScreenshot);
            if (!driver.screenshot(path, error)) {
                engine::log("HUB: %s", error.c_str());
                return kStartupFailed;
            }
            std::printf("hub: no display; screenshot after %g s written to %s\n", kHeadlessSeconds,
                        path.c_str());
            return 0;
        }
    }
    // Not reached by the three modes, which each return above.
    return 0;
}

int hubMain(int argc, char** argv) {
    // Skips the program name, so args[0] is the first real argument; a subcommand is recognised
    // only there.
    std::vector<std::string> args(argv + 1, argv + argc);
    setEngineDefaults();
    // "hub check ...": the catalogue checker; nothing is started.
    if (!args.empty() && args[0] == "check")
        return runCatalogueCheck(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                 std::cerr);
    // "hub catalogue KIND DIR": writes a generated catalogue.
    if (!args.empty() && args[0] == "catalogue")
        return runCatalogueCommand(std::vector<std::string>(args.begin() + 1, args.end()),
                                   installLayout::assetFolder());
    // "hub new-pack DIR": a starting pack; nothing is started either.
    if (!args.empty() && args[0] == "new-pack")
        return runNewPack(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    Options o;
    std::string error;
    if (!parseOptions(args, o, error)) {
        std::fputs(cli::usageError("hub", error).c_str(), stderr);
        return cli::kUsageStatus;
    }
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("hub %s\n", versionText());
        return 0;
    }
    // The session is local to runHub, so its teardown is over, and has logged what it had to,
    // before the log file is changed below.
    const int status = runHub(o);
    engine::Log::setFile("");
    return status;
}

}  // namespace desktop
