// ActivityHost: the native half of the app's activity, in libstoryhub.so.
//
// On a phone the Java side owns the loop: the activity's GL surface view
// calls surfaceCreated, surfaceChanged and drawFrame on its GL thread, and
// hands over touches, keys, pause and resume (queued onto that thread).
// StoryHubJni.cpp turns those JNI calls into calls of this class; it holds no
// JNI itself, so the tests drive it directly too.
//
// Rules:
//  - Every call comes on one thread (the GL thread); nothing is locked.
//  - setPaths() comes first (the archive or asset folder, the writable
//    folder); the app launches at the first surfaceChanged(), when the
//    window's size is known.
//  - surfaceCreated() means a new GL context: after the first one, every GL
//    object of the old context is gone, and the renderer makes them again
//    from what the engine keeps. Where no context is current (the desktop,
//    whose JVM has no GL surface view), the host makes an off-screen one of
//    its own and, like the surface view on a phone, destroys it on pause.
//  - drawFrame() runs one frame and draws it when something on it changed
//    (every frame on a surface whose swaps do not preserve its pixels);
//    false once the app has ended itself (the activity then finishes).
//  - Touches are in window pixels, origin at the top left, with the
//    pointer's id; the app follows one finger: the first one down, until it
//    lifts or is cancelled. Keys are Android key codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Application;
class GLRenderer;
class Surface;
}  // namespace engine

namespace desktop {
struct NodeAim;
}

namespace phone {

// Android's key codes (android.view.KeyEvent) of the keys the app knows.
enum AndroidKey : int {
    KEYCODE_HOME = 3,
    KEYCODE_BACK = 4,
    KEYCODE_DPAD_UP = 19,
    KEYCODE_DPAD_DOWN = 20,
    KEYCODE_DPAD_LEFT = 21,
    KEYCODE_DPAD_RIGHT = 22,
    KEYCODE_VOLUME_UP = 24,
    KEYCODE_VOLUME_DOWN = 25,
    KEYCODE_A = 29,
    KEYCODE_SPACE = 62,
    KEYCODE_ENTER = 66,
    KEYCODE_MENU = 82,
};

class ActivityHost {
public:
    struct Pointer {
        int id;
        float x, y;
    };

    ActivityHost();
    ~ActivityHost();
    ActivityHost(const ActivityHost&) = delete;
    ActivityHost& operator=(const ActivityHost&) = delete;

    // The one host of the process (the library's entry points use it).
    static ActivityHost& instance();

    // The pack (the app's archive, or a folder) and the writable folder.
    void setPaths(const std::string& assets, const std::string& writable);
    // Frames of exactly 1/60 s, HTTP answers waited for before each, debug
    // records stamped on the virtual clock: scripted runs repeat to the byte,
    // as hub's do. Before the launch.
    void useVirtualTime();

    void surfaceCreated();
    void surfaceChanged(int width, int height);
    bool drawFrame();

    void touchesBegin(int id, float x, float y);
    void touchesMove(const std::vector<Pointer>& pointers);
    void touchesEnd(int id, float x, float y);
    void touchesCancel(const std::vector<Pointer>& pointers);
    // True when the app uses the key (back, menu): the activity then keeps
    // it from the system.
    bool keyEvent(int androidKeyCode, bool pressed);

    void pause();
    void resume();
    // The orderly end of the app (the activity is destroyed).
    void destroy();

    // --- for tests on the desktop ---------------------------------------
    // The current state drawn whole and written as a PNG; "" or why not.
    std::string screenshot(const std::string& path);
    // The scene dump (desktop/scene/SceneDump.h); "" or why not.
    std::string dumpScene(const std::string& path);
    // The window pixel whose design point is `design` (a touch there lands
    // on that point, or within a rounding of a float pixel where pixels are
    // coarser than points); false before the launch.
    bool pixelFor(engine::Vec2 design, engine::Vec2& pixel) const;
    // The centre, in design points, of the topmost shown node the aim finds.
    bool findNode(const desktop::NodeAim& aim, engine::Vec2& centre) const;

    bool launched() const { return launched_; }
    engine::Surface* ownSurface() const { return own_.get(); }
    engine::GLRenderer* renderer() const { return renderer_.get(); }

private:
    bool launch(int width, int height);
    // Makes the host's own context current, where it has one; true where
    // the GL thread's context is the platform's.
    bool makeCurrent();
    engine::Vec2 toDesign(float x, float y) const;

    std::string assets_, writable_;
    bool virtualTime_ = false;
    bool launched_ = false;
    bool ended_ = false;
    bool paused_ = false;
    // No context was current at the first surfaceCreated: the host makes its own.
    bool ownsContext_ = false;
    bool contextSeen_ = false;
    // The next frame is drawn whole (a new context, a new size).
    bool fresh_ = true;
    // Swaps keep the surface's pixels: an unchanged frame need not be drawn.
    bool preserved_ = true;
    uint64_t drawnGeneration_ = 0;
    int width_ = 0, height_ = 0;
    int finger_ = -1;  // the pointer the app follows
    std::unique_ptr<engine::Surface> own_;
    std::unique_ptr<engine::GLRenderer> renderer_;
    std::unique_ptr<engine::Application> app_;
};

}  // namespace phone
