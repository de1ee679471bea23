// HostSession: the app in this process, as hub runs it in a window, for a
// script, off-screen and for every launch of the monkey. Its steps, in the
// order a run takes them:
//   setUpFolders()  the asset root and the writable folder (a temporary one
//                   where the run asks for it), the settings store reloaded;
//   startJava()     the JVM with the --java-* options (once a process), or
//                   startJavaInBackground() to make the surface meanwhile;
//   launch()        the view, the clock, the application and its surface;
//                   the app launches once the JVM has started, and launch()
//                   fails with startJava()'s error, no app code having called
//                   Java and no window shown, when it did not;
//   end()           the orderly teardown: no HTTP completion and no
//                   autoreleased object of this app outlives it. launch()
//                   ends a previous app first, so a relaunch is a new
//                   process's app (the app's own singletons are the caller's).
// The folders and the JVM stay set up after end(). A temporary writable
// folder is removed when the session is destroyed, unless kept.
// A failing step returns false with a one-line reason in `error`, without
// a tag: the caller says which run failed.
#pragma once

#include <memory>
#include <string>

#include "engine/Types.h"
#include "session/FrameDriver.h"

namespace engine {
class Application;
class GLRenderer;
class Surface;
}  // namespace engine

namespace desktop {

struct Options;

// `path` made absolute against the current folder; as it is when already
// absolute or when the current folder cannot be read.
std::string absoluteToCurrentFolder(const std::string& path);

class HostSession {
public:
    enum class SurfaceKind {
        NONE,       // no GL (--no-render, the monkey)
        WINDOW,     // a window; off-screen when none can be opened
        OFFSCREEN,  // off-screen GL
    };
    struct Launch {
        SurfaceKind surface = SurfaceKind::NONE;
        engine::Size window = engine::Size(1080, 1920);  // pixels, also the design size
        // The real clock (a window only); otherwise, and after a fall back
        // to off-screen, the virtual clock of FrameDriver::kFrameSeconds.
        bool realClock = false;
    };

    HostSession();
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // --assets (must exist and hold kiv/), --writable (created when
    // missing) and --java-log (must open for appending). Without --writable:
    // a new folder $TMPDIR/<temporaryPrefix>-XXXXXX (/tmp without TMPDIR)
    // when `temporaryPrefix` is not empty, else the engine's default folder;
    // one that cannot be made is said once and the run goes on in memory,
    // but with no home folder at all there is none and this fails.
    bool setUpFolders(const Options& o, const std::string& temporaryPrefix, std::string& error);
    // --java-classpath (default: the built jars), every --java-prop, and
    // --java-log as the call log, even when a --java-prop also names one.
    static bool startJava(const Options& o, std::string& error);
    // startJava() on a thread of its own: returns at once, and every Java
    // call waits for it (see JvmHost.h).
    static void startJavaInBackground(const Options& o);
    // Waits for that start; startJava()'s result and error. True when the
    // last start was startJava()'s own (its caller has its result).
    static bool javaStarted(std::string& error);

    bool launch(const Launch& how, std::string& error);
    void end();

    // What the current launch made; null before launch() and after end().
    engine::Application* app() const { return app_.get(); }
    engine::Surface* surface() const { return surface_.get(); }
    engine::GLRenderer* renderer() const { return renderer_.get(); }
    // False when a window was asked for and could not be opened.
    bool hasWindow() const { return window_; }
    // Steps this session's app (attached to its surface and renderer).
    FrameDriver& driver() { return driver_; }

    // The temporary writable folder; "" when none was made.
    const std::string& temporaryFolder() const { return temporary_; }
    // Leaves the temporary writable folder for a post-mortem.
    void keepTemporaryFolder() { keepTemporary_ = true; }

private:
    bool defaultWritableFolder(std::string& error);

    std::unique_ptr<engine::Surface> surface_;
    std::unique_ptr<engine::GLRenderer> renderer_;
    std::unique_ptr<engine::Application> app_;
    FrameDriver driver_;
    bool launched_ = false;
    bool window_ = false;
    std::string temporary_;
    bool keepTemporary_ = false;
};

}  // namespace desktop
