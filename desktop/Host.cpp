// Host: hub's start-up, loop and exit.
#include "Host.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "AppFactory.h"
#include "CatalogueCheck.h"
#include "FrameDriver.h"
#include "HubDefaults.h"
#include "Monkey.h"
#include "Recorder.h"
#include "SceneDump.h"
#include "ScriptRunner.h"
#include "VirtualStamps.h"
#include "WindowLoop.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"

#ifdef STORYHUB_HAVE_JVM
#include "JvmHost.h"
#endif

namespace desktop {

namespace {

// Starts hub from its command line, runs it in one of three modes and turns the outcome into an
// exit status. hubMain answers the check command, help and version itself and hands the rest to
// runHub. That sets the folders first, then picks the mode, starts Java, installs the view and
// clock in the Director, and only then launches the application, whose callback creates the
// surface and renderer. The Run object owns what the launch creates and takes it down on every
// return after its declaration, early failures included.
constexpr int kStartupFailed = 1;

// A variable that is set but empty counts as no display. Nothing is opened here, so creating the
// window can still fail later; the launch callback in runHub handles that.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Only prefixes the current folder and does not tidy the path: "../a" in /home/x becomes
// /home/x/../a. If the current folder can't be read, the path comes back as it was.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// Returns false only when a JVM was asked to start and did not. A build without Java logs that the
// options are ignored and still returns true, so the run goes on.
bool startJava(const Options& o) {
#ifdef STORYHUB_HAVE_JVM
    std::map<std::string, std::string> props;
    // A property given twice keeps its last value.
    for (const auto& p : o.javaProps) props[p.first] = p.second;
    // --java-log names the call log even when a --java-prop also does.
    if (!o.javaLog.empty()) props["callLog"] = absolute(o.javaLog);
    const std::string classPath = o.javaClasspath.empty() ? JvmHost::defaultClassPath() : o.javaClasspath;
    if (!JvmHost::start(classPath, props)) {
        engine::log("HUB: the Java side cannot be started (class path %s)", classPath.c_str());
        return false;
    }
    return true;
#else
    if (!o.javaLog.empty() || !o.javaProps.empty() || !o.javaClasspath.empty())
        engine::log("HUB: this build has no Java side; the --java options are ignored");
    return true;
#endif
}

// Everything a run creates, torn down in a fixed order at exit.
struct Run {
    std::unique_ptr<engine::Surface> surface;
    std::unique_ptr<engine::GLRenderer> renderer;
    std::unique_ptr<engine::Application> app;
    FrameDriver driver;

    // The order matters: the Director lets go of the renderer before it is destroyed, and the
    // renderer goes before the surface whose context it draws with. Left to the members' own
    // destruction, the app would go before the renderer and surface; here it goes last.
    ~Run() {
        engine::Director* d = engine::Director::getInstance();
        d->setRenderer(nullptr);
        engine::Director::reset();
        // Joins the HTTP worker; no completion runs after this.
        engine::HttpClient::destroyInstance();
        engine::PoolManager::drain();
        // The renderer's destructor needs its GL context current. Both pointers can be null, after
        // a --no-render run or a launch that failed early.
        if (renderer && surface) surface->makeCurrent();
        renderer.reset();
        surface.reset();
        app.reset();
    }
};

// Chosen before the launch, but WINDOW can still turn into HEADLESS when no window can be created.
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
    // Branches off before the log file, folders and Java are set up, because runMonkey arranges
    // its own folders and JVM.
    if (o.monkeyEvents > 0) return runMonkey(o);
    if (!o.logFile.empty() && !engine::Log::setFile(o.logFile)) return kStartupFailed;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!o.assets.empty()) {
        if (!files->isDirectoryExist(o.assets)) {
            engine::log("HUB: the assets folder %s does not exist", o.assets.c_str());
            return kStartupFailed;
        }
        files->setAssetRoot(absolute(o.assets));
    }
    if (!o.writable.empty()) {
        if (!files->createDirectory(o.writable)) {
            engine::log("HUB: the writable folder %s cannot be created", o.writable.c_str());
            return kStartupFailed;
        }
        files->setWritablePath(absolute(o.writable));
        // The settings store reloads from the new folder.
        engine::UserDefault::destroyInstance();
    }

    // Declared before the script runner and the recorder, so both are destroyed first and the
    // runner's reference to the driver stays valid.
    Run run;
    ScriptRunner script(run.driver);
    Mode mode = Mode::HEADLESS;
    if (!o.script.empty()) {
        mode = Mode::SCRIPT;
        // A script takes precedence over the window and --headless. It is loaded and checked
        // against --no-render here, so a bad script fails before Java or the app starts.
        if (!script.load(o.script) || !script.checkRendering(!o.noRender)) return ScriptRunner::kFailed;
    } else if (!o.headless && !o.noRender && hasDisplay()) {
        mode = Mode::WINDOW;
    }
    Recorder recorder;
    if (!o.record.empty()) {
        std::string error;
        if (mode != Mode::WINDOW) {
            engine::log("HUB: --record needs the window (a display, no --script, --headless or --no-render)");
            return kStartupFailed;
        }
        if (!recorder.open(o.record, error)) {
            engine::log("HUB: --record: %s", error.c_str());
            return kStartupFailed;
        }
    }
    if (!startJava(o)) return kStartupFailed;

    engine::Director* d = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("hub", engine::Size(float(o.width), float(o.height)));
    d->setOpenGLView(view);
    // A recorded session runs on frames, as its replay will.
    if (mode == Mode::WINDOW && o.record.empty()) {
        // Real time is used only for a window that is not being recorded; every other run advances
        // by a fixed step per frame.
        d->setClock(std::make_unique<engine::RealClock>());
    } else {
        d->setClock(std::make_unique<engine::VirtualClock>(FrameDriver::kFrameSeconds));
    }

    // Scripts and off-screen runs repeat to the byte, debug log stamps included.
    if (mode != Mode::WINDOW) stampDebugRecordsOnTheVirtualClock();
    run.app = createApplication();
    // The callback captures by reference because it fills in run and may change mode, which the
    // code after the launch reads again.
    const int launched = run.app->run([&](const engine::GLContextAttrs& attrs) {
        if (o.noRender) {
            run.surface = engine::createNullSurface(o.width, o.height);
        } else {
            if (mode == Mode::WINDOW) {
                run.surface = engine::createWindowSurface("Story hub", o.width, o.height, attrs);
                if (!run.surface) {
                    engine::log("HUB: no window; rendering off-screen instead");
                    mode = Mode::HEADLESS;
                    // The real clock was installed for the window, so it is replaced here: the
                    // headless run counts its length in frames of fixed length.
                    d->setClock(std::make_unique<engine::VirtualClock>(FrameDriver::kFrameSeconds));
                }
            }
            if (!run.surface) run.surface = engine::createOffscreenSurface(o.width, o.height, attrs);
            if (!run.surface) return false;
            run.renderer = std::make_unique<engine::GLRenderer>();
            // The size is read from the surface, not from the options, since the surface may not
            // have the size that was asked for.
            run.renderer->setViewportSize(run.surface->getWidth(), run.surface->getHeight());
            d->setRenderer(run.renderer.get());
        }
        run.driver.attach(run.surface.get(), run.renderer.get());
        return true;
    });
    if (launched != 0) {
        engine::log("HUB: start-up failed");
        return kStartupFailed;
    }
    // The earlier check saw only that a display was configured. This one catches a window that
    // failed to open during the launch and was replaced by an off-screen surface.
    if (!o.record.empty() && mode != Mode::WINDOW) {
        engine::log("HUB: --record needs the window");
        return kStartupFailed;
    }

    switch (mode) {
        case Mode::SCRIPT:
            return script.run();
        case Mode::WINDOW: {
            WindowLoop loop(*run.surface, *run.renderer, *run.app);
            if (!o.record.empty()) loop.record(&recorder);
            loop.run();
            if (o.record.empty()) return 0;
            // The scene as the session left it, for a replay to be checked against.
            std::string error;
            // The dump is written only if the recording finished without error, and while the app
            // still lives. A recording named a.rec gets its scene in a.rec.end.json.
            if (!recorder.finish(error) || !writeSceneDump(d, o.record + ".end.json", error)) {
                engine::log("HUB: --record: %s", error.c_str());
                return kStartupFailed;
            }
            return 0;
        }
        case Mode::HEADLESS: {
            // Rounded, not truncated, so that a quotient of 119.9999 still gives 120 frames.
            run.driver.stepFrames(std::lround(kHeadlessSeconds / FrameDriver::kFrameSeconds));
            // Without rendering there is no picture to save, so the run ends successfully with
            // just a message.
            if (!run.driver.canRender()) {
                std::printf("hub: ran %g s without rendering\n", kHeadlessSeconds);
                return 0;
            }
            std::string error;
            const std::string path = absolute(kHeadlessScreenshot);
            if (!run.driver.screenshot(path, error)) {
                engine::log("HUB: %s", error.c_str());
                return kStartupFailed;
            }
            std::printf("hub: no display; screenshot after %g s written to %s\n", kHeadlessSeconds,
                        path.c_str());
            return 0;
        }
    }
    return 0;
}

int hubMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    setEngineDefaults();
    // "hub check ...": the catalogue checker; nothing is started.
    if (!args.empty() && args[0] == "check")
        return runCatalogueCheck(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                 std::cerr);
    Options o;
    std::string error;
    if (!parseOptions(args, o, error)) {
        std::fprintf(stderr, "hub: %s\n", error.c_str());
        return kStartupFailed;
    }
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("hub %s\n", versionText());
        return 0;
    }
    const int status = runHub(o);
    // Run was destroyed when runHub returned, so whatever its teardown logs comes before this
    // call.
    engine::Log::setFile("");
    return status;
}

}  // namespace desktop
